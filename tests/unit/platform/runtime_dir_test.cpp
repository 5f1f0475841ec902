/*
 * Checks where the launcher's runtime folder lies and how EnsureRuntimeDir creates and vets it.
 * TempHome sets up a home whose environment, judging by the first expected paths, points
 * ZRN_RUNTIME_DIR, XDG_RUNTIME_DIR and XDG_CACHE_HOME below it. Each test unsets variables to
 * reach the next rule in order. An accepted folder is a directory with mode 0700, and NamedLock's
 * result follows whether the folder was accepted.
 */
#include "platform/runtime_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/named_lock.h"
#include "tests/support/temp_folder.h"

namespace zrn::platform {
namespace {

// Returns only the permission bits. lstat reports a symlink as itself instead of following it.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(RuntimeDir, EnvironmentOrder) {
  test::TempHome home;
  EXPECT_EQ(RuntimeDirPath(), home.Join("runtime/zerathyn"));
  unsetenv("ZRN_RUNTIME_DIR");
  // Without the launcher's own variable, XDG_RUNTIME_DIR plus /zerathyn gives the same place here.
  EXPECT_EQ(RuntimeDirPath(), home.Join("runtime") + "/zerathyn");
  setenv("XDG_RUNTIME_DIR", "not/absolute", 1);
  // A relative XDG_RUNTIME_DIR counts as unset, which drops to zerathyn/runtime in the cache
  // folder. Without XDG_CACHE_HOME, that cache folder is .cache in the home.
  EXPECT_EQ(RuntimeDirPath(), home.Join("cache/zerathyn/runtime"));
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(RuntimeDirPath(), home.Join("cache/zerathyn/runtime"));
  unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(RuntimeDirPath(), home.Join(".cache/zerathyn/runtime"));
}

// Without a runtime folder the launcher never falls back to a shared place
// that another user could have created first: its own folder lies in the
// user's cache folder, private.
TEST(RuntimeDir, FallbackIsAPrivateFolderInTheUsersCache) {
  test::TempHome home;
  unsetenv("ZRN_RUNTIME_DIR");
  unsetenv("XDG_RUNTIME_DIR");
  std::string path;
  std::string error;
  ASSERT_TRUE(EnsureRuntimeDir(&path, &error)) << error;
  EXPECT_EQ(path, home.Join("cache/zerathyn/runtime"));
  EXPECT_EQ(ModeOf(path), 0700u);
  NamedLock lock;
  EXPECT_EQ(lock.Acquire("_ZRN_LAUNCHER_"), NamedLock::Result::kAcquired);
}

TEST(RuntimeDir, CreatedPrivateWithParentsAndNarrowed) {
  test::TempHome home;
  setenv("ZRN_RUNTIME_DIR", home.Join("deep/er/rt/").c_str(), 1);
  std::string path;
  std::string error;
  ASSERT_TRUE(EnsureRuntimeDir(&path, &error)) << error;
  // The trailing slash is gone from the result, and the missing parents deep and er were created
  // on the way.
  EXPECT_EQ(path, home.Join("deep/er/rt"));
  EXPECT_EQ(ModeOf(path), 0700u);
  // A mode widened by hand is narrowed back to 0700 on the next call rather than refused.
  ASSERT_EQ(chmod(path.c_str(), 0777), 0);
  ASSERT_TRUE(EnsureRuntimeDir(&path, &error)) << error;
  EXPECT_EQ(ModeOf(path), 0700u);
}

TEST(RuntimeDir, RefusesLinksFilesAndForeignFolders) {
  test::TempHome home;
  std::string path;
  std::string error;
  home.WriteFile("target/keep", "");
  ASSERT_EQ(symlink(home.Join("target").c_str(), home.Join("link").c_str()), 0);
  setenv("ZRN_RUNTIME_DIR", home.Join("link").c_str(), 1);
  // A symlink to a real folder is refused as not a directory, so the link is not followed.
  EXPECT_FALSE(EnsureRuntimeDir(&path, &error));
  EXPECT_NE(error.find("not a directory"), std::string::npos) << error;

  home.WriteFile("file", "");
  setenv("ZRN_RUNTIME_DIR", home.Join("file").c_str(), 1);
  // A plain file is refused too.
  EXPECT_FALSE(EnsureRuntimeDir(&path, &error));

  // A folder of another user: as root we can make one; otherwise "/" is one.
  std::string foreign = "/";
  if (geteuid() == 0) {
    foreign = home.Join("foreign");
    ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
    // The folder is handed to another owner, so ownership rather than existence is what fails.
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
  }
  setenv("ZRN_RUNTIME_DIR", foreign.c_str(), 1);
  EXPECT_FALSE(EnsureRuntimeDir(&path, &error));
  EXPECT_NE(error.find("not to us"), std::string::npos) << error;
  NamedLock lock;
  // With the refused folder still set, the lock cannot be taken.
  EXPECT_EQ(lock.Acquire("_ZRN_LAUNCHER_"), NamedLock::Result::kError);
}

}  // namespace
}  // namespace zrn::platform
