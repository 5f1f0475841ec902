// Accounting for crash tests of a launcher job: which of the job's files lie
// on disk and how much of them, which resume-file saves were seen, which
// bytes the saved resume files vouch for, and which bytes nginx served more
// than once or again after a restart (from its access log). Test thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zrn::test {

// A file the launcher fetches in the job.
struct JobFile {
  std::string local;  // where it is written (its resume file is local + ".cfg")
  std::string uri;    // as nginx logs it
  std::string md5;
  int64_t size = 0;
};

// A saved resume entry: bytes [segmentStart, begin) of the file are on disk.
struct SavedRange {
  std::string uri;
  int64_t segmentStart = 0;
  int64_t begin = 0;
};

// One request of the access log.
struct ServedRange {
  int64_t connection = 0;  // nginx's serial: later connections have higher ones
  std::string uri;
  int64_t start = 0;
  int64_t bytes = 0;
};

// Watches the job's files while the launcher works.
class JobWatcher {
 public:
  explicit JobWatcher(std::vector<JobFile> files) : files_(std::move(files)) {}

  [[nodiscard]] int64_t JobBytes() const;
  // The job's bytes on disk now, each file counted up to its size.
  [[nodiscard]] int64_t BytesOnDisk() const;
  // Looks at the resume files and returns how many saves that name bytes on
  // disk have been seen since the watcher was made (one per changed file text).
  int CountResumeSaves();
  // Sizes and modification times of the job's files and resume files: it
  // changes when anything writes to them.
  [[nodiscard]] std::string Fingerprint() const;
  // The bytes the resume files on disk vouch for, for the job's own content.
  [[nodiscard]] std::vector<SavedRange> SavedRanges() const;
  [[nodiscard]] const std::vector<JobFile>& files() const { return files_; }

 private:
  std::vector<JobFile> files_;
  std::map<std::string, std::string> lastResume_;
  int saves_ = 0;
};

[[nodiscard]] int64_t Total(const std::vector<SavedRange>& saved);

[[nodiscard]] size_t LineCount(const std::string& text);

// The requests logged from line `fromLine` on for the job's files.
[[nodiscard]] std::vector<ServedRange> ServedForJob(const std::string& accessLog, size_t fromLine,
                                                    const std::vector<JobFile>& files);

// Bytes of each file served more than once (overlapping ranges).
[[nodiscard]] int64_t BytesServedTwice(const std::vector<ServedRange>& served);

// Asks nginx for `path` (any answer will do) at `baseUrl` trusting `caFile`:
// the request's connection, logged under that path, separates the
// connections opened before it from those opened after.
[[nodiscard]] bool RequestMarker(const std::string& baseUrl, const std::string& path, const std::string& caFile);
// The connection of the first request for `path` in the log, -1 when none.
[[nodiscard]] int64_t MarkerConnection(const std::string& accessLog, const std::string& path);

// The requests for the job's files on connections opened after `connection`.
[[nodiscard]] std::vector<ServedRange> ServedAfter(const std::string& accessLog, int64_t connection,
                                                   const std::vector<JobFile>& files);

// Bytes of `served` that `saved` vouched for.
[[nodiscard]] int64_t SavedBytesServedAgain(const std::vector<ServedRange>& served,
                                            const std::vector<SavedRange>& saved);

}  // namespace zrn::test
