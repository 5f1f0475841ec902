/*
 * Offer page. Initialise caches the button, hint and info label, wires their clicks and draws
 * once. Start first checks Busy, then either continues an unfinished pre-download at once or opens
 * the confirmation form. The form's answer reaches OnConfirmed only while the page's alive token
 * lives. StartNow disables the button and asks the context to start.
 */
#include "ui/predlc_tab_before.h"

#include "app/launcher_context.h"
#include "kit/ui/box.h"
#include "kit/ui/button.h"
#include "kit/ui/label.h"
#include "kit/ui/window.h"
#include "ui/pre_download_names.h"
#include "ui/predlc_form.h"

namespace zrn::ui::MainComponents {

void TabPreDlcBefore::Initialise() {
  button_ = FindIn<kit::ui::Button>(kCtrlButton);
  hint_ = FindIn<kit::ui::Box>(kCtrlHint);
  info_ = FindIn<kit::ui::Label>(kCtrlInfo);
  if (button_ != nullptr) {
    button_->AttachClick([this](const kit::ui::EventArgs&) {
      Start();
      return true;
    });
  }
  if (hint_ != nullptr) {
    // The hint's labels are part of it: the whole box takes the pointer.
    hint_->SetMouseChildEnabled(false);
    hint_->AttachClick([this](const kit::ui::EventArgs&) {
      // A click on the hint behaves exactly like a click on the button.
      if (button_ != nullptr) button_->Activate();
      return true;
    });
  }
  // Refresh ignores its code, so this call only draws the initial look.
  Refresh(kCodeChecking);
}

void TabPreDlcBefore::Release() {
  button_ = nullptr;
  hint_ = nullptr;
  info_ = nullptr;
}

void TabPreDlcBefore::Refresh(int32_t /*code*/) {
  const bool unfinished = context().PreDownloadUnfinished();
  if (button_ != nullptr) {
    // Re-enabled on every refresh because StartNow disabled it while the request was pending.
    button_->SetEnabled(true);
    // An unfinished pre-download turns the offer into a continue button with its own text.
    SwitchClass(button_, unfinished ? kClassContinuePreDlc : kClassDownloadPreDlc);
  }
  if (info_ != nullptr) info_->SetTextId(unfinished ? kTextPreDlcContinue : kTextPreDlcBefore, true);
}

int64_t TabPreDlcBefore::GameStatus() const { return kGameStatusOffered; }

void TabPreDlcBefore::Start() {
  if (Busy()) {
    ShowBusyNotice();
    return;
  }
  if (context().PreDownloadUnfinished()) {
    StartNow(false);
    return;
  }
  if (window() == nullptr) return;
  // The callback holds only a weak token, so a confirmation arriving after the token's owner is
  // gone is dropped instead of calling into the page.
  std::weak_ptr<bool> alive = aliveToken();
  PreDlcForm::Show(window()->global(), context(), window(), [this, alive](bool confirmed) {
    if (!alive.expired()) OnConfirmed(confirmed);
  });
}

void TabPreDlcBefore::OnConfirmed(bool confirmed) {
  if (!confirmed) return;
  // Busy is checked again because an update step may have started while the confirmation form was
  // open.
  if (Busy()) {
    ShowBusyNotice();
    return;
  }
  StartNow(true);
}

void TabPreDlcBefore::StartNow(bool sendRecord) {
  if (button_ != nullptr) button_->SetEnabled(false);
  context().RequestPreDownload(false);
  // Only a first start confirmed through the form sends the pre-install event. Continuing an
  // unfinished one does not.
  if (sendRecord) context().SendLauncherEvent("", "", "", "", kPreInstallStep, false);
}

}  // namespace zrn::ui::MainComponents
