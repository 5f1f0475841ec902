/*
 * Tests the check that tells whether anyone but a given user or root may change a file system
 * entry. ChangeableByOthers takes a stat record and a user id and returns an empty string or a
 * reason. FolderChainChangeableByOthers takes an open folder and returns the first folder it finds
 * with a reason, as that folder's path followed by the reason. The table test feeds it hand-built
 * stat records. The FolderChain fixture builds real folders and, when run as root, gives them to
 * kNobody so the checks see an ordinary user.
 */
#include "files/owner_check.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_io.h"
#include "platform/unique_fd.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

using test::TempFolder;

constexpr uid_t kNobody = 65534;
// Used both as another user's uid and as a foreign group's gid; the expected messages quote it, as
// in "uid 4321" and "group 4321".
constexpr uid_t kStranger = 4321;

bool RunsAsRoot() { return geteuid() == 0; }

// The user whose folders the checks look at: root can give folders away, so
// its tests play an ordinary user.
uid_t Player() { return RunsAsRoot() ? kNobody : geteuid(); }

// Only mode, owner and group are set, and the group is always kStranger's id, so any
// group-writable case is reported as "group 4321".
struct stat Entry(mode_t mode, uid_t owner) {
  struct stat info {};
  info.st_mode = mode;
  info.st_uid = owner;
  info.st_gid = static_cast<gid_t>(kStranger);
  return info;
}

// Root's entries pass like the player's own unless others can write them. The sticky bit clears a
// world-writable folder but not a file, as 01646 shows.
TEST(OwnerCheck, WhoElseMayChangeAnEntry) {
  struct Case {
    const char* what;
    struct stat info;
    const char* expected;  // part of the answer; "" when nobody else may
  };
  const uid_t me = Player();
  const Case cases[] = {
      {"own file", Entry(S_IFREG | 0644, me), ""},
      {"root's file", Entry(S_IFREG | 0755, 0), ""},
      {"another user's file", Entry(S_IFREG | 0644, kStranger), "belongs to another user (uid 4321)"},
      {"file writable by all", Entry(S_IFREG | 0646, me), "is writable by other users"},
      {"sticky does not guard a file", Entry(S_IFREG | 01646, me), "is writable by other users"},
      {"file writable by a group", Entry(S_IFREG | 0664, me), "is writable by the group 4321"},
      {"folder writable by all", Entry(S_IFDIR | 0777, me), "is writable by other users"},
      {"shared folder with the sticky bit", Entry(S_IFDIR | 01777, 0), ""},
      {"root's folder writable by all", Entry(S_IFDIR | 0777, 0), "is writable by other users"},
  };
  for (const Case& c : cases) {
    const std::string why = ChangeableByOthers(c.info, me);
    // An empty expectation needs an exactly empty answer; otherwise only a substring is matched,
    // since the answer may carry more text.
    if (*c.expected == '\0') {
      EXPECT_EQ(why, "") << c.what;
    } else {
      EXPECT_NE(why.find(c.expected), std::string::npos) << c.what << ": " << why;
    }
  }
}

// A folder chain "upper/game" below the test's folder, owned by the player.
class FolderChain : public ::testing::Test {
 protected:
  void SetUp() override {
    // Writing a file two levels down creates both folders in one step.
    folder_.WriteFile("upper/game/.keep", "");
    // Root's test folder must be passable for the player it plays.
    if (RunsAsRoot()) {
      ASSERT_EQ(chmod(folder_.path().c_str(), 0755), 0);
      GiveAway("upper", Player(), kNobody);
      GiveAway("upper/game", Player(), kNobody);
    }
  }
  void GiveAway(const std::string& relative, uid_t owner, gid_t group) {
    ASSERT_EQ(chown(folder_.Join(relative).c_str(), owner, group), 0) << relative;
  }
  void Mode(const std::string& relative, mode_t mode) {
    ASSERT_EQ(chmod(folder_.Join(relative).c_str(), mode), 0) << relative;
  }
  std::string Check() {
    // O_PATH gives a handle that names the folder without reading it; UniqueFd closes it when
    // Check returns.
    const platform::UniqueFd game(open(folder_.Join("upper/game").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return FolderChainChangeableByOthers(game.get(), Player());
  }

  TempFolder folder_;
};

TEST_F(FolderChain, EveryFolderUpToRootsOwnIsLookedAt) {
  EXPECT_EQ(Check(), "");
  Mode("upper/game", 0757);
  // Game is restored to 0755 before upper is opened, so the next answer can only point at upper.
  EXPECT_EQ(Check(), folder_.Join("upper/game") + " is writable by other users");
  Mode("upper/game", 0755);
  Mode("upper", 0777);
  EXPECT_EQ(Check(), folder_.Join("upper") + " is writable by other users");
  Mode("upper", 01777);
  EXPECT_EQ(Check(), "") << "the sticky bit keeps others from renaming the game folder";
}

// First a foreign owner on upper, then the player as owner with a foreign group allowed to write
// (0775); each message names upper.
TEST_F(FolderChain, AFolderOfAnotherUserOrGroupAboveIsRefused) {
  if (!RunsAsRoot()) GTEST_SKIP() << "only root can give a folder away";
  GiveAway("upper", kStranger, kNobody);
  EXPECT_EQ(Check(), folder_.Join("upper") + " belongs to another user (uid 4321)");
  GiveAway("upper", Player(), kStranger);
  Mode("upper", 0775);
  EXPECT_EQ(Check(), folder_.Join("upper") + " is writable by the group 4321");
}

// Where each user has a group of their own (umask 002), folders are
// group-writable: that group is the player alone.
TEST_F(FolderChain, ThePlayersOwnGroupMayWrite) {
  const group* rootGroup = getgrgid(0);
  // gr_mem is a null-terminated list, so a null first entry means the root group lists no members.
  if (!RunsAsRoot() || rootGroup == nullptr || rootGroup->gr_mem[0] != nullptr) {
    GTEST_SKIP() << "needs root and a root group without members";
  }
  Mode("upper/game", 0775);
  GiveAway("upper/game", 0, 0);
  const platform::UniqueFd game(open(folder_.Join("upper/game").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  // Game now belongs to root and root's group with group write, and the check runs for user 0.
  EXPECT_EQ(FolderChainChangeableByOthers(game.get(), 0), "");
}

}  // namespace
}  // namespace zrn
