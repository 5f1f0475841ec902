/*
 * Checks the two steps that run after a launcher update, each driven by a JSON string list in the
 * update folder. The browser step moves listed files from the update folder into the launcher
 * folder. The font step puts listed fonts into both the font folder and the launcher folder. Each
 * step returns how many entries it installed. The fixture points the three folders into a
 * temporary home and writes the lists, and InstallFonts and RemoveFonts are checked on their own
 * against a real system font.
 */
#include "selfupdate/post_update_steps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "files/file_io.h"
#include "selfupdate/font_installer.h"
#include "files/json_util.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

class PostUpdateSteps : public ::testing::Test {
 protected:
  // All three folders sit under the temporary home, so every file the steps create or delete can
  // be checked through Exists or ReadFile on a relative path.
  PostUpdateFolders Folders() {
    PostUpdateFolders folders;
    folders.launcher = home_.Join("launcher");
    folders.update = home_.Join("launcher/update");
    folders.fonts = home_.Join("fonts");
    return folders;
  }
  // Writing the .keep file first creates launcher/update so the list has a folder to land in; an
  // ASSERT failing inside this void helper returns from the helper only, not from the calling
  // test.
  void StepList(const char* name, const std::vector<std::string>& entries) {
    home_.WriteFile("launcher/update/.keep", "");
    ASSERT_TRUE(WriteJsonStringList(home_.Join(std::string("launcher/update/") + name), entries));
  }
  // stat follows links and fails for anything absent, so this is true for files, folders and links
  // whose target exists.
  bool Exists(const std::string& relative) {
    struct stat info {};
    return stat(home_.Join(relative).c_str(), &info) == 0;
  }

  test::TempHome home_;
};

TEST_F(PostUpdateSteps, CefFilesMoveIntoPlaceCreatingTheirFolders) {
  home_.WriteFile("launcher/update/cef/locales/de.pak", "de");
  home_.WriteFile("launcher/update/cef/libcef.so", "new");
  home_.WriteFile("launcher/cef/libcef.so", "old");
  // Backslash separators are accepted and the entry with no source file is skipped, which is why
  // three entries give a count of 2.
  StepList(kCefUpdateList, {"cef/locales/de.pak", "cef\\libcef.so", "cef/missing.pak"});
  EXPECT_EQ(ApplyCefUpdate(Folders()), 2);
  EXPECT_EQ(home_.ReadFile("launcher/cef/locales/de.pak"), "de");
  EXPECT_EQ(home_.ReadFile("launcher/cef/libcef.so"), "new");
  EXPECT_FALSE(Exists("launcher/update/cef/libcef.so")) << "a moved source is deleted";
  EXPECT_FALSE(Exists("launcher/update/cef_update.txt")) << "the list goes after one pass";
}

TEST_F(PostUpdateSteps, UnsafeEntriesWriteNothingOutsideTheLauncherFolder) {
  home_.WriteFile("launcher/update/cef/x", "x");
  home_.WriteFile("outside.pak", "precious");
  // Each entry climbs out of the folder, is absolute, holds a dot segment or lies outside cef/,
  // and every one is refused: the count is 0 even for cef/./x, whose source exists.
  StepList(kCefUpdateList, {"cef/../../outside.pak", "/tmp/cef", "cef/./x", "other/x", "cef/../cef/x"});
  EXPECT_EQ(ApplyCefUpdate(Folders()), 0);
  EXPECT_EQ(home_.ReadFile("outside.pak"), "precious");
  StepList(kFontUpdateList, {"../evil.ttf", "fonts/../../evil.ttf"});
  EXPECT_EQ(ApplyFontUpdate(Folders()), 0);
  EXPECT_FALSE(Exists("evil.ttf"));
}

TEST_F(PostUpdateSteps, CefEntryThroughALinkedFolderIsRefused) {
  home_.WriteFile("elsewhere/.keep", "");
  home_.WriteFile("launcher/update/cef/a.pak", "a");
  home_.WriteFile("launcher/.keep", "");
  // launcher/cef is a link to a folder outside the launcher folder, so moving a.pak into it would
  // write outside.
  ASSERT_EQ(symlink(home_.Join("elsewhere").c_str(), home_.Join("launcher/cef").c_str()), 0);
  StepList(kCefUpdateList, {"cef/a.pak"});
  EXPECT_EQ(ApplyCefUpdate(Folders()), 0);
  EXPECT_FALSE(Exists("elsewhere/a.pak"));
}

TEST_F(PostUpdateSteps, FontsGoToTheFontFolderAndAFailureKeepsTheList) {
  home_.WriteFile("launcher/update/new.ttf", "font");
  // Only new.ttf installs; notes.txt has no file in the update folder and is not a font name
  // either, so two entries count 1.
  StepList(kFontUpdateList, {"new.ttf", "notes.txt"});
  EXPECT_EQ(ApplyFontUpdate(Folders()), 1);
  EXPECT_EQ(home_.ReadFile("fonts/new.ttf"), "font");
  EXPECT_EQ(home_.ReadFile("launcher/new.ttf"), "font");
  EXPECT_FALSE(Exists("launcher/update/font_update.txt"));

  // A list whose only entry fails installs nothing, and unlike the first pass the list file stays
  // on disk.
  StepList(kFontUpdateList, {"gone.ttf"});
  EXPECT_EQ(ApplyFontUpdate(Folders()), 0);
  EXPECT_TRUE(Exists("launcher/update/font_update.txt")) << "kept for the next attempt";
}

TEST_F(PostUpdateSteps, MissingListsDoNothing) {
  EXPECT_EQ(ApplyCefUpdate(Folders()), 0);
  EXPECT_EQ(ApplyFontUpdate(Folders()), 0);
}

TEST(InstallFonts, WritesMissingFontsButNeverOverwritesAnExistingOne) {
  test::TempHome home;
  std::string font;
  // Registration needs real font bytes, so the test borrows a TrueType file from the system font
  // folder and stops at once if it cannot be read.
  ASSERT_TRUE(ReadWholeFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &font));
  home.WriteFile("fonts/B.ttf", "already installed");
  std::vector<CarriedFont> fonts = {{"A.ttf", font}, {"B.ttf", font}};
  // B.ttf is not a font, so registering it fails after A.ttf went in.
  EXPECT_FALSE(InstallFonts(fonts, home.Join("fonts")));
  // A.ttf was written before the failure, and the B.ttf already in the folder kept its bytes.
  EXPECT_EQ(home.ReadFile("fonts/A.ttf"), font);
  EXPECT_EQ(home.ReadFile("fonts/B.ttf"), "already installed");
  // Once B.ttf holds real font bytes, the same call for both fonts succeeds.
  home.WriteFile("fonts/B.ttf", font);
  EXPECT_TRUE(InstallFonts(fonts, home.Join("fonts")));
  // A failing stat afterwards confirms that RemoveFonts deleted A.ttf from the folder.
  RemoveFonts(fonts, home.Join("fonts"));
  struct stat info {};
  EXPECT_NE(stat(home.Join("fonts/A.ttf").c_str(), &info), 0);
}

}  // namespace
}  // namespace zrn
