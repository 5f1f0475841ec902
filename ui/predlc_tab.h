// The base page of the pre-download panel (`tab_predlc` of the main window)
// and its empty page 0. The offer, download and finished pages derive from
// it. A page is told what to show by the panel (refresh with a code) and
// acts only through the launcher context. Owned by the tab box, UI thread.
#pragma once

#include <cstdint>
#include <string>

#include "kit/ui/list_container_element.h"

namespace zrn {
class LauncherContext;
}  // namespace zrn

namespace kit::ui {
class Button;
}  // namespace kit::ui

namespace zrn::ui::MainComponents {

class TabPreDlc : public kit::ui::ListContainerElement {
 public:
  explicit TabPreDlc(LauncherContext& context) : context_(context) {}

  // Clicks and hovers belong to the page's own controls, not to the page.
  bool IsInteractive() const override { return false; }

  // Right after the page's layout was loaded into it: find controls, bind events.
  virtual void Initialise() {}
  // The main window's close: forget control references.
  virtual void Release() {}
  // The page was selected or told something (2326 code, 2225 as -11).
  virtual void Refresh(int32_t code) { (void)code; }
  // What the game is told in 2527 while this page shows.
  [[nodiscard]] virtual int64_t GameStatus() const;
  // Answers the game's status query (2527 (0, status)).
  void ReportStatus();
  // The skin class the page last gave its button ("" before any).
  const std::string& buttonClass() const { return buttonClass_; }

 protected:
  LauncherContext& context() const { return context_; }
  [[nodiscard]] bool Busy() const;
  // The "other downloads first" notice.
  void ShowBusyNotice();
  // The translated text of `id` in the current language.
  [[nodiscard]] std::string Text(const std::string& id) const;
  // The control of this page named `name` if it is a T, else null.
  template <class T>
  [[nodiscard]] T* FindIn(const std::string& name) {
    return dynamic_cast<T*>(FindControl(name));
  }
  // Gives `button` another skin class without changing its size.
  void SwitchClass(kit::ui::Button* button, const std::string& className);

 private:
  LauncherContext& context_;
  std::string buttonClass_;
};

}  // namespace zrn::ui::MainComponents
