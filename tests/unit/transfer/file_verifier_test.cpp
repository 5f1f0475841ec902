#include "transfer/file_verifier.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "files/md5.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

// Files that finish together are flushed together: a batch of many on one
// file system takes one flush of the file system, a small one a flush per
// file, and a failed file-system flush falls back to the per-file flushes.
// The first job's flush waits until the rest are queued, so they come as
// one batch.
class VerifierBatchTest : public ::testing::Test {
 protected:
  int Flush(int) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++flushes_;
    released_.wait(lock, [this] { return queued_; });
    return 0;
  }
  void Verify(size_t files, int syncResult) {
    FileVerifier verifier([this](int fd) { return Flush(fd); }, [] {},
                          nullptr, [this, syncResult](int) {
                            std::lock_guard<std::mutex> guard(mutex_);
                            ++syncs_;
                            return syncResult;
                          });
    for (size_t i = 0; i < files; ++i) {
      const std::string name = "f" + std::to_string(i);
      const std::string bytes(1000 + i, static_cast<char>('a' + i % 26));
      temp_.WriteFile(name, bytes);
      verifier.Submit({.kind = FileVerifier::Job::Kind::kVerify, .ticket = i + 1, .file = temp_.Join(name),
                       .md5 = Md5Hex(bytes), .end = 0, .digest = {}});
      if (i == 0) {
        ASSERT_TRUE(test::Eventually([this] { return Flushes() == 1; }));
      }
    }
    {
      std::lock_guard<std::mutex> guard(mutex_);
      queued_ = true;
    }
    released_.notify_all();
    std::vector<FileVerifier::Result> results;
    ASSERT_TRUE(test::Eventually([&] {
      for (FileVerifier::Result& result : verifier.TakeResults()) results.push_back(result);
      return results.size() == files;
    }));
    for (const FileVerifier::Result& result : results) EXPECT_TRUE(result.matches) << result.ticket;
  }
  int Flushes() {
    std::lock_guard<std::mutex> guard(mutex_);
    return flushes_;
  }

  test::TempFolder temp_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool queued_ = false;
  int flushes_ = 0;
  int syncs_ = 0;
};

TEST_F(VerifierBatchTest, ManyFilesOnOneFileSystemShareOneFlush) {
  Verify(1 + 12, 0);
  EXPECT_EQ(syncs_, 1);
  EXPECT_EQ(flushes_, 1);  // the first file's own batch
}

TEST_F(VerifierBatchTest, AFewFilesAreFlushedEach) {
  Verify(1 + 5, 0);
  EXPECT_EQ(syncs_, 0);
  EXPECT_EQ(flushes_, 6);
}

TEST_F(VerifierBatchTest, AFailedFileSystemFlushFallsBackToEachFile) {
  Verify(1 + 12, -1);
  EXPECT_EQ(syncs_, 1);
  EXPECT_EQ(flushes_, 13);
}

}  // namespace
}  // namespace zrn
