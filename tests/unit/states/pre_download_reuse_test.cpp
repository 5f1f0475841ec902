// The update's use of a pre-download folder where several entries share one
// stored content.
#include <gtest/gtest.h>

#include "files/file_io.h"
#include "files/md5.h"
#include "states/download_files_state.h"
#include "tests/unit/states/fake_host.h"

namespace zrn::states::test {
namespace {

// Entries a.bin and b/copy.bin share one MD5 and a 6-byte size; the pre-download folder for 2_0_0
// holds that content once under its MD5 name, and the finished-map file marks the folder as
// complete.
TEST(PreDownloadReuse, OneStoredContentServesEveryEntryThatNeedsIt) {
  TempFolder folder;
  FakeHost host(folder.path());
  host.state.targetGameVersion = "2_0_0";
  // This MD5 serves as the map value of both entries and as the name of the stored file.
  const std::string md5 = Md5Hex("shared");
  host.state.Map(kUpdateGameKey) = {{"a.bin", {md5, 6}}, {"b/copy.bin", {md5, 6}}, {"c.bin", {Md5Hex("own"), 3}}};
  folder.WriteFile("update/predownload/2_0_0/" + md5, "shared");
  folder.WriteFile("update/predownload/2_0_0/predownload_version_map.txt", "{}");
  host.machine.SetState(std::make_unique<DownloadFilesState>(host, kGameMode));
  EXPECT_EQ(folder.ReadFile("update/a.bin"), "shared");
  EXPECT_EQ(folder.ReadFile("update/b/copy.bin"), "shared");
  // The last entry took the stored file.
  EXPECT_FALSE(FileExists(folder.Join("update/predownload/2_0_0/" + md5)));
  // Each is proven by the engine; only c.bin has nothing stored.
  EXPECT_EQ(host.fake().files.size(), 3u);
  // c.bin has nothing stored, so nothing is placed for it before the engine runs.
  EXPECT_FALSE(FileExists(folder.Join("update/c.bin")));
  EXPECT_TRUE(host.dialogs.empty());
}

// Only "sha", 3 of the 6 bytes, is stored, along with its .cfg side file. Each entry gets its own
// copy of both, so each can resume from byte 3 on its own.
TEST(PreDownloadReuse, ASharedPartialContentResumesForEachEntry) {
  TempFolder folder;
  FakeHost host(folder.path());
  host.state.targetGameVersion = "2_0_0";
  const std::string md5 = Md5Hex("shared");
  host.state.Map(kUpdateGameKey) = {{"a.bin", {md5, 6}}, {"b.bin", {md5, 6}}};
  folder.WriteFile("update/predownload/2_0_0/" + md5, "sha");
  folder.WriteFile("update/predownload/2_0_0/" + md5 + ".cfg", "{}");
  host.machine.SetState(std::make_unique<DownloadFilesState>(host, kGameMode));
  for (const char* name : {"a.bin", "b.bin"}) {
    EXPECT_EQ(folder.ReadFile(std::string("update/") + name), "sha") << name;
    EXPECT_TRUE(FileExists(folder.Join(std::string("update/") + name + ".cfg"))) << name;
  }
  // Both entries still go to the engine to finish and be proven.
  EXPECT_EQ(host.fake().files.size(), 2u);
}

}  // namespace
}  // namespace zrn::states::test
