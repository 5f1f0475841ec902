#include "transfer/trace_log.h"

#include <fcntl.h>
#include <unistd.h>

#include "patch/path_util.h"
#include "transfer/error_detail.h"

namespace zrn {

namespace {

void WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void TraceLog::Open(const std::string& path) {
  path_ = path;
  std::string folder;
  std::string name;
  if (SplitPath(path, &folder, &name) && !IsDirectory(folder)) CreateFolders(folder);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

void TraceLog::Write(const std::string& line) const {
  if (path_.empty()) return;
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  WriteAll(fd, CutErrorDetail(line) + "\n");
  ::close(fd);
}

}  // namespace zrn
