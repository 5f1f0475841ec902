/*
 * Tests ApplyUserSettings, which compares a proposed UserSettings with the current one, updates
 * the current settings in place, saves them to the user settings file and returns a SettingsChange
 * that reports what changed. A fixture passes each call a temporary folder and a counting fake for
 * the autostart entry. Tests can then check the report fields, the saved file and the Enable and
 * Disable calls. The cases cover an unchanged copy, the close option, the download-while-playing
 * mode, the language, both speed caps, and switching autostart on and off.
 */
#include "config/settings_change.h"

#include <gtest/gtest.h>

#include "config/config_paths.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

// Counts calls and returns enableResult from Enable, so each test picks the result the code under
// test has to react to.
class FakeAutostart : public AutostartSwitch {
 public:
  // The autostart test shows that 1 and 0 both keep the option on, while a negative value turns it
  // off.
  int enableResult = 1;
  int enables = 0;
  int disables = 0;
  int Enable() override {
    ++enables;
    return enableResult;
  }
  void Disable() override { ++disables; }
};

class SettingsChangeTest : public ::testing::Test {
 protected:
  // current_ is the object the code under test updates, so later checks read the applied result
  // from it.
  SettingsChange Apply(const UserSettings& proposed) {
    return ApplyUserSettings(proposed, &current_, UserSettingsPath(folder_.path()), autostart_);
  }
  // Reads EnvConfig.json straight from the folder root; any content at all counts as a save.
  bool Saved() const { return !folder_.ReadFile("EnvConfig.json").empty(); }
  // Loads the file into a fresh object and records a failed load as a test failure, so the checks
  // see what was written to disk rather than the in-memory copy.
  UserSettings Stored() const {
    UserSettings stored;
    EXPECT_TRUE(stored.Load(UserSettingsPath(folder_.path())));
    return stored;
  }

  test::TempFolder folder_;
  FakeAutostart autostart_;
  UserSettings current_;
};

TEST_F(SettingsChangeTest, UnchangedCopyChangesWritesAndSendsNothing) {
  // Passing the current settings back must do nothing: no report, no file and no autostart call.
  const SettingsChange change = Apply(current_);
  EXPECT_FALSE(change.changed);
  EXPECT_FALSE(Saved());
  EXPECT_EQ(autostart_.enables + autostart_.disables, 0);
}

TEST_F(SettingsChangeTest, CloseOptionAloneGivesOnlyTheCloseText) {
  UserSettings proposed = current_;
  proposed.closeToHide = true;
  SettingsChange change = Apply(proposed);
  EXPECT_TRUE(change.changed);
  EXPECT_EQ(change.closeText, "1");
  EXPECT_EQ(change.autoStartText, "");
  EXPECT_FALSE(change.languageChanged || change.downloadCapChanged || change.predlcCapChanged);
  EXPECT_TRUE(Stored().closeToHide);
  // current_ already holds true from the first Apply, so this is a real change back; turning the
  // option off gives "2" and turning it on gave "1".
  proposed.closeToHide = false;
  EXPECT_EQ(Apply(proposed).closeText, "2");
}

TEST_F(SettingsChangeTest, DownloadWhilePlayingIsSavedWithoutOtherReports) {
  UserSettings proposed = current_;
  proposed.downloadWhilePlaying = PlayingMode::kPause;
  const SettingsChange change = Apply(proposed);
  EXPECT_TRUE(change.changed);
  EXPECT_FALSE(change.languageChanged || change.downloadCapChanged || change.predlcCapChanged);
  EXPECT_EQ(change.closeText, "");
  // current_ is updated even though no report flag covers this field; only changed marks it.
  EXPECT_EQ(current_.downloadWhilePlaying, PlayingMode::kPause);
  EXPECT_EQ(Stored().downloadWhilePlaying, PlayingMode::kPause);
}

TEST_F(SettingsChangeTest, LanguageChangeDerivesTheCode) {
  UserSettings proposed = current_;
  // Index 10 must map to the "tr" code, which Apply stores in current_ next to the index.
  proposed.languageType = 10;
  const SettingsChange change = Apply(proposed);
  EXPECT_TRUE(change.languageChanged);
  EXPECT_EQ(current_.languageCode, "tr");
  EXPECT_EQ(Stored().languageType, 10);
}

TEST_F(SettingsChangeTest, SpeedCapsAreReportedPerMode) {
  const struct {
    bool limit;
    int speed;
    bool predlcLimit;
    int predlcSpeed;
    bool downloadCap;
    bool predlcCap;
    int installSpeed;
    int preInstallSpeed;
  } cases[] = {
      {true, 4096, false, 4096, true, false, 4096, 0},
      {false, 200, false, 4096, true, false, 0, 0},
      {false, 4096, true, 300, false, true, 0, 300},
      {true, 1000, true, 2000, true, true, 1000, 2000},
  };
  // Each row starts from the defaults (both speeds 4096, both limits off). Row two changes only
  // the speed, to 200, with the limit off: downloadCapChanged is still reported, but installSpeed
  // is 0, while row one turns the limit on at 4096 and gets 4096.
  for (const auto& c : cases) {
    // Reset so each row is compared against the defaults and not against the values the previous
    // row applied.
    current_ = UserSettings{};
    UserSettings proposed;
    proposed.downloadLimit = c.limit;
    proposed.downloadSpeed = c.speed;
    proposed.predlcLimit = c.predlcLimit;
    proposed.predlcSpeed = c.predlcSpeed;
    const SettingsChange change = Apply(proposed);
    EXPECT_EQ(change.downloadCapChanged, c.downloadCap);
    EXPECT_EQ(change.predlcCapChanged, c.predlcCap);
    EXPECT_EQ(change.installSpeed, c.installSpeed);
    EXPECT_EQ(change.preInstallSpeed, c.preInstallSpeed);
    EXPECT_EQ(current_, proposed);
  }
}

TEST_F(SettingsChangeTest, AutostartFollowsTheEntryResult) {
  const struct {
    int enableResult;
    bool stays;
    const char* text;
  } cases[] = {{1, true, "1"}, {0, true, "1"}, {-1, false, "0"}};
  // Enable results of 1 and 0 both keep automaticStart on and report "1". A result of -1 leaves it
  // off both in memory and on disk, and reports "0".
  for (const auto& c : cases) {
    current_ = UserSettings{};
    autostart_.enableResult = c.enableResult;
    UserSettings proposed;
    proposed.automaticStart = true;
    const SettingsChange change = Apply(proposed);
    EXPECT_TRUE(change.changed);
    EXPECT_EQ(current_.automaticStart, c.stays) << c.enableResult;
    EXPECT_EQ(change.autoStartText, c.text);
    EXPECT_EQ(Stored().automaticStart, c.stays) << c.enableResult;
  }
}

TEST_F(SettingsChangeTest, TurningAutostartOffRemovesTheEntry) {
  // Set directly, so the fake was never enabled, yet Apply must still call Disable exactly once.
  current_.automaticStart = true;
  UserSettings proposed = current_;
  proposed.automaticStart = false;
  const SettingsChange change = Apply(proposed);
  EXPECT_EQ(autostart_.disables, 1);
  EXPECT_EQ(change.autoStartText, "0");
  EXPECT_FALSE(Stored().automaticStart);
}

}  // namespace
}  // namespace zrn
