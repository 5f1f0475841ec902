// PrepareState hashing a game folder without a local map: the computed map
// and the progress messages, one per file in queue order, are what the
// single-file loop gave, though the digests come from helper threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "files/md5.h"
#include "files/path_util.h"
#include "states/prepare_state.h"
#include "tests/unit/states/fake_host.h"

namespace zrn::states::test {
namespace {

TEST(PrepareHashingTest, HashesEveryFileInOrderWithProgressAfterEach) {
  TempFolder folder;
  FakeHost host(folder.path());
  std::map<std::string, VersionEntry> expected;
  for (int i = 0; i < 300; ++i) {
    // Uneven sizes (a few larger files) so helpers finish out of order.
    const size_t size = i % 37 == 0 ? 400000 + i : static_cast<size_t>((i * 2654435761u) % 9000);
    const std::string name = "d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".bin";
    const std::string content(size, static_cast<char>(i));
    folder.WriteFile("game/" + name, content);
    expected[name] = VersionEntry{Md5Hex(content), static_cast<int32_t>(size)};
  }
  folder.WriteFile("game/save/gid.txt", "id");
  // No gate answer: the chain fails after hashing and the computed map stays.
  host.machine.SetState(std::make_unique<PrepareState>(host, kGameMode));
  host.RunTicks(1);
  ASSERT_EQ(host.currentType(), kTypeException);

  const VersionMap& local = host.state.Map(kLocalGameKey);
  ASSERT_EQ(local.size(), expected.size());
  for (const auto& [name, entry] : expected) {
    ASSERT_EQ(local.count(name), 1u) << name;
    EXPECT_EQ(local.at(name).md5, entry.md5) << name;
    EXPECT_EQ(local.at(name).size, entry.size) << name;
  }
  std::vector<int64_t> progress;
  for (const Message& m : host.ui) {
    if (m.message == kMsgStateProgress) progress.push_back(m.lParam);
  }
  const int n = static_cast<int>(expected.size());
  std::vector<int64_t> wanted;
  for (int done = 1; done <= n; ++done) {
    wanted.push_back(static_cast<int64_t>((1.0 - static_cast<double>(n - done) / n) * 90));
  }
  EXPECT_EQ(progress, wanted);
}

}  // namespace
}  // namespace zrn::states::test
