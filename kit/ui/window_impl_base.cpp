/*
 * Builds skin-driven windows. CreateImpl loads the layout through LoadSkin, then makes the host
 * window and hands ownership to the global window stack. It then routes clicks that bubble up to
 * the root to the standard title buttons, and only then calls InitWindow. LoadSkin, LoadInto and
 * LoadControl each make their own LayoutBuilder, which passes kinds the kit does not know to the
 * virtual CreateControl.
 */
#include "kit/ui/window_impl_base.h"

#include "kit/ui/global_manager.h"
#include "kit/ui/layout_builder.h"
#include "kit/ui/startup_trace.h"
#include "kit/ui/ui_constants.h"

namespace kit::ui {
namespace {

// An empty folder gives the bare file name with no leading slash; for example ("main", "a.xml")
// gives "main/a.xml".
std::string SkinPath(const std::string& folder, const std::string& file) {
  return folder.empty() ? file : folder + "/" + file;
}

}  // namespace

WindowImplBase* WindowImplBase::CreateImpl(std::unique_ptr<WindowImplBase> form, Window* owner) {
  // On failure `form` is still owned here, so it is freed on return and no host window is ever
  // made.
  if (!form->LoadSkin()) return nullptr;
  WindowImplBase* window = form.get();
  if (StartupTrace::enabled()) StartupTrace::Mark("layout built: " + window->className());
  // The window's background is its largest image: decoded while the host window is made.
  if (window->root() != nullptr) window->root()->PrefetchBkImage();
  window->CreateHostWindow(owner);
  StartupTrace::Mark("host window made");
  // From here the stack owns the object; the raw `window` pointer stays usable because the object
  // itself is not moved.
  window->global().windows().Adopt(std::move(form));
  // Only a Box root can take bubbled events; any other root gets no standard button handling.
  if (auto* root = dynamic_cast<Box*>(window->root())) {
    root->AttachBubbledEvent(EventType::kClick, [window](const EventArgs& args) {
      return window->OnStandardButton(args);
    });
  }
  // InitWindow runs last, so overrides find the skin, the host window and the click wiring already
  // in place.
  window->InitWindow();
  return window;
}

bool WindowImplBase::LoadSkin() {
  LayoutBuilder builder(*this, [this](const std::string& kind) { return CreateControl(kind); });
  std::unique_ptr<Control> root = builder.BuildWindow(SkinPath(skinFolder(), skinFile()));
  if (!root) return false;
  SetRoot(std::move(root));
  return true;
}

bool WindowImplBase::LoadInto(Box& box, const std::string& themePath) {
  LayoutBuilder builder(*this, [this](const std::string& kind) { return CreateControl(kind); });
  return builder.FillBox(box, themePath);
}

std::unique_ptr<Control> WindowImplBase::LoadControl(const std::string& themePath) {
  LayoutBuilder builder(*this, [this](const std::string& kind) { return CreateControl(kind); });
  return builder.Build(themePath);
}

bool WindowImplBase::OnStandardButton(const EventArgs& args) {
  const std::string& name = args.sender->name();
  if (name == "closebtn") SendSysCommand(kSysCommandClose);
  else if (name == "minbtn") SendSysCommand(kSysCommandMinimize);
  // Returns true for every sender, including ones that are neither button.
  return true;
}

}  // namespace kit::ui
