// Disk space, executable path and the user's font folder.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/disk_space.h"
#include "platform/executable_path.h"
#include "platform/fonts.h"
#include "tests/support/temp_folder.h"

namespace zrn::platform {
namespace {

TEST(DiskSpace, NotYetExistingSubFolderReportsItsFileSystem) {
  test::TempFolder folder;
  DiskSpaceInfo existing;
  DiskSpaceInfo future;
  ASSERT_TRUE(DiskSpace(folder.path(), &existing));
  // A path below a folder that does not exist yet is expected to report the file system of the
  // folder above it, so both totals match.
  ASSERT_TRUE(DiskSpace(folder.Join("Zerathyn Game/not/yet/there"), &future));
  EXPECT_GT(existing.total_bytes, 0u);
  EXPECT_EQ(future.total_bytes, existing.total_bytes);
  EXPECT_LE(future.free_bytes, future.total_bytes);
}

TEST(DiskSpace, PathThroughAFileAndRelativePaths) {
  test::TempFolder folder;
  folder.WriteFile("file", "x");
  DiskSpaceInfo info;
  // A path running through a regular file still succeeds, as does a relative path that does not
  // exist. Only the empty path fails.
  EXPECT_TRUE(DiskSpace(folder.Join("file/below"), &info));
  EXPECT_TRUE(DiskSpace("relative/missing", &info));
  EXPECT_FALSE(DiskSpace("", &info));
}

TEST(ExecutablePath, NamesThisTestBinary) {
  std::string path;
  std::string folder;
  ASSERT_TRUE(ExecutablePath(&path));
  ASSERT_TRUE(ExecutableFolder(&folder));
  // The folder is the path minus its last component, with no trailing slash.
  EXPECT_EQ(std::filesystem::path(path).filename(), "test_unit_platform");
  EXPECT_EQ(folder + "/test_unit_platform", path);
  // equivalent compares file identity, so the result must be the very file that /proc/self/exe
  // points to.
  EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

TEST(Fonts, UserFontFolderFollowsXdgDataHome) {
  test::TempHome home;
  // TempHome points XDG_DATA_HOME at data below the home. When it is unset or relative, the folder
  // falls back to .local/share/fonts under the home.
  EXPECT_EQ(UserFontFolder(), home.Join("data/fonts"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(UserFontFolder(), home.path() + "/.local/share/fonts");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(UserFontFolder(), home.path() + "/.local/share/fonts");
}

// Any font file fontconfig knows on this machine.
std::string SomeSystemFontFile() {
  // Lists every font fontconfig knows, asking only for the file property, and keeps the first file
  // found. The font set, object set and pattern are each destroyed afterwards, and an empty string
  // means fontconfig returned no file.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::string file;
  for (int i = 0; fonts != nullptr && i < fonts->nfont && file.empty(); ++i) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &value) == FcResultMatch) {
      file = reinterpret_cast<const char*>(value);
    }
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return file;
}

bool IsApplicationFont(const std::string& path) {
  // Looks only in fontconfig's application set, the set that fonts added at run time join, and
  // compares file names exactly.
  FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetApplication);
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &value) == FcResultMatch &&
        path == reinterpret_cast<const char*>(value)) {
      return true;
    }
  }
  return false;
}

TEST(Fonts, RegisterProcessFontMakesACopyUsable) {
  std::string system_font = SomeSystemFontFile();
  ASSERT_FALSE(system_font.empty()) << "fontconfig knows no font (fonts-dejavu-core comes with fontconfig)";
  test::TempFolder folder;
  std::string copy = folder.Join("zerathyn-test.ttf");
  // A copy under a fresh path cannot already be an application font, so the before-and-after check
  // shows the registration itself.
  std::filesystem::copy_file(system_font, copy);
  EXPECT_FALSE(IsApplicationFont(copy));
  EXPECT_TRUE(RegisterProcessFont(copy));
  EXPECT_TRUE(IsApplicationFont(copy));
}

TEST(Fonts, RegisterProcessFontRefusesNonFonts) {
  test::TempFolder folder;
  folder.WriteFile("not-a-font.ttf", "plain text");
  // Plain text with a font extension is refused, and so is a file that does not exist.
  EXPECT_FALSE(RegisterProcessFont(folder.Join("not-a-font.ttf")));
  EXPECT_FALSE(RegisterProcessFont(folder.Join("missing.ttf")));
}

}  // namespace
}  // namespace zrn::platform
