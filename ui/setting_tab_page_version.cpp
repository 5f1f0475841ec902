#include "ui/setting_tab_page_version.h"

#include <functional>

#include "kit/ui/global_manager.h"
#include "ui/setting_form.h"
#include "ui/setting_host.h"
#include "ui/setting_names.h"

namespace zrn::ui::SettingComponents {
namespace {

using kit::ui::EventArgs;

// A shown text is held to the width of the system's path buffer.
constexpr size_t kMaxShownCharacters = 259;

// The translated format with its one "%s" (or "%ls") filled in and "%%"
// turned into "%"; the format comes from a language file, so it never goes
// through printf.
std::string FillFormat(const std::string& format, const std::string& value) {
  std::string out;
  bool filled = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
    } else if (format[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (!filled && format.compare(i, 2, "%s") == 0) {
      out += value;
      filled = true;
      ++i;
    } else if (!filled && format.compare(i, 3, "%ls") == 0) {
      out += value;
      filled = true;
      i += 2;
    } else {
      out += format[i];
    }
  }
  return out;
}

// The first `limit` characters of UTF-8 text.
std::string LimitCharacters(const std::string& text, size_t limit) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == limit) return text.substr(0, i);
  }
  return text;
}

kit::ui::Button* AttachButton(TabPage& page, const char* name, std::function<void()> action) {
  auto* button = dynamic_cast<kit::ui::Button*>(page.FindControl(name));
  if (button != nullptr) {
    button->AttachClick([action = std::move(action)](const EventArgs&) {
      action();
      return true;
    });
  }
  return button;
}

}  // namespace

void TabPageVersion::InitPage(const std::string& pageName, SettingForm* form) {
  TabPage::InitPage(pageName, form);
  launcherUpdate_ = AttachButton(*this, kCtlLauncherUpdate, [this] { UpdateLauncher(); });
  gameUpdate_ = AttachButton(*this, kCtlGameUpdate, [this] { UpdateGame(); });
  agreement_ = AttachButton(*this, kCtlAgreement, [this] { OpenLink(kLinkService); });
  privacy_ = AttachButton(*this, kCtlPrivacy, [this] { OpenLink(kLinkPrivacy); });
  launcherVersion_ = FindIn<kit::ui::Label>(kCtlLauncherVersion);
  gameVersion_ = FindIn<kit::ui::Label>(kCtlGameVersion);
  if (launcherVersion_ != nullptr) launcherVersion_->SetText("");
  if (gameVersion_ != nullptr) gameVersion_->SetText("");
  Refresh();
}

std::string TabPageVersion::VersionText(const std::string& version) const {
  return LimitCharacters(FillFormat(form()->global().GetText(kTextVersionLabel), version), kMaxShownCharacters);
}

void TabPageVersion::Refresh() {
  if (form() == nullptr) return;
  const SettingHost& host = form()->settingHost();
  const bool idle = !host.Busy();
  if (launcherUpdate_ != nullptr) launcherUpdate_->SetEnabled(idle);
  if (gameUpdate_ != nullptr) gameUpdate_->SetEnabled(idle);
  if (launcherVersion_ != nullptr) launcherVersion_->SetText(VersionText(host.launcherVersion()));
  if (gameVersion_ != nullptr) gameVersion_->SetText(VersionText(host.displayGameVersion()));
}

void TabPageVersion::UpdateLauncher() {
  SettingForm* owner = form();
  if (owner == nullptr) return;
  SettingHost& host = owner->settingHost();
  host.SendLauncherDetail(kDetailUpdateLauncher);
  host.SendAttribution(kAttributionUpdateLauncher);
  if (launcherUpdate_ != nullptr) launcherUpdate_->SetEnabled(false);
  owner->Cancel();
  host.CheckLauncher();
}

void TabPageVersion::UpdateGame() {
  SettingForm* owner = form();
  if (owner == nullptr) return;
  SettingHost& host = owner->settingHost();
  if (host.ActivateRunningGame()) {
    owner->Cancel();
    host.HideMainWindow();
    return;
  }
  host.SendLauncherDetail(kDetailUpdateGame);
  host.SendAttribution(kAttributionUpdateGame);
  if (gameUpdate_ != nullptr) gameUpdate_->SetEnabled(false);
  owner->Cancel();
  host.CheckGame(false);
}

void TabPageVersion::OpenLink(const char* key) {
  if (form() != nullptr) form()->settingHost().OpenLink(key);
}

void TabPageVersion::Release() {
  launcherUpdate_ = nullptr;
  gameUpdate_ = nullptr;
  agreement_ = nullptr;
  privacy_ = nullptr;
  launcherVersion_ = nullptr;
  gameVersion_ = nullptr;
  TabPage::Release();
}

}  // namespace zrn::ui::SettingComponents
