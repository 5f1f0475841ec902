/*
 * Tests path helpers in two groups: string-only ones for separators and splitting, driven by
 * tables of inputs and expected outputs, and ones that create, list and delete folders on disk.
 * The disk tests run in the InFolder fixture. It makes a fresh temporary folder the working
 * directory, so relative paths land there, and afterwards restores the previous directory.
 */
#include "files/path_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

using test::TempFolder;

// Backslashes become slashes. With trailing unset, trailing separators are dropped, so "/" gives
// "". With it set, a slash is added where none ends the path ("a\\b" gives "a/b/", "" gives "/"),
// and "a/b//" comes back unchanged.
TEST(NormalizePath, TurnsBackslashesAndHandlesTrailingSeparators) {
  struct Case {
    const char* in;
    bool trailing;
    const char* out;
  } cases[] = {
      {"a/b//", false, "a/b"},     {"a/b//", true, "a/b//"},  {"a\\b\\\\", false, "a/b"},
      {"a\\b", true, "a/b/"},      {"", true, "/"},           {"", false, ""},
      {"update", true, "update/"}, {"/", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizePath(c.in, c.trailing), c.out) << c.in << " " << c.trailing;
}

// Only a separator after the first character splits. No separator, or only a leading one, gives
// false, and "a/b/" gives folder "a/b" with an empty name.
TEST(SplitPath, SplitsAtTheLastSeparatorOfEitherKind) {
  struct Case {
    const char* in;
    bool ok;
    const char* folder;
    const char* name;
  } cases[] = {
      {"name.txt", false, "", ""},           {"dir\\name.txt", true, "dir", "name.txt"},
      {"\\name.txt", false, "", ""},         {"/name.txt", false, "", ""},
      {"a/b\\c.txt", true, "a/b", "c.txt"},  {"a/b/", true, "a/b", ""},
  };
  for (const Case& c : cases) {
    std::string folder, name;
    EXPECT_EQ(SplitPath(c.in, &folder, &name), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(folder, c.folder) << c.in;
      EXPECT_EQ(name, c.name) << c.in;
    }
  }
}

TEST(SplitText, KeepsInnerEmptyPiecesButNoTrailingOne) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"1_2_3", {"1", "2", "3"}}, {"1_2_", {"1", "2"}}, {"1__2", {"1", "", "2"}},
      {"_1", {"", "1"}},          {"", {}},             {"abc", {"abc"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitText(c.text, '_'), c.pieces) << c.text;
  // A zero separator gives no pieces even for non-empty text.
  EXPECT_TRUE(SplitText("a_b", '\0').empty());
}

class InFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  }
  // Runs before folder_ is destroyed, so the working directory leaves the temporary folder before
  // it is removed.
  void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }
  TempFolder folder_;
  char previous_[4096];
};

TEST_F(InFolder, CreateFoldersMakesEveryParentOfARelativePath) {
  // A leading "./" and either kind of separator are accepted, and each missing parent is made; an
  // empty path fails.
  EXPECT_TRUE(CreateFolders("./update/predownload/x"));
  EXPECT_TRUE(IsDirectory("update"));
  EXPECT_TRUE(IsDirectory("update/predownload/x"));
  EXPECT_TRUE(CreateFolders("update\\predownload\\y"));
  EXPECT_TRUE(IsDirectory("update/predownload/y"));
  EXPECT_FALSE(CreateFolders(""));
}

TEST_F(InFolder, CreateFoldersOfAnAbsolutePath) {
  std::string target = folder_.Join("a/b/c");
  EXPECT_TRUE(CreateFolders(target));
  EXPECT_TRUE(IsDirectory(target));
}

TEST_F(InFolder, ListFilesRecursiveSkipsExcludedFoldersAtEveryDepth) {
  folder_.WriteFile("game/b.txt", "b");
  folder_.WriteFile("game/a/x.bin", "x");
  folder_.WriteFile("game/a/skip/y.bin", "y");
  folder_.WriteFile("game/skip/z.bin", "z");
  std::vector<std::string> files;
  // The excluded name is skipped both directly under game and inside game/a. The return value
  // counts the files found, and a missing folder gives -1.
  EXPECT_EQ(ListFilesRecursive("game", {"skip"}, &files), 2);
  EXPECT_EQ(files, std::vector<std::string>({"game/a/x.bin", "game/b.txt"}));
  EXPECT_EQ(ListFilesRecursive("missing", {}, &files), -1);
  EXPECT_EQ(ListFilesRecursive("game/", {}, &files), 4);
}

TEST_F(InFolder, ListSubfoldersNamesOnlyFolders) {
  folder_.WriteFile("pre/1_0_1/a", "a");
  folder_.WriteFile("pre/1_0_2/b", "b");
  folder_.WriteFile("pre/file", "f");
  std::vector<std::string> names;
  EXPECT_EQ(ListSubfolders("pre", &names), 2);
  EXPECT_EQ(names, std::vector<std::string>({"1_0_1", "1_0_2"}));
  EXPECT_EQ(ListSubfolders("nothing", &names), -1);
}

TEST_F(InFolder, DeleteFolderTreeRemovesReadOnlyFilesButNeverFollowsLinks) {
  folder_.WriteFile("keep/precious", "data");
  folder_.WriteFile("tree/sub/file", "x");
  ASSERT_EQ(chmod("tree/sub/file", 0444), 0);
  ASSERT_EQ(symlink(folder_.Join("keep").c_str(), "tree/link"), 0);
  // The link inside tree goes with the tree, but the folder it points to keeps its file.
  EXPECT_TRUE(DeleteFolderTree("tree"));
  EXPECT_FALSE(IsDirectory("tree"));
  EXPECT_EQ(folder_.ReadFile("keep/precious"), "data");
}

}  // namespace
}  // namespace zrn
