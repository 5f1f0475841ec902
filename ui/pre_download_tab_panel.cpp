/*
 * Builds the four pre-download pages into the tab box and passes the main window's messages on to
 * them. Pages sit at indexes kPreDlcPageNone to kPreDlcPageFinish, so a page number in a message
 * is also a tab index. Setup must run first and Release last: tab_ is null before Setup and after
 * Release, and HandleMessage then ignores everything.
 */
#include "ui/pre_download_tab_panel.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/launcher_context.h"
#include "kit/ui/tab_box.h"
#include "kit/ui/window_impl_base.h"
#include "ui/pre_download_names.h"
#include "ui/predlc_tab.h"
#include "ui/predlc_tab_before.h"
#include "ui/predlc_tab_download.h"
#include "ui/predlc_tab_finish.h"
#include "ui/ui_names.h"

namespace zrn::ui {

using MainComponents::TabPreDlc;
using MainComponents::TabPreDlcDownload;

void PreDownloadTabPanel::Setup(kit::ui::WindowImplBase& window, kit::ui::TabBox& tab) {
  tab_ = &tab;
  // The pages are listed in page order, because the index each one is added at must equal its
  // kPreDlcPage constant.
  std::vector<std::pair<const char*, std::unique_ptr<TabPreDlc>>> pages;
  pages.emplace_back(kTabPreDlcNoneXml, std::make_unique<TabPreDlc>(context_));
  pages.emplace_back(kTabPreDlcBeforeXml, std::make_unique<MainComponents::TabPreDlcBefore>(context_));
  pages.emplace_back(kTabPreDlcDownloadXml, std::make_unique<TabPreDlcDownload>(context_));
  pages.emplace_back(kTabPreDlcFinishXml, std::make_unique<MainComponents::TabPreDlcFinish>(context_));
  for (size_t index = 0; index < pages.size(); ++index) {
    auto& [layout, page] = pages[index];
    // The pointer is taken before the move, since the tab box owns the page afterwards.
    TabPreDlc* added = page.get();
    tab.AddAt(std::move(page), index);
    // An unreadable layout leaves the page empty; its controls are then missing.
    (void)window.LoadInto(*added, layout);
    added->Initialise();
  }
  tab.SelectItem(kPreDlcPageNone);
}

void PreDownloadTabPanel::Release() {
  if (tab_ == nullptr) return;
  // Each page releases its own state before RemoveAll drops the pages; resetting tab_ makes a
  // second Release do nothing.
  for (size_t i = 0; i < tab_->count(); ++i) {
    if (auto* page = dynamic_cast<TabPreDlc*>(tab_->GetItemAt(i))) page->Release();
  }
  tab_->RemoveAll();
  tab_ = nullptr;
}

TabPreDlc* PreDownloadTabPanel::current() const {
  if (tab_ == nullptr || tab_->GetCurSel() < 0) return nullptr;
  return dynamic_cast<TabPreDlc*>(tab_->GetItemAt(static_cast<size_t>(tab_->GetCurSel())));
}

TabPreDlcDownload* PreDownloadTabPanel::downloadPage() const {
  // The page is found by its fixed index, whether or not it is the page showing.
  return tab_ != nullptr ? dynamic_cast<TabPreDlcDownload*>(tab_->GetItemAt(kPreDlcPageDownload)) : nullptr;
}

TabPreDlcDownload* PreDownloadTabPanel::currentDownload() const {
  return dynamic_cast<TabPreDlcDownload*>(current());
}

void PreDownloadTabPanel::HandleMessage(uint32_t message, int64_t wParam, int64_t lParam) {
  if (tab_ == nullptr) return;
  switch (message) {
    case kMsgPreDownloadPage:
      ShowPage(wParam, lParam);
      break;
    case kMsgDownloadSpeed:
    case kMsgDownloadProgress:
    case kMsgDownloadPaused:
      RouteTransfer(message, wParam, lParam);
      break;
    case kMsgConfigReloaded:
      if (TabPreDlc* page = current()) page->Refresh(kCodeRedraw);
      break;
    case kMsgUiTick:
      Tick();
      break;
    case kMsgAskPreDownloadStatus:
      // With no page showing, the game still gets an answer: status none. The byte and speed
      // questions below answer 0 unless the download page is the one showing.
      if (TabPreDlc* page = current()) page->ReportStatus();
      else context_.NotifyGame(kMsgPreDownloadStatus, 0, kGameStatusNone);
      break;
    case kMsgAskPreDownloadBytes:
      if (TabPreDlcDownload* page = currentDownload()) page->AnswerBytes();
      else context_.NotifyGame(kMsgPreDownloadBytes, 0, 0);
      break;
    case kMsgAskPreDownloadSpeed:
      if (TabPreDlcDownload* page = currentDownload()) page->AnswerSpeed();
      else context_.NotifyGame(kMsgPreDownloadSpeed, 0, 0);
      break;
    default:
      break;
  }
}

void PreDownloadTabPanel::ShowPage(int64_t page, int64_t code) {
  // An out-of-range page number keeps the current selection but still refreshes the shown page:
  // page 7 with code -1 refreshes the current page with kCodePaused.
  if (page >= kPreDlcPageNone && page < kPreDlcPageCount) tab_->SelectItem(static_cast<int>(page));
  if (TabPreDlc* shown = current()) shown->Refresh(static_cast<int32_t>(code));
}

void PreDownloadTabPanel::RouteTransfer(uint32_t message, int64_t wParam, int64_t lParam) {
  const ChainSnapshot chain = context_.chainSnapshot();
  // Transfer updates count only while pre-downloading in phase kPhaseDownloading. They go to the
  // download page even when another page is showing.
  if (!chain.preDownloading || chain.preDownloadPhase != kPhaseDownloading) return;
  TabPreDlcDownload* page = downloadPage();
  if (page == nullptr) return;
  if (message == kMsgDownloadSpeed) page->ShowSpeed(wParam, static_cast<uint64_t>(lParam));
  else if (message == kMsgDownloadProgress) page->ShowProgress(wParam, lParam);
  else page->ShowPaused(lParam == 1);
}

void PreDownloadTabPanel::Tick() {
  // Each tick animates the download page's title while that page shows; otherwise it closes the
  // download page's popup.
  if (TabPreDlcDownload* page = currentDownload()) {
    page->AnimateTitle();
  } else if (TabPreDlcDownload* page = downloadPage()) {
    page->ClosePopup();
  }
}

}  // namespace zrn::ui
