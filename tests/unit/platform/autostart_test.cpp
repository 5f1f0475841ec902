/*
 * Tests the autostart desktop-entry code. A program path is quoted into an Exec value and split
 * back, and only the main group of an entry file is read. Under a temporary home it runs the set,
 * read and remove cycle. SetAutostart returns 1 when it writes, 0 when the existing entry already
 * matches, and -1 when it refuses or fails. A hidden entry, or one with extra arguments, does not
 * count as set to the program.
 */
#include "platform/autostart.h"

#include <gtest/gtest.h>

#include "platform/desktop_entry.h"
#include "tests/support/temp_folder.h"

namespace zrn::platform {
namespace {

// Each row pairs a program path with the exact text its Exec key must hold in the file.
struct ExecCase {
  const char* name;
  const char* program;
  const char* exec;  // the value as written in the file
};

class DesktopExec : public ::testing::TestWithParam<ExecCase> {};

// The quoted text goes back through the file reader and the Exec splitter, which must return the
// program as the single argument.
TEST_P(DesktopExec, QuotesAndSplitsBack) {
  auto quoted = QuoteExecProgram(GetParam().program);
  ASSERT_TRUE(quoted);
  EXPECT_EQ(*quoted, GetParam().exec);
  // The file reader undoes the string escapes before splitting.
  auto keys = ReadDesktopEntryGroup(std::string("[Desktop Entry]\nExec=") + *quoted + "\n");
  auto args = SplitExecValue(keys["Exec"]);
  ASSERT_TRUE(args);
  EXPECT_EQ(*args, std::vector<std::string>{GetParam().program});
}

// In the expected raw strings, each quote, dollar, backtick and backslash first gets a backslash
// inside the quotes. Every backslash is then doubled again for the file's string escaping, so one
// quote becomes \\" in the file, and % becomes %%.
INSTANTIATE_TEST_SUITE_P(
    Table, DesktopExec,
    ::testing::Values(ExecCase{"plain", "/opt/z/launcher.exe", R"("/opt/z/launcher.exe")"},
                      ExecCase{"space", "/home/a b/launcher.exe", R"("/home/a b/launcher.exe")"},
                      ExecCase{"quote", "/x/\"q\"/l", R"("/x/\\"q\\"/l")"},
                      ExecCase{"dollar_backtick", "/x/$HOME/`id`", R"("/x/\\$HOME/\\`id\\`")"},
                      ExecCase{"backslash", "/x/a\\b", R"("/x/a\\\\b")"},
                      ExecCase{"percent", "/x/100%f", R"("/x/100%%f")"}),
    [](const auto& info) { return std::string(info.param.name); });

// A newline in the path cannot be quoted. An unclosed quote and a quote followed directly by text
// are refused. An unquoted value splits on spaces and keeps field codes like %U unchanged.
TEST(DesktopExec, RefusesControlCharactersAndBrokenQuotes) {
  EXPECT_FALSE(QuoteExecProgram("/x/a\nb"));
  EXPECT_FALSE(SplitExecValue("\"/x/open"));
  EXPECT_FALSE(SplitExecValue("\"/x\"y"));
  auto plain = SplitExecValue("/usr/bin/prog --flag %U");
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, (std::vector<std::string>{"/usr/bin/prog", "--flag", "%U"}));
}

// Comments and keys in other groups are ignored, spaces around = are trimmed, and \s decodes to a
// space.
TEST(DesktopEntryGroup, ReadsOnlyTheMainGroup) {
  auto keys = ReadDesktopEntryGroup(
      "# comment\n[Desktop Action x]\nExec=/bad\n[Desktop Entry]\nName = Z\\sL\nExec=/good\n[Other]\nHidden=true\n");
  EXPECT_EQ(keys["Exec"], "/good");
  EXPECT_EQ(keys["Name"], "Z L");
  EXPECT_EQ(keys.count("Hidden"), 0u);
}

// The expected path shows the config folder lying under the temporary home. The second identical
// Set returns 0, and removing an entry that is already gone still returns true.
TEST(Autostart, SetReadCompareRemoveInATemporaryHome) {
  test::TempHome home;
  const std::string program = "/opt/Zerathyn Launcher/launcher.exe";
  EXPECT_EQ(AutostartFilePath("ZRNLauncher"), home.Join("config/autostart/ZRNLauncher.desktop"));
  EXPECT_FALSE(ReadAutostart("ZRNLauncher"));
  EXPECT_EQ(SetAutostart("ZRNLauncher", program), 1);
  EXPECT_EQ(SetAutostart("ZRNLauncher", program), 0);
  std::string read;
  ASSERT_TRUE(ReadAutostart("ZRNLauncher", &read));
  EXPECT_EQ(read, program);
  EXPECT_EQ(SetAutostart("ZRNLauncher", "/other/launcher.exe"), 1);
  ASSERT_TRUE(ReadAutostart("ZRNLauncher", &read));
  EXPECT_EQ(read, "/other/launcher.exe");
  EXPECT_TRUE(RemoveAutostart("ZRNLauncher"));
  EXPECT_FALSE(ReadAutostart("ZRNLauncher"));
  EXPECT_TRUE(RemoveAutostart("ZRNLauncher"));
}

// Because Hidden=true reads as unset, Set with the same program still writes (1), and afterwards
// the entry reads as set.
TEST(Autostart, DisabledEntryCountsAsUnsetAndIsRewritten) {
  test::TempHome home;
  home.WriteFile("config/autostart/ZRNLauncher.desktop",
                 "[Desktop Entry]\nType=Application\nExec=\"/l\"\nHidden=true\n");
  EXPECT_FALSE(ReadAutostart("ZRNLauncher"));
  EXPECT_EQ(SetAutostart("ZRNLauncher", "/l"), 1);
  EXPECT_TRUE(ReadAutostart("ZRNLauncher"));
}

// An argument after the program makes Exec differ from the bare program, so Set rewrites the
// entry.
TEST(Autostart, EntryWithExtraArgumentsIsNotEqual) {
  test::TempHome home;
  home.WriteFile("config/autostart/ZRNLauncher.desktop", "[Desktop Entry]\nExec=/l --minimised\n");
  EXPECT_EQ(SetAutostart("ZRNLauncher", "/l"), 1);
}

// The entry shows the launcher's name and icon and claims its windows, like
// the launcher's own desktop entry; an older entry without them is rewritten.
TEST(Autostart, EntryCarriesNameIconAndWindowClass) {
  test::TempHome home;
  // The first field becomes Name; the other two become Icon and StartupWMClass.
  const AutostartLook look{"Zerathyn Launcher", "zerathyn-launcher", "zerathyn-launcher"};
  home.WriteFile("config/autostart/ZRNLauncher.desktop", "[Desktop Entry]\nType=Application\nExec=\"/l\"\n");
  // The existing entry lacks those keys, so the first call writes; the second finds everything
  // matching and returns 0.
  EXPECT_EQ(SetAutostart("ZRNLauncher", "/l", look), 1);
  EXPECT_EQ(SetAutostart("ZRNLauncher", "/l", look), 0);
  const auto keys = ReadDesktopEntryGroup(home.ReadFile("config/autostart/ZRNLauncher.desktop"));
  EXPECT_EQ(keys.at("Name"), "Zerathyn Launcher");
  EXPECT_EQ(keys.at("Icon"), "zerathyn-launcher");
  EXPECT_EQ(keys.at("StartupWMClass"), "zerathyn-launcher");
  EXPECT_EQ(keys.at("Exec"), "\"/l\"");
}

// Empty or dot-dot names, names with a slash, relative programs and programs with a newline all
// give -1, and no entry is left to read.
TEST(Autostart, RefusesBadNamesAndPrograms) {
  test::TempHome home;
  for (const char* name : {"", "..", "a/b", "../x"}) EXPECT_EQ(SetAutostart(name, "/l"), -1) << name;
  EXPECT_EQ(SetAutostart("ZRNLauncher", "relative/launcher.exe"), -1);
  EXPECT_EQ(SetAutostart("ZRNLauncher", "/a\nb"), -1);
  EXPECT_FALSE(ReadAutostart("ZRNLauncher"));
}

// A plain file in place of the autostart folder makes the write fail with -1.
TEST(Autostart, UnwritableFolderFails) {
  test::TempHome home;
  home.WriteFile("config/autostart", "a file where the folder should be");
  EXPECT_EQ(SetAutostart("ZRNLauncher", "/l"), -1);
}

}  // namespace
}  // namespace zrn::platform
