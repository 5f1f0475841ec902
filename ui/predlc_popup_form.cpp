/*
 * Builds and places the download page's hover popup. Open refuses an owner without a host, hidden
 * or minimized, creates the form, titles it, moves it above the panel at the owner's right edge
 * and shows it. InitWindow fills the size, time and speed labels with their starting texts. The
 * three setters replace those texts later by control name.
 */
#include "ui/predlc_popup_form.h"

#include <algorithm>

#include "kit/base/thread_check.h"
#include "kit/ui/host_window.h"
#include "kit/ui/label.h"
#include "ui/pre_download_names.h"

namespace zrn::ui {

PreDlcPopupForm* PreDlcPopupForm::Open(kit::ui::GlobalManager& global, kit::ui::Window& owner, int panelTop) {
  // Returning null here lets the caller keep its popup pointer empty and try again on the next
  // pointer entry.
  if (owner.host() == nullptr || !owner.IsVisible() || owner.IsMinimized()) return nullptr;
  PreDlcPopupForm* popup = Create(std::make_unique<PreDlcPopupForm>(global), &owner);
  if (popup == nullptr) return nullptr;
  popup->SetTitle(kPreDlcPopupClass);
  // The owner's rectangle is in screen pixels, so adding `panelTop` to its top turns the panel
  // offset into a screen row.
  const kit::ui::Rect main = owner.host()->ScreenRect();
  const kit::ui::Size size = popup->size();
  // The corner sits `kPopupGap` left of the owner's right edge. Example: right edge 1200, gap 10,
  // width 300 gives x 890. Both coordinates are clamped at 0, so a popup larger than the space
  // starts at the screen origin.
  const int x = std::max(0, main.right - kPopupGap - size.width);
  // Example: owner top 100, panelTop 500, gap 10, height 150 gives y 440, which puts the popup's
  // bottom 10 pixels above the panel.
  const int y = std::max(0, main.top + panelTop - kPopupGap - size.height);
  if (popup->host() != nullptr) popup->host()->Move({x, y});
  popup->Show(true);
  return popup;
}

std::string PreDlcPopupForm::className() const { return kPreDlcPopupClass; }
std::string PreDlcPopupForm::skinFolder() const { return kPreDlcFolder; }
std::string PreDlcPopupForm::skinFile() const { return kPreDlcPopupFile; }

void PreDlcPopupForm::InitWindow() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadUi);
  SetSize(kPopupSizeText);
  SetTime(kPopupTimeText);
  SetSpeed(kPopupSpeedText);
}

void PreDlcPopupForm::OnClose() {
  // The focus goes back to the window the pointer is over.
  if (owner() != nullptr && owner()->host() != nullptr && owner()->IsVisible()) owner()->Raise();
}

void PreDlcPopupForm::SetSize(const std::string& text) { SetLabel(kCtrlDlcSize, text); }
void PreDlcPopupForm::SetTime(const std::string& text) { SetLabel(kCtrlDlcTime, text); }
void PreDlcPopupForm::SetSpeed(const std::string& text) { SetLabel(kCtrlDlcSpeed, text); }

// When the skin lacks the named control, or it is not a label, the text is dropped without error.
void PreDlcPopupForm::SetLabel(const char* name, const std::string& text) {
  if (auto* label = Find<kit::ui::Label>(name)) label->SetText(text);
}

}  // namespace zrn::ui
