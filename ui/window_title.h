// The title a launcher window gives the desktop (taskbar, window switcher,
// dock): the translated product name for the main window and the hover
// popup, the translated caption of its title strip for every other window.
// UI thread.
#pragma once

#include <string>

namespace kit::ui {
class Window;
}  // namespace kit::ui

namespace zrn::ui {

// The caption of the window's title strip ("wnd_title", a message box's
// "title") as shown; the product name when it has none or it is empty.
[[nodiscard]] std::string CaptionTitle(const kit::ui::Window& window);
[[nodiscard]] std::string ProductTitle(const kit::ui::Window& window);

}  // namespace zrn::ui
