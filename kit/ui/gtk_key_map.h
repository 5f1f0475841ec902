// Turns a GDK key press into the kit's keys. Used by the GTK host on the UI thread.
#pragma once

#include <gdk/gdk.h>

#include "kit/ui/event.h"

namespace kit::ui {

// The kit's key for `keyval` pressed with the modifiers `state`; kNone for a
// key the kit leaves to text input. Shift+Tab arrives as ISO_Left_Tab under
// most keymaps and as Tab with the shift modifier under the others.
[[nodiscard]] Key MapGdkKey(guint keyval, guint state);

}  // namespace kit::ui
