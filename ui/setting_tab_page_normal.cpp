/*
 * Builds the general page from the settings window's copy and writes every change back into that
 * copy, never to the host. InitPage seeds the language combo, the start check box, the close
 * options, the three playing-mode options and the two speed groups, then runs Refresh so the close
 * option names what closing does. Every handler reaches the copy through settingsCopy and does
 * nothing once the page is released; Release also unbinds both speed groups.
 */
#include "ui/setting_tab_page_normal.h"

#include <charconv>
#include <memory>

#include "config/language_table.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/option.h"
#include "ui/setting_form.h"
#include "ui/setting_host.h"
#include "ui/setting_names.h"

namespace zrn::ui::SettingComponents {
namespace {

using kit::ui::EventArgs;
using kit::ui::EventType;

}  // namespace

void TabPageNormal::InitPage(const std::string& pageName, SettingForm* form) {
  TabPage::InitPage(pageName, form);
  if (Control* box = FindControl(kCtlLanguageBox)) box->SetFadeVisible(true);
  InitLanguages();
  if (Control* tip = FindControl(kCtlSpeedTip)) tip->SetToolTipTextId(kTextDownloadLimitTip);
  if (Control* tip = FindControl(kCtlPredlcSpeedTip)) tip->SetToolTipTextId(kTextPredlcLimitTip);
  InitStartAndClose();
  InitDownloadWhilePlaying();
  UserSettings& copy = form->settingsCopy();
  (void)download_.Bind(*this, {kCtlNoLimit, kCtlLimit, kCtlSpeed}, &copy.downloadLimit, &copy.downloadSpeed);
  (void)predlc_.Bind(*this, {kCtlPredlcNoLimit, kCtlPredlcLimit, kCtlPredlcSpeed}, &copy.predlcLimit,
                     &copy.predlcSpeed);
  Refresh();
}

void TabPageNormal::InitLanguages() {
  languages_ = FindIn<kit::ui::Combo>(kCtlLanguageCombo);
  if (languages_ == nullptr) return;
  const int current = form()->settingsCopy().languageType;
  const auto table = Languages();
  // Items follow SettingsLanguageOrder; each keeps its language table index as data id and shows
  // that entry's translated name.
  for (int index : SettingsLanguageOrder()) {
    auto item = std::make_unique<kit::ui::ListContainerElement>();
    auto* added = languages_->AddItem(std::move(item));
    added->SetClass(kLanguageItemClass);
    added->SetDataId(std::to_string(index));
    added->SetText(form()->global().GetText(table[index].displayNameId));
    // The item just appended sits at count()-1; a current language missing from the order leaves
    // no item selected.
    if (index == current) languages_->SelectItem(static_cast<int>(languages_->count()) - 1, false);
  }
  languages_->AttachEvent(EventType::kSelect, [this](const EventArgs& args) {
    // The event's wParam is taken as the chosen item's position; the language itself is read back
    // from that item's data id.
    auto* item = languages_->GetItemAt(static_cast<size_t>(args.wParam));
    UserSettings* copy = settingsCopy();
    if (item == nullptr || copy == nullptr) return true;
    const std::string& id = item->dataId();
    int index = 0;
    // An id that does not parse leaves languageType as it was; the id "3" sets it to 3.
    if (std::from_chars(id.data(), id.data() + id.size(), index).ec == std::errc()) copy->languageType = index;
    return true;
  });
}

void TabPageNormal::InitStartAndClose() {
  UserSettings& copy = form()->settingsCopy();
  // Select and unselect both write the flag, since the check box toggles one value; a missing
  // control leaves automaticStart untouched.
  if (auto* start = FindIn<kit::ui::CheckBox>(kCtlStartCheck)) {
    start->SetChecked(copy.automaticStart, false);
    start->AttachEvent(EventType::kSelect, [this](const EventArgs&) {
      if (UserSettings* copy = settingsCopy()) copy->automaticStart = true;
      return true;
    });
    start->AttachEvent(EventType::kUnselect, [this](const EventArgs&) {
      if (UserSettings* copy = settingsCopy()) copy->automaticStart = false;
      return true;
    });
  }
  // The two options share closeToHide: tray means true, exit means false; either may be missing
  // without affecting the other.
  auto* tray = FindIn<kit::ui::Option>(kCtlOptionTray);
  auto* exit = FindIn<kit::ui::Option>(kCtlOptionExit);
  if (tray != nullptr) {
    tray->Selected(copy.closeToHide, false);
    tray->AttachEvent(EventType::kSelect, [this](const EventArgs&) {
      if (UserSettings* copy = settingsCopy()) copy->closeToHide = true;
      return true;
    });
  }
  if (exit != nullptr) {
    exit->Selected(!copy.closeToHide, false);
    exit->AttachEvent(EventType::kSelect, [this](const EventArgs&) {
      if (UserSettings* copy = settingsCopy()) copy->closeToHide = false;
      return true;
    });
  }
}

void TabPageNormal::Refresh() {
  auto* tray = FindIn<kit::ui::Option>(kCtlOptionTray);
  // Only the tray option's text depends on the host, so nothing happens once the option or the
  // window is gone.
  if (tray == nullptr || form() == nullptr) return;
  tray->SetTextId(form()->settingHost().TrayAvailable() ? kTextOptionTray : kTextOptionMinimizeNoTray, true);
}

void TabPageNormal::InitDownloadWhilePlaying() {
  const struct {
    const char* name;
    PlayingMode mode;
  } choices[] = {{kCtlPlayingFullSpeed, PlayingMode::kFullSpeed},
                 {kCtlPlayingBackground, PlayingMode::kBackground},
                 {kCtlPlayingPause, PlayingMode::kPause}};
  const PlayingMode current = form()->settingsCopy().downloadWhilePlaying;
  for (const auto& choice : choices) {
    auto* option = FindIn<kit::ui::Option>(choice.name);
    if (option == nullptr) continue;
    option->Selected(choice.mode == current, false);
    // The mode is captured by value because the choices array is local and gone once InitPage
    // returns.
    option->AttachEvent(EventType::kSelect, [this, mode = choice.mode](const EventArgs&) {
      if (UserSettings* copy = settingsCopy()) copy->downloadWhilePlaying = mode;
      return true;
    });
  }
}

void TabPageNormal::Leave() {
  // Called when the page list scrolls, so the language drop-down does not stay open over another
  // page.
  if (languages_ != nullptr) languages_->CloseDropDown();
}

void TabPageNormal::Release() {
  languages_ = nullptr;
  download_.Release();
  predlc_.Release();
  TabPage::Release();
}

}  // namespace zrn::ui::SettingComponents
