// The files of one benchmark download: one line per file, "<md5> <size>
// <path>", the path relative to the server's root and to the output folder.
// Read once on the main thread before the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zrn::dlbench {

struct ListedFile {
  std::string md5;
  int64_t size = 0;
  std::string path;
};

class DownloadList {
 public:
  // False with a reason (file and line) for an unreadable file, a malformed
  // line, or a path that is absolute or has a ".." component.
  [[nodiscard]] bool Read(const std::string& listFile, std::string* error);

  [[nodiscard]] const std::vector<ListedFile>& files() const { return files_; }
  [[nodiscard]] int64_t totalBytes() const { return totalBytes_; }

 private:
  std::vector<ListedFile> files_;
  int64_t totalBytes_ = 0;
};

}  // namespace zrn::dlbench
