// FileHashPool: digests come back in list order whatever the helpers' number
// and look-ahead, unreadable entries are marked, and the pool can be dropped
// with work still queued.
#include "states/file_hash_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/md5.h"
#include "tests/support/temp_folder.h"

namespace zrn::states {
namespace {

using zrn::test::TempFolder;

struct Expected {
  bool ok;
  std::string md5;
  int64_t size;
};

class FileHashPoolTest : public ::testing::Test {
 protected:
  // Files of growing, uneven sizes, a missing path and a folder in between.
  void SetUp() override {
    for (int i = 0; i < 40; ++i) {
      const std::string content(static_cast<size_t>((i * 7919) % 70000), static_cast<char>('a' + i % 26));
      const std::string name = "f" + std::to_string(i);
      folder_.WriteFile(name, content);
      Add(folder_.Join(name), {true, Md5Hex(content), static_cast<int64_t>(content.size())});
      if (i == 5) Add(folder_.Join("missing"), {false, "", 0});
      if (i == 17) {
        folder_.WriteFile("folder/inside", "x");
        Add(folder_.Join("folder"), {false, "", 0});
      }
    }
  }
  void Add(const std::string& path, Expected expected) {
    paths_.push_back(path);
    expected_.push_back(std::move(expected));
  }

  TempFolder folder_;
  std::vector<std::string> paths_;
  std::vector<Expected> expected_;
};

TEST_F(FileHashPoolTest, DigestsComeInListOrder) {
  struct Case {
    size_t threads;
    size_t lookAhead;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{2, 3}, Case{2, 256}, Case{5, 2}, Case{0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, look-ahead " << c.lookAhead);
    FileHashPool pool(paths_, c.threads, c.lookAhead);
    for (size_t i = 0; i < paths_.size(); ++i) {
      const FileHashPool::Digest digest = pool.Take();
      EXPECT_EQ(digest.ok, expected_[i].ok) << paths_[i];
      if (!expected_[i].ok) continue;
      EXPECT_EQ(digest.md5, expected_[i].md5) << paths_[i];
      EXPECT_EQ(digest.size, expected_[i].size) << paths_[i];
    }
  }
}

TEST_F(FileHashPoolTest, DroppingThePoolWithFilesLeftStopsItsHelpers) {
  for (size_t taken : {size_t{0}, size_t{3}}) {
    FileHashPool pool(paths_, 2, 4);
    for (size_t i = 0; i < taken; ++i) EXPECT_EQ(pool.Take().md5, expected_[i].md5);
  }
  FileHashPool empty({}, 2, 4);
}

}  // namespace
}  // namespace zrn::states
