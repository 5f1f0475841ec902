// The system folder picker for the launcher's windows: shown by the host
// without blocking the UI loop; the answer, (1, path) or (0, ""), arrives
// later on the UI thread. UI thread.
#pragma once

#include <functional>
#include <string>

namespace kit::ui {
class Window;
}  // namespace kit::ui

namespace zrn::ui {

class FolderDialog {
 public:
  using Done = std::function<void(int result, const std::string& path)>;

  FolderDialog(kit::ui::Window& owner, std::string title) : owner_(owner), title_(std::move(title)) {}

  // Shows the picker; `done` is bound weakly to the owner window (dropped
  // when it has closed by then).
  void Show(Done done);

 private:
  kit::ui::Window& owner_;
  std::string title_;
};

}  // namespace zrn::ui
