// Events that controls raise and that bubble from the sender to the root.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kit/ui/geometry.h"

namespace kit::ui {

class Control;

enum class EventType {
  kAll,  // a handler for every event
  kClick,
  kSelect,
  kUnselect,
  kTextChange,
  kSetFocus,
  kKillFocus,
  kReturn,
  kMouseEnter,
  kMouseLeave,
  kScrollChange,
  kValueChange,
  kTabSelect,
};

// Keys the kit handles; hosts map their key codes to these.
// kBackTab is Shift+Tab.
enum class Key {
  kNone, kReturn, kEscape, kBackspace, kDelete, kLeft, kRight, kUp, kDown, kHome, kEnd, kTab, kBackTab, kSelectAll
};

struct EventArgs {
  EventType type = EventType::kAll;
  Control* sender = nullptr;
  int64_t wParam = 0;
  int64_t lParam = 0;
  Point point;
  Key key = Key::kNone;
};

// Returning false stops the event: later handlers and the ancestors' bubbled
// handlers do not see it.
using EventCallback = std::function<bool(const EventArgs&)>;

}  // namespace kit::ui
