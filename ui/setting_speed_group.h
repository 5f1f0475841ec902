// One speed cap of the general settings page: a no-limit option, a limit
// option and the KB/s field, kept in step with a limit flag and a speed of
// the settings window's copy. While typing the field never shows more than
// the maximum; on focus loss or Enter it is clamped to 100-10240 (empty:
// 100). Owned by its page; UI thread.
#pragma once

#include <string>

#include "kit/ui/box.h"
#include "kit/ui/option.h"
#include "kit/ui/rich_edit.h"

namespace zrn::ui::SettingComponents {

struct SpeedGroupNames {
  const char* noLimit;
  const char* limit;
  const char* field;
};

class SpeedGroup {
 public:
  // Wires the group when all three controls exist in `page`; false (and
  // nothing wired) otherwise. `limit` and `speed` must outlive the group.
  bool Bind(kit::ui::Box& page, const SpeedGroupNames& names, bool* limit, int* speed);
  void Release();

 private:
  void ShowLimit(bool on);
  void OnTextChanged();
  void Validate();

  kit::ui::Option* noLimit_ = nullptr;
  kit::ui::Option* limit_ = nullptr;
  kit::ui::RichEdit* field_ = nullptr;
  bool* limitFlag_ = nullptr;
  int* speed_ = nullptr;
};

}  // namespace zrn::ui::SettingComponents
