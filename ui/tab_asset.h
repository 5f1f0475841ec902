// A page of the game asset panel (the tab box `tab_assets` beside the game
// button). This base is the empty page shown while the game is installed and
// idle; the install-path, download and check pages derive from it. Owned by
// the tab box, UI thread.
#pragma once

#include <cstdint>

#include "kit/ui/box.h"

namespace zrn {
class LauncherContext;
}  // namespace zrn

namespace zrn::ui {

class TabAsset : public kit::ui::VBox {
 public:
  // Right after the page joined `tab_assets`: find controls, bind events.
  virtual void Initialise(LauncherContext& context) { context_ = &context; }
  // Before the panel is emptied at the main window's close.
  virtual void Release() {}
  // Each time the game button refresh makes this the current page.
  virtual void Refresh() {}
  // Message 2127: two 16-bit counts packed in `counts`, and a percentage.
  virtual void ShowStepProgress(int64_t counts, int64_t percent) {
    (void)counts;
    (void)percent;
  }

 protected:
  LauncherContext* context() const { return context_; }

 private:
  LauncherContext* context_ = nullptr;
};

}  // namespace zrn::ui
