/*
 * Stores the page name and owning window; after Release settingsCopy returns null, so page
 * handlers guarding on it stop writing.
 */
#include "ui/setting_tab_page.h"

#include "ui/setting_form.h"

namespace zrn::ui::SettingComponents {

void TabPage::InitPage(const std::string& pageName, SettingForm* form) {
  pageName_ = pageName;
  form_ = form;
}

void TabPage::Release() { form_ = nullptr; }

UserSettings* TabPage::settingsCopy() const { return form_ != nullptr ? &form_->settingsCopy() : nullptr; }

}  // namespace zrn::ui::SettingComponents
