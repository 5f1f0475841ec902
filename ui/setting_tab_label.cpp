/*
 * Finds the label's `tab_name` text once and forwards text and highlight to it; without that
 * control SetTabText does nothing and SetHighlighted changes only the selection.
 */
#include "ui/setting_tab_label.h"

#include "ui/setting_names.h"

namespace zrn::ui::SettingComponents {

void TabLabel::Init() { tabName_ = dynamic_cast<kit::ui::Label*>(FindControl(kCtlTabName)); }

void TabLabel::SetTabText(const std::string& text) {
  if (tabName_ != nullptr) tabName_->SetText(text);
}

void TabLabel::SetHighlighted(bool highlighted) {
  Selected(highlighted, false);
  if (tabName_ != nullptr) tabName_->SetEnabled(!highlighted);
}

}  // namespace zrn::ui::SettingComponents
