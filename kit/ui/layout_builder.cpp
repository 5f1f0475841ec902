/*
 * Builds control trees from XML layout files read through the GlobalManager's theme files.
 * BuildWindow also applies a root Window element's size and caption to the window, while Build and
 * FillBox just step down to the first control under it. Each node is built recursively. A caller's
 * factory gets the first try at a tag, then the built-in kinds. The control is then attached to
 * the window and gets, in order, the skin's defaults for its kind, its class, its own attributes
 * and its children. Include elements build another file in their place.
 */
#include "kit/ui/layout_builder.h"

#include <pugixml.hpp>

#include <algorithm>

#include "kit/ui/button.h"
#include "kit/ui/combo.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/label.h"
#include "kit/ui/list_box.h"
#include "kit/ui/list_container_element.h"
#include "kit/ui/option.h"
#include "kit/ui/progress.h"
#include "kit/ui/rich_edit.h"
#include "kit/ui/tab_box.h"
#include "kit/ui/window.h"

namespace kit::ui {
namespace {

std::optional<pugi::xml_document> Parse(const GlobalManager& global, const std::string& themePath) {
  std::optional<std::string> text = global.ReadThemeFile(themePath);
  if (!text) return std::nullopt;
  std::optional<pugi::xml_document> doc(std::in_place);
  // pugixml's load_buffer copies the text, so the document does not depend on the local string.
  if (!doc->load_buffer(text->data(), text->size())) return std::nullopt;
  return doc;
}

pugi::xml_node FirstControl(const pugi::xml_node& parent) {
  for (pugi::xml_node child : parent.children()) {
    if (child.type() != pugi::node_element) continue;
    std::string tag = child.name();
    // Skin definitions (Font, Class, Default, TextColor) and non-element nodes are skipped. The
    // first other element is the content; with none, the result is a null node.
    if (tag != "Font" && tag != "Class" && tag != "Default" && tag != "TextColor") return child;
  }
  return {};
}

}  // namespace

LayoutBuilder::LayoutBuilder(Window& window, Factory factory) : window_(window), factory_(std::move(factory)) {}

std::unique_ptr<Control> LayoutBuilder::CreateKnown(const std::string& kind) {
  if (kind == "Control") return std::make_unique<Control>();
  if (kind == "Box") return std::make_unique<Box>();
  if (kind == "HBox") return std::make_unique<HBox>();
  if (kind == "VBox") return std::make_unique<VBox>();
  if (kind == "TabBox") return std::make_unique<TabBox>();
  if (kind == "Label") return std::make_unique<Label>();
  if (kind == "Button") return std::make_unique<Button>();
  if (kind == "Option") return std::make_unique<Option>();
  if (kind == "CheckBox") return std::make_unique<CheckBox>();
  if (kind == "Progress") return std::make_unique<Progress>();
  if (kind == "RichEdit") return std::make_unique<RichEdit>();
  if (kind == "Combo") return std::make_unique<Combo>();
  // VListBox builds the same ListBox class.
  if (kind == "ListBox" || kind == "VListBox") return std::make_unique<ListBox>();
  if (kind == "ListContainerElement") return std::make_unique<ListContainerElement>();
  // Null means an unknown kind, which BuildNode leaves out.
  return nullptr;
}

std::unique_ptr<Control> LayoutBuilder::BuildWindow(const std::string& themePath) {
  std::optional<pugi::xml_document> doc = Parse(window_.global(), themePath);
  if (!doc) return nullptr;
  pugi::xml_node root = doc->document_element();
  // A root other than Window is built directly, and the window's size is left unchanged.
  if (std::string(root.name()) != "Window") return BuildNode(root);
  // The window is resized before any control is built.
  if (pugi::xml_attribute size = root.attribute("size")) window_.Resize(ParseSize(size.as_string()));
  if (pugi::xml_attribute caption = root.attribute("caption")) window_.SetCaption(ParseRect(caption.as_string()));
  pugi::xml_node content = FirstControl(root);
  return content ? BuildNode(content) : nullptr;
}

std::unique_ptr<Control> LayoutBuilder::Build(const std::string& themePath) {
  std::optional<pugi::xml_document> doc = Parse(window_.global(), themePath);
  if (!doc) return nullptr;
  pugi::xml_node root = doc->document_element();
  // Unlike BuildWindow, this ignores the Window element's size and caption.
  if (std::string(root.name()) == "Window") root = FirstControl(root);
  return root ? BuildNode(root) : nullptr;
}

bool LayoutBuilder::FillBox(Box& box, const std::string& themePath) {
  std::optional<pugi::xml_document> doc = Parse(window_.global(), themePath);
  if (!doc) return false;
  pugi::xml_node root = doc->document_element();
  if (std::string(root.name()) == "Window") root = FirstControl(root);
  if (!root) return false;
  // A box that is not yet in a window is attached, keeping its parent, so its class and colours
  // can resolve.
  if (box.window() == nullptr) box.Attach(&window_, box.parent());
  ApplyAttributes(box, root);
  AddChildren(box, root);
  return true;
}

std::unique_ptr<Control> LayoutBuilder::BuildNode(const pugi::xml_node& node) {
  std::string kind = node.name();
  // The included file is built with this same builder and factory; a Window root in it is
  // unwrapped.
  if (kind == "Include") return Build(node.attribute("source").as_string());
  std::unique_ptr<Control> control = factory_ ? factory_(kind) : nullptr;
  if (!control) control = CreateKnown(kind);
  if (!control) return nullptr;  // an unknown element is left out with its children
  control->Attach(&window_, nullptr);  // classes and colours resolve through the window
  // The defaults for the kind go on first, so the node's own attributes override them.
  if (const std::string* defaults = window_.global().DefaultAttributes(kind)) control->ApplyAttributeList(*defaults);
  ApplyAttributes(*control, node);
  AddChildren(*control, node);
  return control;
}

void LayoutBuilder::ApplyAttributes(Control& control, const pugi::xml_node& node) {
  // The class is set before the other attributes, so the node's own values come after whatever the
  // class sets.
  if (pugi::xml_attribute cls = node.attribute("class")) control.SetClass(cls.as_string());
  for (pugi::xml_attribute attribute : node.attributes()) {
    std::string name = attribute.name();
    if (name != "class" && name != "channel") control.SetAttribute(name, attribute.as_string());
  }
  // The control is still built but hidden when the global channel is not listed: channel="beta
  // dev" with channel "stable" hides it.
  if (pugi::xml_attribute channels = node.attribute("channel")) {
    std::vector<std::string> listed = SplitWords(channels.as_string());
    const std::string& ours = window_.global().channel();
    if (std::find(listed.begin(), listed.end(), ours) == listed.end()) control.SetVisible(false);
  }
}

void LayoutBuilder::AddChildren(Control& parent, const pugi::xml_node& node) {
  auto* box = dynamic_cast<Box*>(&parent);
  auto* combo = dynamic_cast<Combo*>(&parent);
  // Only a Box or a Combo takes children; the child nodes of any other control are ignored.
  if (box == nullptr && combo == nullptr) return;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    std::unique_ptr<Control> built = BuildNode(child);
    if (!built) continue;
    if (box != nullptr) {
      box->Add(std::move(built));
    } else if (auto* item = dynamic_cast<ListContainerElement*>(built.get())) {
      // Releasing and re-wrapping converts the owner to the derived type; item is the same object.
      built.release();
      combo->AddItem(std::unique_ptr<ListContainerElement>(item));
    }
  }
}

}  // namespace kit::ui
