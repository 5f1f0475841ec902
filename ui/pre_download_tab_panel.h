// The pre-download panel of the main window: the four pages of `tab_predlc`
// (none, offer, download, finished), the messages the main window routes to
// them, and the answers to the game's questions about the pre-download.
// Made by the launcher's UI for the main window; UI thread.
#pragma once

#include <cstdint>

#include "ui/pre_download_panel.h"

namespace zrn {
class LauncherContext;
}  // namespace zrn

namespace zrn::ui {

namespace MainComponents {
class TabPreDlc;
class TabPreDlcDownload;
}  // namespace MainComponents

class PreDownloadTabPanel : public PreDownloadPanel {
 public:
  explicit PreDownloadTabPanel(LauncherContext& context) : context_(context) {}

  void Setup(kit::ui::WindowImplBase& window, kit::ui::TabBox& tab) override;
  void Release() override;
  void HandleMessage(uint32_t message, int64_t wParam, int64_t lParam) override;

  // The page showing now, or null.
  [[nodiscard]] MainComponents::TabPreDlc* current() const;
  [[nodiscard]] MainComponents::TabPreDlcDownload* downloadPage() const;

 private:
  void ShowPage(int64_t page, int64_t code);
  void RouteTransfer(uint32_t message, int64_t wParam, int64_t lParam);
  void Tick();
  // The page showing now if it is the download page, or null.
  [[nodiscard]] MainComponents::TabPreDlcDownload* currentDownload() const;

  LauncherContext& context_;
  kit::ui::TabBox* tab_ = nullptr;
};

}  // namespace zrn::ui
