// The main window's slot for the pre-download panel (the tab box
// `tab_predlc` with its pages): the main window creates it at its
// initialisation when the skin has the tab box, routes the panel's messages
// to it and releases it at its close. UI thread.
#pragma once

#include <cstdint>

namespace kit::ui {
class TabBox;
class WindowImplBase;
}  // namespace kit::ui

namespace zrn::ui {

class PreDownloadPanel {
 public:
  virtual ~PreDownloadPanel() = default;
  // Creates the pages in `tab` (loaded through `window`) and selects page 0.
  virtual void Setup(kit::ui::WindowImplBase& window, kit::ui::TabBox& tab) = 0;
  // The main window's close: release and remove the pages.
  virtual void Release() = 0;
  // 2128, 2129, 2130 (while pre-downloading), 2225, 2326, 2425, 2526, 2528
  // and 2530.
  virtual void HandleMessage(uint32_t message, int64_t wParam, int64_t lParam) = 0;
};

}  // namespace zrn::ui
