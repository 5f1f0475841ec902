/*
 * Keeps only the log's path: Open creates a missing folder and truncates the file once, and each
 * Write reopens it for appending. A Write before Open, or with an empty path, writes nothing.
 */
#include "transfer/trace_log.h"

#include <fcntl.h>
#include <unistd.h>

#include "files/path_util.h"
#include "platform/descriptor_io.h"
#include "platform/unique_fd.h"

namespace zrn {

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
  const platform::UniqueFd fd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (!fd.valid()) return;
  const std::string text = line + "\n";
  (void)platform::WriteAll(fd.get(), text.data(), text.size());
}

}  // namespace zrn
