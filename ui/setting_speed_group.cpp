/*
 * Keeps one speed cap's two options and KB/s field in step with a limit flag and a speed held in
 * the settings copy. Bind finds the three controls, seeds them from the flag and speed and wires
 * their events: the options write the flag and enable the field, each text change trims the field
 * to digits no higher than the maximum, and focus loss or Enter clamps it and stores the speed.
 * Release only drops the pointers, after which every handler returns early.
 */
#include "ui/setting_speed_group.h"

#include <algorithm>
#include <cstdint>

#include "config/config_names.h"

namespace zrn::ui::SettingComponents {
namespace {

using kit::ui::EventArgs;
using kit::ui::EventType;

// The number the field's digits spell (anything else is skipped), held at a
// bound far above the cap so long pastes cannot overflow.
int64_t DigitsValue(const std::string& text) {
  constexpr int64_t kBound = 1'000'000'000;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    // Example: "12a3" skips the letter and gives 123; twelve nines reach the bound at the tenth
    // digit and stay there instead of overflowing.
    value = std::min(kBound, value * 10 + (c - '0'));
  }
  return value;
}

}  // namespace

bool SpeedGroup::Bind(kit::ui::Box& page, const SpeedGroupNames& names, bool* limit, int* speed) {
  auto* noLimit = dynamic_cast<kit::ui::Option*>(page.FindControl(names.noLimit));
  auto* limitOption = dynamic_cast<kit::ui::Option*>(page.FindControl(names.limit));
  auto* field = dynamic_cast<kit::ui::RichEdit*>(page.FindControl(names.field));
  // All three are checked before any member is set, so a partial layout leaves the group unbound
  // with no handlers attached.
  if (noLimit == nullptr || limitOption == nullptr || field == nullptr) return false;
  noLimit_ = noLimit;
  limit_ = limitOption;
  field_ = field;
  limitFlag_ = limit;
  speed_ = speed;

  noLimit_->Selected(!*limitFlag_, false);
  limit_->Selected(*limitFlag_, false);
  field_->SetEditText(std::to_string(*speed_));
  field_->SetEnabled(*limitFlag_);

  noLimit_->AttachEvent(EventType::kSelect, [this](const EventArgs&) {
    ShowLimit(false);
    return true;
  });
  limit_->AttachEvent(EventType::kSelect, [this](const EventArgs&) {
    ShowLimit(true);
    return true;
  });
  field_->AttachEvent(EventType::kTextChange, [this](const EventArgs&) {
    OnTextChanged();
    return true;
  });
  auto validate = [this](const EventArgs&) {
    Validate();
    return true;
  };
  field_->AttachEvent(EventType::kKillFocus, validate);
  field_->AttachEvent(EventType::kReturn, validate);
  return true;
}

void SpeedGroup::Release() {
  noLimit_ = nullptr;
  limit_ = nullptr;
  field_ = nullptr;
  limitFlag_ = nullptr;
  speed_ = nullptr;
}

void SpeedGroup::ShowLimit(bool on) {
  if (field_ == nullptr) return;
  *limitFlag_ = on;
  field_->SetEnabled(on);
}

void SpeedGroup::OnTextChanged() {
  // An empty field is left alone so the player can clear it while typing; the copy's speed is
  // written only by Validate.
  if (field_ == nullptr || field_->text().empty()) return;
  const int64_t shown = std::min<int64_t>(DigitsValue(field_->text()), kMaxSpeedCap);
  const std::string text = std::to_string(shown);
  // "0123" becomes "123" and "abc" becomes "0"; a text already clean is not rewritten, so a change
  // event raised by the rewrite finds nothing left to do.
  if (text != field_->text()) field_->SetEditText(text);
}

void SpeedGroup::Validate() {
  if (field_ == nullptr) return;
  const std::string& text = field_->text();
  // Empty text takes the minimum cap; otherwise the digit value is clamped between the caps in 64
  // bits before narrowing to int, so anything under kMinSpeedCap is raised to it.
  const int value = text.empty() ? kMinSpeedCap
                                 : static_cast<int>(std::clamp<int64_t>(DigitsValue(text), kMinSpeedCap, kMaxSpeedCap));
  field_->SetEditText(std::to_string(value));
  *speed_ = value;
}

}  // namespace zrn::ui::SettingComponents
