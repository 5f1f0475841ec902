// The MD5 of a file is taken from its bytes as they arrive when they arrive
// in file order, so the check does not read them back; what arrived out of
// order, or lay on disk from an earlier run, is read from the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

#include "files/md5.h"
#include "tests/integration/transfer/transfer_doubles.h"
#include "tests/support/fault_server.h"
#include "transfer/resume_file.h"
#include "transfer/transfer_names.h"

namespace zrn::test {
namespace {

using namespace zrn::transfer;

std::vector<std::string> Ranges(const std::vector<RecordedRequest>& requests) {
  std::vector<std::string> ranges;
  for (const RecordedRequest& request : requests) ranges.push_back(request.range);
  std::sort(ranges.begin(), ranges.end());
  return ranges;
}

class DigestTest : public DownloaderFixture {
 protected:
  // Once, right before the check of `relative` (the verifier's flush of it),
  // the byte at `offset` changes on disk behind the engine's back: only a
  // check that reads the file sees it.
  void ChangeOnDiskBeforeTheCheck(const std::string& relative, int64_t offset) {
    const std::string target = temp_.Join(relative);
    config_.flushData = [this, target, offset](int fd) {
      char link[4096] = {};
      const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
      const bool checking = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY;
      std::lock_guard<std::mutex> guard(mutex_);
      if (!changed_ && checking && length > 0 && std::string(link, static_cast<size_t>(length)) == target) {
        changed_ = true;
        const int writer = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        char byte = 0;
        if (::pread(fd, &byte, 1, offset) == 1) {
          byte = static_cast<char>(~byte);
          EXPECT_EQ(::pwrite(writer, &byte, 1, offset), 1);
        }
        ::close(writer);
      }
      return ::fdatasync(fd);
    };
  }
  void Start() {
    Initialize();
    downloader_.SetMirrors({server_.BaseUrl(), second_.BaseUrl()});
  }
  std::string Serve(const std::string& path, size_t size) {
    std::string bytes = SeededBytes(size, 11);
    server_.SetFile(path, bytes);
    return bytes;
  }
  void Download(const std::string& path, const std::string& md5, int64_t size) {
    downloader_.DownloadFile(path, {temp_.Join("game"), path}, md5, size, Record(), nullptr, 2);
  }

  FaultServer server_;
  FaultServer second_;
  std::mutex mutex_;
  bool changed_ = false;
};

struct ReadBackCase {
  const char* name;
  int64_t size;
  int64_t changedAt;   // the byte changed on disk before the check
  bool readBack;       // whether the check reads that byte from the file
};

class ReadBackTest : public DigestTest, public ::testing::WithParamInterface<ReadBackCase> {};

// A byte received in order is not read back (the check passes at once); a
// byte of a later range is, so the change shows and the file comes again.
TEST_P(ReadBackTest, OnlyBytesThatArrivedOutOfOrderAreReadBack) {
  const ReadBackCase& c = GetParam();
  const std::string bytes = Serve("f.bin", static_cast<size_t>(c.size));
  ChangeOnDiskBeforeTheCheck("game/f.bin", c.changedAt);
  Start();
  Download("f.bin", Md5Hex(bytes), c.size);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  const size_t ranges = static_cast<size_t>((c.size + kSegmentLength - 1) / kSegmentLength);
  EXPECT_EQ(server_.RequestsFor("f.bin").size(), c.readBack ? 2 * ranges : ranges);
  if (c.readBack) {
    EXPECT_NE(Trace().find("f.bin:" + Md5Hex(bytes) + "!="), std::string::npos) << Trace();
    EXPECT_EQ(temp_.ReadFile("game/f.bin"), bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadBackTest,
    ::testing::Values(ReadBackCase{"OneRange", 300000, 1000, false},
                      ReadBackCase{"FirstOfTwoRanges", kSegmentLength + 70000, 1000, false},
                      ReadBackCase{"SecondOfTwoRanges", kSegmentLength + 70000, kSegmentLength + 10, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A resumed file's digest starts from what is on disk: a wrong byte there is
// found, and the file is fetched again from its start.
TEST_F(DigestTest, ResumedFileIsDigestedFromDiskUpToItsSavedBegin) {
  const std::string bytes = Serve("r.bin", 3 * 1048576);
  std::string partial = bytes.substr(0, 1048576) + std::string(bytes.size() - 1048576, '\0');
  partial[4096] = static_cast<char>(~partial[4096]);
  temp_.WriteFile("game/r.bin", partial);
  ResumeFile::Save({temp_.Join("game"), "r.bin"}, Md5Hex(bytes), {{0, 1048576, 3 * 1048576 - 1}});
  Start();
  Download("r.bin", Md5Hex(bytes), bytes.size());
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(temp_.ReadFile("game/r.bin"), bytes);
  EXPECT_EQ(Ranges(server_.RequestsFor("r.bin")),
            (std::vector<std::string>{"bytes=0-3145727", "bytes=1048576-3145727"}));
}

// The digest goes on across a retry of the same range, and a file restarted
// after a wrong MD5 starts a new one: the right bytes of the next mirror pass.
TEST_F(DigestTest, DigestContinuesAcrossACutAndStartsOverAfterAWrongMd5) {
  const std::string bytes = SeededBytes(600000, 1);
  server_.SetFile("c.bin", SeededBytes(600000, 2));
  server_.AddFault("c.bin", {.kind = Fault::Kind::kCutAfter, .bytes = 200000, .times = 1});
  second_.SetFile("c.bin", bytes);
  second_.AddFault("c.bin", {.kind = Fault::Kind::kCutAfter, .bytes = 300000, .times = 1});
  Start();
  Download("c.bin", Md5Hex(bytes), bytes.size());
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeOk);
  EXPECT_EQ(temp_.ReadFile("game/c.bin"), bytes);
  // Three attempts on the first mirror (a cut, then two wrong files, the
  // first of them continued after the cut), then the right file, cut and
  // continued.
  EXPECT_EQ(Ranges(server_.RequestsFor("c.bin")),
            (std::vector<std::string>{"bytes=0-599999", "bytes=0-599999", "bytes=200000-599999"}));
  EXPECT_EQ(Ranges(second_.RequestsFor("c.bin")),
            (std::vector<std::string>{"bytes=0-599999", "bytes=300000-599999"}));
}

}  // namespace
}  // namespace zrn::test
