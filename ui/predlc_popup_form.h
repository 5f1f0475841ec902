// The hover popup of the running pre-download ("PreDlcPopupForm", skin
// predlc/popup_skin.xml): size done/total, time left and speed, shown above
// the panel at the main window's right edge while the pointer is over the
// download page's hint. Owned by the main window; UI thread.
#pragma once

#include <string>

#include "kit/ui/window_impl_base.h"

namespace zrn::ui {

class PreDlcPopupForm : public kit::ui::WindowImplBase {
 public:
  using WindowImplBase::WindowImplBase;

  // Opens the popup over `owner` with its bottom-right corner `gap` pixels
  // left of the owner's right edge and above `panelTop` (owner pixels);
  // null when the skin cannot be read or `owner` is not shown.
  static PreDlcPopupForm* Open(kit::ui::GlobalManager& global, kit::ui::Window& owner, int panelTop);

  std::string className() const override;
  bool hoverPopup() const override { return true; }
  std::string skinFolder() const override;

  void SetSize(const std::string& text);
  void SetTime(const std::string& text);
  void SetSpeed(const std::string& text);

 protected:
  std::string skinFile() const override;
  void InitWindow() override;
  void OnClose() override;

 private:
  void SetLabel(const char* name, const std::string& text);
};

}  // namespace zrn::ui
