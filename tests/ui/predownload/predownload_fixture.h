// The main window with the pre-download panel on the headless host, a real
// context and worker, and a game window (class "UnityWndClass") in this
// process that records what the launcher tells the game.
#pragma once

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/window.h"
#include "platform/window_receiver.h"
#include "tests/ui/main/main_fixture.h"
#include "ui/pre_download_tab_panel.h"
#include "ui/predlc_tab.h"
#include "ui/predlc_tab_download.h"

namespace zrn::ui::test {

// The game as the launcher's messages reach it.
class GameWindow {
 public:
  GameWindow();
  // Waits (60 s at most) for the message; true when it came.
  bool WaitFor(uint32_t message, int64_t wParam, int64_t lParam);
  // The next message of `message` after those already seen; false on time-out.
  bool Next(uint32_t message, std::array<int64_t, 2>* params);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::array<int64_t, 3>> messages_;
  size_t taken_ = 0;
  platform::Window window_;
  std::unique_ptr<platform::WindowReceiver> receiver_;
};

class PreDownloadUiTest : public MainUiTest {
 protected:
  // Context, worker, the main window with the panel, resting chain.
  void Start();
  // The game window and the main window with the panel.
  void OpenWithPanel();
  // The UI loop until `done` or 20 s; false on time-out. The next loop is
  // registered before the finished one goes, as the worker posts meanwhile.
  bool WaitForRest();
  // Makes the worker's current state one of `type` that does nothing.
  void Hold(int32_t type);
  MainComponents::TabPreDlc* Page(int index) const;
  MainComponents::TabPreDlcDownload* DownloadPage() const;
  int Selected() const;
  // The text a page's label shows.
  std::string TextOf(int page, const char* name) const;
  // Clicks a page's control at its centre.
  void ClickIn(int page, const char* name);
  // Asks as the game does and returns the answer's parameters.
  std::array<int64_t, 2> Ask(uint32_t question);

  PreDownloadTabPanel* panel_ = nullptr;
  std::unique_ptr<GameWindow> game_;
};

}  // namespace zrn::ui::test
