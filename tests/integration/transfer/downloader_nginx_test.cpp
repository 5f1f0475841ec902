// The engine against a real nginx with TLS and HTTP/2: several ranges and many
// small files over one multiplexed connection, and an untrusted certificate.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>
#include <sstream>

#include "files/md5.h"
#include "tests/integration/transfer/transfer_doubles.h"
#include "tests/support/nginx_server.h"
#include "transfer/name_address.h"
#include "transfer/resume_file.h"
#include "transfer/segment_plan.h"
#include "transfer/transfer_names.h"

namespace zrn::test {
namespace {

using namespace zrn::transfer;

struct AccessLine {
  std::string connection;
  std::string protocol;
  std::string status;
};

std::vector<AccessLine> ParseAccessLog(const std::string& log) {
  std::vector<AccessLine> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    AccessLine parsed;
    fields >> parsed.connection >> parsed.protocol >> parsed.status;
    lines.push_back(parsed);
  }
  return lines;
}

class NginxDownloadTest : public DownloaderFixture {
 protected:
  void SetUp() override {
    DownloaderFixture::SetUp();
    nginx_ = std::make_unique<NginxServer>(NginxOptions{.documentRoot = content_.path()});
  }
  TempFolder content_;
  std::unique_ptr<NginxServer> nginx_;
};

TEST_F(NginxDownloadTest, RangesAndSmallFilesArriveVerifiedOverOneConnection) {
  config_.caFile = nginx_->caFile();
  Initialize();
  downloader_.SetMirrors({nginx_->BaseUrl()});
  std::map<std::string, std::string> files;
  files["big/large.pak"] = SeededBytes(2 * kSegmentLength + 4096, 11);
  for (int i = 0; i < 40; ++i) {
    files["tree/d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".dat"] = SeededBytes(1000 + i * 977, 100 + i);
  }
  files["tree/empty.dat"] = "";
  for (const auto& [path, bytes] : files) content_.WriteFile(path, bytes);
  int32_t id = 0;
  for (const auto& [path, bytes] : files) {
    downloader_.DownloadFile(path, {temp_.Join("game"), path}, Md5Hex(bytes), bytes.size(), Record(), nullptr, id++);
  }
  ASSERT_TRUE(PumpUntilOutcomes(files.size()));
  for (const Outcome& outcome : outcomes_) EXPECT_EQ(outcome.code, kCodeOk) << outcome.path << " " << outcome.message;
  for (const auto& [path, bytes] : files) EXPECT_TRUE(temp_.ReadFile("game/" + path) == bytes) << path;
  const auto lines = ParseAccessLog(nginx_->AccessLog());
  EXPECT_EQ(lines.size(), files.size() - 1 + 2);  // the empty file is not fetched; the large one in three ranges
  std::set<std::string> connections;
  for (const AccessLine& line : lines) {
    connections.insert(line.connection);
    EXPECT_EQ(line.protocol, "HTTP/2.0");
    EXPECT_EQ(line.status, "206");
  }
  EXPECT_EQ(connections.size(), 1u);
}

// One flush makes every running range of a file durable: the range whose
// second is up has the others' progress saved with its own and they wait for
// their next second, so a file is flushed at most once a second (plus once at
// each range's end) however many of its ranges run at once.
TEST_F(NginxDownloadTest, RangesOfOneFileShareTheirFlush) {
  config_.caFile = nginx_->caFile();
  std::atomic<int> progressFlushes{0};
  config_.flushData = [&](int fd) {
    // The verifier flushes the finished file through a descriptor of its own,
    // opened for reading. Progress flushes return at once, so the saver
    // keeps up with every save asked of it.
    if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) return ::fdatasync(fd);
    ++progressFlushes;
    return 0;
  };
  Initialize();
  downloader_.SetMirrors({nginx_->BaseUrl()});
  const std::string bytes = SeededBytes(2 * kSegmentLength + 4096, 12);
  content_.WriteFile("big/shared.pak", bytes);
  downloader_.DownloadFile("big/shared.pak", {temp_.Join("game"), "big/shared.pak"}, Md5Hex(bytes), bytes.size(),
                           Record(), nullptr, 0);
  // Every pass is a new second, so every range would flush in every pass;
  // the passes after the last byte only wait for the verifier.
  int seconds = 0;
  ASSERT_TRUE(PumpUntil([&] {
    tick_ += 1000;
    if (downloader_.downloadedBytes() < static_cast<int64_t>(bytes.size())) ++seconds;
    return !outcomes_.empty();
  }));
  EXPECT_EQ(outcomes_[0].code, kCodeOk) << outcomes_[0].message;
  EXPECT_TRUE(temp_.ReadFile("game/big/shared.pak") == bytes);
  // At most one flush per second, and the ends of the two ranges that finish
  // before the last (whose flush is the verifier's).
  EXPECT_LE(progressFlushes.load(), seconds + 2);
  EXPECT_GT(progressFlushes.load(), 2);
}

// Names as real games ship them: nginx maps every encoded request back to
// the raw name on disk, for whole files and for a file resumed mid-range.
TEST_F(NginxDownloadTest, NamesWithSpacesLettersAndReservedCharactersArrive) {
  config_.caFile = nginx_->caFile();
  Initialize();
  downloader_.SetMirrors({nginx_->BaseUrl()});
  const std::vector<std::string> names = {
      "voice pack/intro voice.bytes", "100%.txt",      "%41.bin",
      "a#b?c.txt",                    "a+b&c;d=e.txt", "[x] 'q'.txt",
      "donn\xC3\xA9""es/r\xC3\xA9sum\xC3\xA9.txt",  "\xE8\xAF\xAD\xE9\x9F\xB3/\xE6\x96\x87.pak", "..a/b../.dots."};
  std::map<std::string, std::string> files;
  for (size_t i = 0; i < names.size(); ++i) files[names[i]] = SeededBytes(5000 + i, 30 + static_cast<uint32_t>(i));
  // Three ranges; the first stopped after 1000 bytes in an earlier run.
  const std::string resumed = "big data/donn\xC3\xA9""es #1 [%41]+&;=?'.pak";
  files[resumed] = SeededBytes(2 * kSegmentLength + 4096, 21);
  for (const auto& [name, bytes] : files) content_.WriteFile(name, bytes);
  const std::string& big = files[resumed];
  temp_.WriteFile("game/" + resumed, big.substr(0, 1000));
  ResumeFile::Save({temp_.Join("game"), resumed}, Md5Hex(big),
                   {{0, 1000, kSegmentLength - 1},
                    {1, kSegmentLength, 2 * kSegmentLength - 1},
                    {2, 2 * kSegmentLength, static_cast<int64_t>(big.size()) - 1}});
  int32_t id = 0;
  for (const auto& [name, bytes] : files) {
    downloader_.DownloadFile(name, {temp_.Join("game"), name}, Md5Hex(bytes), bytes.size(), Record(), nullptr, id++);
  }
  ASSERT_TRUE(PumpUntilOutcomes(files.size()));
  for (const Outcome& outcome : outcomes_) EXPECT_EQ(outcome.code, kCodeOk) << outcome.path << " " << outcome.message;
  for (const auto& [name, bytes] : files) EXPECT_TRUE(temp_.ReadFile("game/" + name) == bytes) << name;
  const std::string log = nginx_->AccessLog();
  for (const auto& [name, bytes] : files) {
    EXPECT_NE(log.find(" \"/" + EncodeNamePath(name) + "\" "), std::string::npos) << name << "\n" << log;
  }
  EXPECT_NE(log.find(" \"/" + EncodeNamePath(resumed) + "\" \"bytes=1000-33554431\""), std::string::npos) << log;
}

// A file just over 2 GiB, sparse on both sides: the earlier run left every
// range but the last done, so only the bytes past 2^31 travel, and the
// whole file is verified (2^31 zero bytes, then 4096 "Z": its MD5 is known,
// so the test hashes it once).
TEST_F(NginxDownloadTest, FileJustOver2GiBResumesPast2To31AndVerifies) {
  config_.caFile = nginx_->caFile();
  Initialize();
  downloader_.SetMirrors({nginx_->BaseUrl()});
  constexpr int64_t kTwoGiB = int64_t{1} << 31;
  constexpr int64_t kSize = kTwoGiB + 4096;
  constexpr char kMd5[] = "3fb148fd4ddd96b85492d4f99d7c52f2";
  const std::string name = "huge data/archive #1.pak";
  content_.WriteFile(name, "");
  ASSERT_EQ(::truncate(content_.Join(name).c_str(), kTwoGiB), 0);
  {
    std::ofstream append(content_.Join(name), std::ios::binary | std::ios::app);
    append << std::string(4096, 'Z');
  }
  const DownloadTarget local{temp_.Join("game"), name};
  temp_.WriteFile("game/" + name, "");
  ASSERT_EQ(::truncate(local.Path().c_str(), kTwoGiB), 0);
  std::vector<Segment> ranges;
  for (const Segment& planned : PlanSegments(kSize, kSegmentLength)) {
    ranges.push_back({planned.index, planned.end < kTwoGiB ? planned.end + 1 : planned.begin, planned.end});
  }
  ASSERT_EQ(ranges.back().begin, kTwoGiB);
  ResumeFile::Save(local, kMd5, ranges);
  downloader_.DownloadFile(name, local, kMd5, kSize, Record(), nullptr, 1);
  // Hashing 2 GiB takes seconds; the deadline only guards against a hang.
  ASSERT_TRUE(PumpUntil([&] { return !outcomes_.empty(); }, std::chrono::seconds(300))) << nginx_->AccessLog();
  EXPECT_EQ(outcomes_[0].code, kCodeOk) << outcomes_[0].message;
  // The verifier's MD5 of the whole file passed; only the tail travelled.
  const std::string log = nginx_->AccessLog();
  EXPECT_NE(log.find("\"/huge%20data/archive%20%231.pak\" \"bytes=2147483648-2147487743\" 4096"), std::string::npos)
      << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(NginxDownloadTest, MemoryRequestOverHttp2) {
  config_.caFile = nginx_->caFile();
  Initialize();
  content_.WriteFile("gate/urls.json", R"({"DlcAddr":["https://cdn.test/"]})");
  downloader_.SetMirrors({nginx_->BaseUrl()});
  int32_t code = 99;
  std::string data;
  downloader_.DownloadMemory("gate/urls.json", "", [&](int32_t, int32_t c, const std::string&, const char* d, size_t n,
                                                       const std::string&) {
    code = c;
    data.assign(d, n);
  }, 1);
  EXPECT_EQ(code, kCodeOk);
  EXPECT_EQ(data, R"({"DlcAddr":["https://cdn.test/"]})");
}

TEST_F(NginxDownloadTest, CertificateFromUntrustedAuthorityIsRefused) {
  Initialize();  // no extra authority: only the system store
  content_.WriteFile("x.bin", "secret");
  downloader_.SetMirrors({nginx_->BaseUrl()});
  downloader_.DownloadFile("x.bin", {temp_.path(), "x.bin"}, "", 6, Record(), nullptr, 1);
  ASSERT_TRUE(PumpUntilOutcomes(1));
  EXPECT_EQ(outcomes_[0].code, kCodeTransferFailed);
  EXPECT_EQ(outcomes_[0].message.rfind("60,0,", 0), 0u) << outcomes_[0].message;
  EXPECT_TRUE(temp_.ReadFile("x.bin").empty());
  std::string message;
  downloader_.DownloadMemory("x.bin", "", [&](int32_t, int32_t, const std::string&, const char*, size_t,
                                             const std::string& m) { message = m; }, 1);
  EXPECT_NE(message.find("certificate"), std::string::npos) << message;
}

}  // namespace
}  // namespace zrn::test
