// The GTK host's keys: Shift+Tab reaches the kit as a backwards Tab whether
// the keymap reports it as ISO_Left_Tab or as Tab with the shift modifier.
#include "kit/ui/gtk_key_map.h"

#include <gtest/gtest.h>

namespace kit::ui {
namespace {

TEST(GtkKeyMapTest, TabKeysWithAndWithoutShift) {
  const struct {
    guint keyval;
    guint state;
    Key key;
  } cases[] = {
      {GDK_KEY_Tab, 0, Key::kTab},
      {GDK_KEY_Tab, GDK_CONTROL_MASK, Key::kTab},
      {GDK_KEY_Tab, GDK_SHIFT_MASK, Key::kBackTab},
      {GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK, Key::kBackTab},
      {GDK_KEY_ISO_Left_Tab, 0, Key::kBackTab},
      {GDK_KEY_Return, GDK_SHIFT_MASK, Key::kReturn},
      {GDK_KEY_a, GDK_SHIFT_MASK, Key::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapGdkKey(c.keyval, c.state), c.key) << "keyval " << c.keyval << " state " << c.state;
  }
}

}  // namespace
}  // namespace kit::ui
