#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/descriptor_io.h"
#include "platform/unique_fd.h"

namespace zrn {

namespace {

using platform::UniqueFd;

std::string TemporarySibling(const std::string& path) {
  return path + ".tmp" + std::to_string(getpid());
}

bool CopyContent(int from, int to) {
  std::string buffer(1 << 20, '\0');
  for (;;) {
    ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    if (!platform::WriteAll(to, buffer.data(), static_cast<size_t>(got))) return false;
  }
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return false;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  bytes->clear();
  bytes->reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    bytes->append(buffer, static_cast<size_t>(got));
  }
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  return fd.valid() && platform::WriteAll(fd.get(), bytes.data(), bytes.size()) && fd.Close();
}

bool WriteWholeFileAtomic(const std::string& path, const std::string& bytes) {
  return platform::WriteFileAtomic(path, bytes, 0644);
}

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  UniqueFd source(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!source.valid() || fstat(source.get(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  std::string temporary = TemporarySibling(to);
  UniqueFd target(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!target.valid()) return false;
  bool copied = CopyContent(source.get(), target.get()) && fchmod(target.get(), info.st_mode & 07777) == 0 &&
                fdatasync(target.get()) == 0;
  if (!target.Close() || !copied || rename(temporary.c_str(), to.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

bool SyncFileSystemOf(const std::string& path) {
  UniqueFd target(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return target.valid() && syncfs(target.get()) == 0;
}

}  // namespace zrn
