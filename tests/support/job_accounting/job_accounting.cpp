/*
 * Measures a launcher job from outside: its files and their ".cfg" resume files on disk, and nginx
 * access-log lines parsed into served ranges. A resume file is JSON with an md5 and an infoList of
 * segments, each with index, begin and end; a segment starts at index × kSegmentLength, and a
 * begin past that start means the bytes between lie on disk. ParseAccessLog feeds ServedForJob,
 * MarkerConnection and ServedAfter, whose ranges BytesServedTwice and SavedBytesServedAgain
 * compare with each other and with SavedRanges. JobWatcher keeps the last resume text per file, so
 * CountResumeSaves counts changes across calls.
 */
#include "tests/support/job_accounting/job_accounting.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "files/file_io.h"
#include "files/json_util.h"

namespace zrn::test {
namespace {

constexpr int64_t kSegmentLength = 33554432;

// A file that does not exist yet counts as 0 bytes.
int64_t FileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

// True when a resume file's text names bytes on disk past a segment's start.
bool NamesBytesOnDisk(const Json::Value& resume) {
  for (const Json::Value& segment : resume["infoList"]) {
    // Segment index 2 starts at 67,108,864: begin 67,108,864 names nothing yet, begin 67,200,000
    // names bytes on disk.
    if (segment["begin"].asInt64() > segment["index"].asInt64() * kSegmentLength) return true;
  }
  return false;
}

std::vector<ServedRange> ParseAccessLog(const std::string& log, size_t fromLine) {
  std::vector<ServedRange> served;
  std::istringstream lines(log);
  std::string line;
  for (size_t number = 0; std::getline(lines, line); ++number) {
    // Line numbers start at 0, so fromLine equal to LineCount of an earlier log skips exactly
    // those lines.
    if (number < fromLine) continue;
    // <conn> <proto> <status> <method> "<uri>" "<range>" <bytes>
    const size_t uriOpen = line.find('"');
    const size_t uriClose = line.find('"', uriOpen + 1);
    const size_t rangeOpen = line.find('"', uriClose + 1);
    const size_t rangeClose = line.find('"', rangeOpen + 1);
    // A line without four quotes, such as a trailing empty one, is skipped.
    if (rangeClose == std::string::npos) continue;
    ServedRange entry;
    // stoll reads the leading connection number and stops at the space; a line not starting with a
    // number throws.
    entry.connection = std::stoll(line);
    entry.uri = line.substr(uriOpen + 1, uriClose - uriOpen - 1);
    const std::string range = line.substr(rangeOpen + 1, rangeClose - rangeOpen - 1);
    // Only the start of "bytes=N-..." is kept; a request without such a range keeps start 0, as a
    // whole-file request begins there.
    if (range.rfind("bytes=", 0) == 0) entry.start = std::stoll(range.substr(6));
    // The byte count after the closing quote; stoll skips the space before it.
    entry.bytes = std::stoll(line.substr(rangeClose + 1));
    served.push_back(entry);
  }
  return served;
}

}  // namespace

int64_t JobWatcher::JobBytes() const {
  int64_t total = 0;
  for (const JobFile& file : files_) total += file.size;
  return total;
}

int64_t JobWatcher::BytesOnDisk() const {
  int64_t total = 0;
  // Each file is clamped to its expected size, so a longer file cannot push the total past
  // JobBytes.
  for (const JobFile& file : files_) total += std::min(FileSize(file.local), file.size);
  return total;
}

int JobWatcher::CountResumeSaves() {
  for (const JobFile& file : files_) {
    std::string text;
    // Unreadable or unchanged resume texts are skipped; a changed text is remembered even when it
    // fails to parse or names no bytes, so it is not counted later either.
    if (!ReadWholeFile(file.local + ".cfg", &text) || text == lastResume_[file.local]) continue;
    lastResume_[file.local] = text;
    Json::Value resume;
    if (ParseJson(text, &resume) && NamesBytesOnDisk(resume)) ++saves_;
  }
  return saves_;
}

// Missing paths are skipped, so a file appearing or vanishing also changes the result; nanosecond
// modification times catch two writes within one second.
std::string JobWatcher::Fingerprint() const {
  std::string fingerprint;
  for (const JobFile& file : files_) {
    for (const std::string& path : {file.local, file.local + ".cfg"}) {
      struct stat info {};
      if (::stat(path.c_str(), &info) != 0) continue;
      fingerprint += path + ' ' + std::to_string(info.st_size) + ' ' + std::to_string(info.st_mtim.tv_sec) + '.' +
                     std::to_string(info.st_mtim.tv_nsec) + '\n';
    }
  }
  return fingerprint;
}

std::vector<SavedRange> JobWatcher::SavedRanges() const {
  std::vector<SavedRange> saved;
  for (const JobFile& file : files_) {
    std::string text;
    Json::Value resume;
    if (!ReadWholeFile(file.local + ".cfg", &text) || !ParseJson(text, &resume)) continue;
    // A resume file for other content, such as a previous release of the file, vouches for
    // nothing.
    if (resume["md5"].asString() != file.md5) continue;
    for (const Json::Value& segment : resume["infoList"]) {
      const int64_t start = segment["index"].asInt64() * kSegmentLength;
      // A finished segment counts only up to its end: index 0, begin 40,000, end 29,999 gives [0,
      // 30,000).
      const int64_t begin = std::min(segment["begin"].asInt64(), segment["end"].asInt64() + 1);
      if (begin > start) saved.push_back({file.uri, start, begin});
    }
  }
  return saved;
}

int64_t Total(const std::vector<SavedRange>& saved) {
  int64_t total = 0;
  for (const SavedRange& range : saved) total += range.begin - range.segmentStart;
  return total;
}

// Counts newlines, so a last line without one is not counted.
size_t LineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

std::vector<ServedRange> ServedForJob(const std::string& accessLog, size_t fromLine,
                                      const std::vector<JobFile>& files) {
  std::vector<ServedRange> served;
  for (const ServedRange& entry : ParseAccessLog(accessLog, fromLine)) {
    for (const JobFile& file : files) {
      // Exact URI match; a request for another path, such as the marker, is dropped.
      if (entry.uri == file.uri) served.push_back(entry);
    }
  }
  return served;
}

// Per URI, ranges are sorted and swept: the excess of their summed lengths over the length they
// cover is served twice. [0, 100) and [50, 150) sum to 200 and cover 150, giving 50. Zero-byte
// requests are left out.
int64_t BytesServedTwice(const std::vector<ServedRange>& served) {
  std::map<std::string, std::vector<std::pair<int64_t, int64_t>>> ranges;
  for (const ServedRange& entry : served) {
    if (entry.bytes > 0) ranges[entry.uri].push_back({entry.start, entry.start + entry.bytes});
  }
  int64_t twice = 0;
  for (auto& [uri, list] : ranges) {
    std::sort(list.begin(), list.end());
    int64_t covered = 0, reach = 0, sum = 0;
    for (const auto& [from, to] : list) {
      sum += to - from;
      const int64_t begin = std::max(from, reach);
      if (to > begin) covered += to - begin;
      reach = std::max(reach, to);
    }
    twice += sum - covered;
  }
  return twice;
}

bool RequestMarker(const std::string& baseUrl, const std::string& path, const std::string& caFile) {
  CURL* handle = curl_easy_init();
  if (handle == nullptr) return false;
  // The leading slash is dropped because the base URL already ends in one.
  const std::string url = baseUrl + (path.front() == '/' ? path.substr(1) : path);
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
  // A HEAD request: nothing is downloaded, and any HTTP status counts as success since only the
  // transfer result is checked.
  curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, 10L);
  const CURLcode result = curl_easy_perform(handle);
  curl_easy_cleanup(handle);
  return result == CURLE_OK;
}

int64_t MarkerConnection(const std::string& accessLog, const std::string& path) {
  for (const ServedRange& entry : ParseAccessLog(accessLog, 0)) {
    if (entry.uri == path) return entry.connection;
  }
  return -1;
}

std::vector<ServedRange> ServedAfter(const std::string& accessLog, int64_t connection,
                                     const std::vector<JobFile>& files) {
  std::vector<ServedRange> served = ServedForJob(accessLog, 0, files);
  // The marker's own connection is dropped too, since only connections numbered above it remain.
  std::erase_if(served, [&](const ServedRange& entry) { return entry.connection <= connection; });
  return served;
}

int64_t SavedBytesServedAgain(const std::vector<ServedRange>& served, const std::vector<SavedRange>& saved) {
  int64_t again = 0;
  for (const ServedRange& entry : served) {
    for (const SavedRange& range : saved) {
      if (entry.uri != range.uri || entry.bytes == 0) continue;
      // The overlap of a served range with a saved one: served start 0, 500 bytes against saved
      // [0, 300) adds 300.
      const int64_t from = std::max(entry.start, range.segmentStart);
      const int64_t to = std::min(entry.start + entry.bytes, range.begin);
      if (to > from) again += to - from;
    }
  }
  return again;
}

}  // namespace zrn::test
