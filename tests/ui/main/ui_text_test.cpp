// Size, clock and format texts of the panels and dialogs.
#include <gtest/gtest.h>

#include "ui/setup_path_form.h"
#include "ui/ui_text.h"

namespace zrn::ui::test {
namespace {

// The smallest unit shown is KB, so 0 and 1023 both print in KB; 1048575 still shows as 1024.00KB,
// and 1048576 is the first value to read 1.00M. Numbers are padded to five characters, as " 1.00"
// against "16.00".
TEST(UiText, SizeTextPicksTheUnitAtTheBinaryBoundaries) {
  const struct {
    double bytes;
    const char* text;
  } cases[] = {
      {0, " 0.00KB"},
      {1023, " 1.00KB"},
      {1048575, "1024.00KB"},
      {1048576, " 1.00M"},
      {1073741823, " 1.00G"},  // single precision rounds it up to 2^30
      {1073741824, " 1.00G"},
      {8589934592.0 * 2, "16.00G"},
      {1099511627775.0, " 1.00T"},  // rounded up to 2^40 as well
      {1099511627776.0 * 3.5, " 3.50T"},
      {9007199254740991.0, "8192.00T"},
  };
  // Streaming the byte count names the failing case.
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

TEST(UiText, ClockTextDoesNotCapHours) {
  EXPECT_EQ(ClockText(0), "00:00:00");
  EXPECT_EQ(ClockText(3725), "01:02:05");
  // 360000 s is exactly 100 h, so the hours field grows past two digits.
  EXPECT_EQ(ClockText(360000), "100:00:00");
  // 2^32 s is 1193046 h with 1696 s left over, which is 28 min 16 s.
  EXPECT_EQ(ClockText(int64_t{1} << 32), "1193046:28:16");  // 30 GiB at a few bytes a second
}

// %s, %ls and %d each take the next value in order, %% becomes one %, a placeholder without a
// value vanishes, and a lone % stays.
TEST(UiText, FillTextPutsValuesInOrderAndKeepsPercentSigns) {
  EXPECT_EQ(FillText("Downloading game resources: %ls", {"42.00% (1/2)"}),
            "Downloading game resources: 42.00% (1/2)");
  EXPECT_EQ(FillText("%s of %d, 100%%", {"a", "7"}), "a of 7, 100%");
  EXPECT_EQ(FillText("missing: %ls|", {}), "missing: |");
  EXPECT_EQ(FillText("%", {}), "%");
  // Cut by characters, never inside one.
  EXPECT_EQ(FillText("日本語テキスト", {}, 3), "日本語");
}

TEST(SetupPath, InstallFolderGoesIntoTheGameFolderOfThePick) {
  // Joining adds exactly one slash, whether or not the picked folder ends in one.
  EXPECT_EQ(SetupPathForm::ComposeInstallFolder("/"), "/Zerathyn Game");
  EXPECT_EQ(SetupPathForm::ComposeInstallFolder("/home/p/Games"), "/home/p/Games/Zerathyn Game");
  EXPECT_EQ(SetupPathForm::ComposeInstallFolder("/home/p/Games/"), "/home/p/Games/Zerathyn Game");
}

TEST(SetupPath, FreeSpaceIsRedOnlyBelowEightGibibytes) {
  // 8589934592 is 2^33, exactly 8 GiB; that value is not red, and one byte less is.
  EXPECT_STREQ(SetupPathForm::FreeSpaceColor(8589934592ULL), "graya2");
  EXPECT_STREQ(SetupPathForm::FreeSpaceColor(8589934591ULL), "red");
  EXPECT_STREQ(SetupPathForm::FreeSpaceColor(0), "red");
}

}  // namespace
}  // namespace zrn::ui::test
