/*
 * Tests ConfinedFolder, a handle on one root folder whose operations take relative names and
 * refuse to act outside that root or through symbolic links. The fixture creates an "outside"
 * folder whose files must never change, a "staged" source with one file and an empty "game"
 * target. The link tests replace a folder or a file with a link that points outside, then check
 * that each operation fails or replaces the link, and that nothing outside changed, with no
 * temporary left there.
 */
#include "files/confined_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "files/md5.h"
#include "files/path_util.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

using test::TempFolder;

class ConfinedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteFile("outside/victim.bin", "victim");
    folder_.WriteFile("outside/data/a.bin", "victim");
    folder_.WriteFile("staged/data/a.bin", "new a");
    folder_.WriteFile("game/.keep", "");
  }

  // Replaces whatever is at the path with a link to target, creating parent folders first; both
  // paths are relative to the temporary folder.
  void Link(const std::string& at, const std::string& target) {
    std::filesystem::remove_all(folder_.Join(at));
    ASSERT_TRUE(CreateFolders(folder_.Join(at).substr(0, folder_.Join(at).rfind('/'))));
    ASSERT_EQ(symlink(folder_.Join(target).c_str(), folder_.Join(at).c_str()), 0) << at;
  }

  void ExpectOutsideUntouched(const std::string& label) {
    EXPECT_EQ(folder_.ReadFile("outside/victim.bin"), "victim") << label;
    EXPECT_EQ(folder_.ReadFile("outside/data/a.bin"), "victim") << label;
    // Checks for the target's name plus ".tmp" and this process's id; finding that file beside the
    // outside file would mean a write went through the link.
    EXPECT_FALSE(std::filesystem::exists(folder_.Join("outside/data/a.bin.tmp" + std::to_string(getpid()))));
  }

  TempFolder folder_;
};

TEST_F(ConfinedFolderTest, CopiesAndMovesIntoNewFoldersKeepingModeAndLeavingNoTemporary) {
  const ConfinedFolder staged(folder_.Join("staged")), game(folder_.Join("game"));
  // Mode 0755 on the source must carry over to the copy.
  ASSERT_EQ(chmod(folder_.Join("staged/data/a.bin").c_str(), 0755), 0);
  // Parent folders are created explicitly before the copy, here three levels deep.
  ASSERT_TRUE(game.CreateFoldersFor("deep/er/data/a.bin"));
  ASSERT_TRUE(game.CopyFrom(staged, "data/a.bin", "deep/er/data/a.bin"));
  EXPECT_EQ(folder_.ReadFile("game/deep/er/data/a.bin"), "new a");
  struct stat info {};
  ASSERT_EQ(stat(folder_.Join("game/deep/er/data/a.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  ASSERT_TRUE(game.CreateFoldersFor("data/a.bin"));
  ASSERT_TRUE(game.MoveFrom(staged, "data/a.bin", "data/a.bin"));
  EXPECT_EQ(folder_.ReadFile("game/data/a.bin"), "new a");
  EXPECT_FALSE(std::filesystem::exists(folder_.Join("staged/data/a.bin")));
  EXPECT_TRUE(game.Remove("data/a.bin"));
  // Removing a file that is already gone still reports success.
  EXPECT_TRUE(game.Remove("data/a.bin")) << "gone already";
  // After the move and the removal, game/data must be empty, with no temporary either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Join("game/data")), {}), 0);
  // A name containing ".." is refused both as a copy source and for folder creation.
  EXPECT_FALSE(game.CopyFrom(staged, "../outside/victim.bin", "x.bin"));
  EXPECT_FALSE(game.CreateFoldersFor("../outside/x.bin"));
}

TEST_F(ConfinedFolderTest, WritesReadsAndChecksFilesBelowTheRoot) {
  const ConfinedFolder game(folder_.Join("game"));
  ASSERT_TRUE(game.CreateFoldersFor("d/a.cfg"));
  EXPECT_TRUE(game.Write("d/a.cfg", "plan"));
  EXPECT_TRUE(game.WriteReplacing("d/b.cfg", "saved"));
  EXPECT_TRUE(game.WriteReplacing("d/a.cfg", "replaced"));
  std::string read;
  ASSERT_TRUE(game.Read("d/a.cfg", &read));
  EXPECT_EQ(read, "replaced");
  EXPECT_EQ(folder_.ReadFile("game/d/b.cfg"), "saved");
  EXPECT_TRUE(game.HasFile("d/b.cfg"));
  // HasFile is false for a folder.
  EXPECT_FALSE(game.HasFile("d"));
  // Compared against the lowercase hex digest that Md5Hex produces.
  EXPECT_TRUE(game.HoldsMd5("d/b.cfg", Md5Hex("saved")));
  EXPECT_FALSE(game.HoldsMd5("d/b.cfg", Md5Hex("other")));
  EXPECT_FALSE(game.Write("../outside/victim.bin", "x"));
  // Exactly the two files remain, so the temporary of WriteReplacing did not linger.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Join("game/d")), {}), 2) << "no temporary left";
}

// A folder turned into a link after the names were checked (the race a
// check by path leaves open): no operation reaches through it.
TEST_F(ConfinedFolderTest, AFolderSwappedForALinkRedirectsNothing) {
  // One round puts the link in the target root and the other in the source root; swapped is the
  // handle on whichever root holds the link.
  for (const std::string root : {"game", "staged"}) {
    std::filesystem::remove_all(folder_.Join("game/data"));
    std::filesystem::remove_all(folder_.Join("staged/data"));
    // Recreates the fixture's files after the previous round's link was removed.
    SetUp();
    folder_.WriteFile("game/data/a.bin", "old a");
    const ConfinedFolder staged(folder_.Join("staged")), game(folder_.Join("game")), swapped(folder_.Join(root));
    Link(root + "/data", "outside/data");
    EXPECT_FALSE(game.CopyFrom(staged, "data/a.bin", "data/a.bin")) << root;
    EXPECT_FALSE(game.MoveFrom(staged, "data/a.bin", "data/a.bin")) << root;
    EXPECT_FALSE(swapped.Remove("data/a.bin")) << root;
    EXPECT_FALSE(swapped.Write("data/a.bin", "written")) << root;
    EXPECT_FALSE(swapped.WriteReplacing("data/a.bin", "written")) << root;
    std::string read;
    EXPECT_FALSE(swapped.Read("data/a.bin", &read)) << root;
    EXPECT_FALSE(swapped.HasFile("data/a.bin")) << root;
    EXPECT_FALSE(swapped.HoldsMd5("data/a.bin", Md5Hex("victim"))) << root;
    // Open reports this case as -1 with errno set to ELOOP.
    EXPECT_EQ(swapped.Open("data/a.bin", O_RDONLY), -1);
    EXPECT_EQ(errno, ELOOP) << root;
    ExpectOutsideUntouched(root);
  }
  Link("game/data", "outside/data");
  // Folder creation through a linked folder fails and creates nothing on the far side.
  EXPECT_FALSE(ConfinedFolder(folder_.Join("game")).CreateFoldersFor("data/new/a.bin"));
  EXPECT_FALSE(std::filesystem::exists(folder_.Join("outside/data/new")));
}

// A link in a file's own place: the copy replaces the link and never writes
// through it; a link as the source is not copied from.
TEST_F(ConfinedFolderTest, ALinkInAFilesPlaceIsReplacedOrRefusedNeverFollowed) {
  const ConfinedFolder staged(folder_.Join("staged")), game(folder_.Join("game"));
  Link("game/data/a.bin", "outside/victim.bin");
  // The copy succeeds by putting a regular file in place of the link at the destination.
  ASSERT_TRUE(game.CopyFrom(staged, "data/a.bin", "data/a.bin"));
  EXPECT_FALSE(std::filesystem::is_symlink(folder_.Join("game/data/a.bin")));
  EXPECT_EQ(folder_.ReadFile("game/data/a.bin"), "new a");
  Link("staged/data/b.bin", "outside/victim.bin");
  // A linked source is refused by both copy and move, and nothing appears at the destination;
  // symlink_status would also catch a dangling link there.
  EXPECT_FALSE(game.CopyFrom(staged, "data/b.bin", "data/b.bin"));
  EXPECT_FALSE(game.MoveFrom(staged, "data/b.bin", "data/b.bin"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder_.Join("game/data/b.bin"))));
  EXPECT_FALSE(staged.HasFile("data/b.bin"));
  // Writing over a link inside the root is refused too.
  EXPECT_FALSE(staged.Write("data/b.bin", "written"));
  ExpectOutsideUntouched("leaf links");
}

}  // namespace
}  // namespace zrn
