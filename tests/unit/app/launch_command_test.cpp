/*
 * Checks how ParseLaunchCommand turns an argument list into a LaunchCommand. It covers which mode
 * a list selects, which fields replace and make_version fill, and how set_language sets the
 * language override and the text anti-alias selector. Each table row is one argument list with its
 * expected outcome, and the list is printed on failure.
 */
#include "app/launch_command.h"

#include <gtest/gtest.h>

namespace zrn {
namespace {

using Mode = LaunchCommand::Mode;

// A mode is chosen only when the first word matches exactly, case included, and the list has
// exactly that mode's length: four elements for replace and two for make_version. Anything else,
// set_language included, starts interactively.
TEST(ParseLaunchCommand, ModesByExactCountAndCaseSensitiveWord) {
  struct Case {
    std::vector<std::string> args;
    Mode mode;
  } cases[] = {
      {{}, Mode::kInteractive},
      {{"replace", "a", "b", "c"}, Mode::kReplace},
      {{"replace", "a"}, Mode::kInteractive},  // three elements: starts normally
      {{"replace", "a", "b", "c", "d"}, Mode::kInteractive},
      {{"Replace", "a", "b", "c"}, Mode::kInteractive},
      {{"make_version", "1_2_3"}, Mode::kMakeVersion},
      {{"make_version"}, Mode::kInteractive},
      {{"MAKE_VERSION", "1_2_3"}, Mode::kInteractive},
      {{"set_language", "de"}, Mode::kInteractive},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLaunchCommand(c.args).mode, c.mode) << ::testing::PrintToString(c.args);
}

TEST(ParseLaunchCommand, ReplaceAndMakeVersionCarryTheirElements) {
  // Elements are copied as given, including an empty one.
  LaunchCommand replace = ParseLaunchCommand({"replace", "update/launcher.exe", "./launcher.exe", ""});
  EXPECT_EQ(replace.source, "update/launcher.exe");
  EXPECT_EQ(replace.target, "./launcher.exe");
  EXPECT_EQ(replace.program, "");
  EXPECT_EQ(ParseLaunchCommand({"make_version", ""}).version, "");
}

// An empty code leaves hasLanguageOverride false. A code longer than 31 characters is cut to 31,
// so 40 x's become 31. A third element is read as the anti-alias selector whether or not the code
// was taken.
TEST(ParseLaunchCommand, LanguageOverrideAndAntiAliasSelector) {
  struct Case {
    std::vector<std::string> args;
    bool hasLanguage;
    std::string language;
    bool antiAlias;
  } cases[] = {
      {{"set_language", "de"}, true, "de", true},
      {{"set_language", ""}, false, "", true},             // empty code keeps the configured language
      {{"set_language", "", "x"}, false, "", false},       // only the selector is taken
      {{"set_language", "fr", "taa"}, true, "fr", true},
      {{"set_language", "fr", "text_anti_alias"}, true, "fr", true},
      {{"set_language", "fr", "TAA"}, true, "fr", false},  // case matters
      {{"set_language", "fr", ""}, true, "fr", true},
      {{"set_language", std::string(40, 'x')}, true, std::string(31, 'x'), true},
  };
  for (const Case& c : cases) {
    LaunchCommand command = ParseLaunchCommand(c.args);
    // set_language never leaves interactive mode.
    EXPECT_EQ(command.mode, Mode::kInteractive);
    EXPECT_EQ(command.hasLanguageOverride, c.hasLanguage) << ::testing::PrintToString(c.args);
    EXPECT_EQ(command.languageOverride, c.language) << ::testing::PrintToString(c.args);
    EXPECT_EQ(command.TextAntiAlias(), c.antiAlias) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace zrn
