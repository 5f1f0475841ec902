/*
 * Maps the GDK keys the kit treats as commands to its Key values; anything else gives Key::kNone,
 * and the caller then tries the key's character.
 */
#include "kit/ui/gtk_key_map.h"

namespace kit::ui {

Key MapGdkKey(guint keyval, guint state) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      return Key::kReturn;
    case GDK_KEY_Escape:
      return Key::kEscape;
    case GDK_KEY_BackSpace:
      return Key::kBackspace;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      return Key::kDelete;
    case GDK_KEY_Left:
      return Key::kLeft;
    case GDK_KEY_Right:
      return Key::kRight;
    case GDK_KEY_Up:
      return Key::kUp;
    case GDK_KEY_Down:
      return Key::kDown;
    case GDK_KEY_Home:
      return Key::kHome;
    case GDK_KEY_End:
      return Key::kEnd;
    case GDK_KEY_Tab:
      // Shift+Tab usually arrives as ISO_Left_Tab; both become back-tab.
      return (state & GDK_SHIFT_MASK) != 0 ? Key::kBackTab : Key::kTab;
    case GDK_KEY_ISO_Left_Tab:
      return Key::kBackTab;
    default:
      return Key::kNone;
  }
}

}  // namespace kit::ui
