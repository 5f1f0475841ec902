// launcher.exe's windows on the X display as a player sees them, for GTK
// end-to-end tests: windows found by role, buttons clicked (xdotool) until
// the window they open shows or the window they are on closes, screenshots
// kept in the build folder. Test thread only.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/session_bus.h"
#include "tools/xscreen/x_screen.h"

namespace zrn::test {

// Roles of the launcher's windows (the forms' class names; their titles are
// translated) and centres of buttons in the skin's layouts.
namespace launcher_skin {
inline constexpr char kMainWindowRole[] = "Launcher";
inline constexpr char kSetupPathRole[] = "SetupPathForm";
inline constexpr char kPreDownloadRole[] = "PreDlcForm";
inline constexpr char kSettingsRole[] = "SettingForm";
// btn_game in main/skin.xml (pos 1040,652,1300,728); btn_set_path, the last
// 30 px of the second row of main/tab_asset_setup.xml inside tab_assets (pos
// 410,650,1010,734, padding 20,10,20,8); btn_ok in setup/skin.xml (180 x 40,
// centred in the 68 px bottom row above its 22 px padding of the 560 x 300
// window).
inline constexpr int kGameButtonX = 1170, kGameButtonY = 690;
inline constexpr int kSetPathButtonX = 975, kSetPathButtonY = 699;
inline constexpr int kInstallButtonX = 280, kInstallButtonY = 252;
// The pre-download button fills tab_predlc (pos 1040,598,1300,638 of
// main/skin.xml); btn_confirm of predlc/skin.xml in its 520 x 300 window;
// btn_settings in the caption of main/skin.xml; in setting/skin.xml
// (844 x 540) the start-with-the-session check box and the "minimise to the
// tray" option of the general page, and btn_confirm.
inline constexpr int kPreDownloadButtonX = 1170, kPreDownloadButtonY = 618;
inline constexpr int kPreDownloadConfirmX = 418, kPreDownloadConfirmY = 264;
inline constexpr int kSettingsButtonX = 1240, kSettingsButtonY = 15;
inline constexpr int kAutostartBoxX = 286, kAutostartBoxY = 222;
inline constexpr int kCloseToTrayX = 286, kCloseToTrayY = 294;
inline constexpr int kSettingsConfirmX = 742, kSettingsConfirmY = 503;
}  // namespace launcher_skin

class LauncherScreen {
 public:
  [[nodiscard]] const tools::XScreen& screen() const { return screen_; }

  // The one visible window of role `role`, 0 when there is none (yet).
  [[nodiscard]] uint64_t VisibleWindow(const std::string& role) const;
  // The painted main window (the skin's art shows many colours, an unpainted
  // window one); 0 (with a test failure) when none shows.
  [[nodiscard]] uint64_t WaitForMainWindow() const;
  // Clicks (x, y) of the window of role `role` every 2 s until a window
  // of role `next` shows (a button may stay disabled for a while).
  [[nodiscard]] bool ClickUntilShown(const std::string& role, int x, int y, const std::string& next,
                                     uint64_t* shown) const;
  // Clicks (x, y) of the window of role `role` until that window has gone.
  [[nodiscard]] bool ClickUntilClosed(const std::string& role, int x, int y) const;
  // A screenshot of the window's screen area in the build folder; its path.
  std::string KeepScreenshot(uint64_t window, const std::string& name) const;

 private:
  tools::XScreen screen_;
};

}  // namespace zrn::test
