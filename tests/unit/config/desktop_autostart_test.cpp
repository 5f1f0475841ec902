/*
 * Checks DesktopAutostart against the autostart desktop entry in a temporary home. It also checks
 * that ApplyUserSettings keeps automatic start off when the entry cannot be written.
 */
#include "config/desktop_autostart.h"

#include <gtest/gtest.h>

#include "config/config_paths.h"
#include "config/settings_change.h"
#include "platform/autostart.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

TEST(DesktopAutostart, EnablingTwiceWritesOnceAndDisablingRemoves) {
  test::TempHome home;
  DesktopAutostart autostart("/opt/zerathyn/launcher.exe");
  // Enable returns 1 when it writes the entry and 0 when the entry already starts this program.
  EXPECT_EQ(autostart.Enable(), 1);
  EXPECT_EQ(autostart.Enable(), 0);  // already starts this launcher
  std::string program;
  ASSERT_TRUE(platform::ReadAutostart("ZRNLauncher", &program));
  EXPECT_EQ(program, "/opt/zerathyn/launcher.exe");
  // The same icon and window class as the launcher's desktop entry.
  const std::string entry = home.ReadFile("config/autostart/ZRNLauncher.desktop");
  EXPECT_NE(entry.find("\nIcon=zerathyn-launcher\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nStartupWMClass=zerathyn-launcher\n"), std::string::npos) << entry;
  autostart.Disable();
  EXPECT_FALSE(platform::ReadAutostart("ZRNLauncher"));
}

TEST(DesktopAutostart, UnwritableEntryLeavesTheSettingOff) {
  test::TempHome home;
  // A plain file at the autostart folder's path makes writing the entry fail.
  home.WriteFile("config/autostart", "a file where the folder should be");
  DesktopAutostart autostart("/opt/zerathyn/launcher.exe");
  UserSettings current, proposed;
  proposed.automaticStart = true;
  const SettingsChange change = ApplyUserSettings(proposed, &current, UserSettingsPath(home.path()), autostart);
  EXPECT_FALSE(current.automaticStart);
  // The setting stays off in memory, in the change text and in the stored settings file.
  EXPECT_EQ(change.autoStartText, "0");
  UserSettings stored;
  ASSERT_TRUE(stored.Load(UserSettingsPath(home.path())));
  EXPECT_FALSE(stored.automaticStart);
}

}  // namespace
}  // namespace zrn
