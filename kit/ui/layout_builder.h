// Builds control trees from the skin's layout XML: creates each element by
// kind (or through the window's factory for kinds the kit does not know),
// applies the kind's default attributes, the element's class and then its
// own attributes, and hides controls whose `channel` list lacks the
// launcher's channel. UI thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/box.h"
#include "kit/ui/control.h"

namespace pugi {
class xml_node;
}

namespace kit::ui {

class Window;

class LayoutBuilder {
 public:
  using Factory = std::function<std::unique_ptr<Control>(const std::string& kind)>;

  LayoutBuilder(Window& window, Factory factory);

  // The kit's control of `kind`, or null for kinds it does not know.
  [[nodiscard]] static std::unique_ptr<Control> CreateKnown(const std::string& kind);

  // Reads a window layout: applies the <Window> element's size and caption to
  // the window and returns its content. Null when the file is missing or
  // malformed or has no content.
  [[nodiscard]] std::unique_ptr<Control> BuildWindow(const std::string& themePath);
  // A control tree from a layout file whose root element is a control.
  [[nodiscard]] std::unique_ptr<Control> Build(const std::string& themePath);
  // Applies a layout file's root element (attributes and children) to an
  // existing box (a page class made by the program). False when unreadable.
  [[nodiscard]] bool FillBox(Box& box, const std::string& themePath);

 private:
  [[nodiscard]] std::unique_ptr<Control> BuildNode(const pugi::xml_node& node);
  void ApplyAttributes(Control& control, const pugi::xml_node& node);
  void AddChildren(Control& parent, const pugi::xml_node& node);

  Window& window_;
  Factory factory_;
};

}  // namespace kit::ui
