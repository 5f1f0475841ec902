#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>

#include "platform/atomic_file.h"
#include "platform/descriptor_io.h"
#include "platform/unique_fd.h"

namespace zrn {

namespace {

using platform::UniqueFd;

bool CopyRange(int from, int to, off_t at, off_t length) {
  std::string buffer(static_cast<size_t>(std::min<off_t>(length, off_t{1} << 20)), '\0');
  while (length > 0) {
    const ssize_t got = pread(from, buffer.data(), static_cast<size_t>(std::min<off_t>(length, buffer.size())), at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (!platform::WriteAt(to, buffer.data(), static_cast<size_t>(got), at)) return false;
    at += got;
    length -= got;
  }
  return true;
}

// Copies the first `size` bytes of `from`, extent by extent: holes stay
// holes, so a sparse file stays sparse (a file system that cannot tell
// them apart is copied whole).
bool CopyContent(int from, int to, off_t size) {
  for (off_t at = 0; at < size;) {
    off_t data = lseek(from, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // nothing but a hole up to the end
    if (data < 0) data = at;
    off_t hole = lseek(from, data, SEEK_HOLE);
    if (hole < 0 || hole > size) hole = size;
    if (!CopyRange(from, to, data, hole - data)) return false;
    at = hole;
  }
  return ftruncate(to, size) == 0;
}

// Fills an exclusive temporary beside `leaf` in `folder`, flushes it and
// renames it over `leaf`: readers see the old or the new file, never a part.
bool ReplaceInFolder(int folder, const std::string& leaf, mode_t mode, const std::function<bool(int)>& fill) {
  // Created exclusively: whatever lies under the temporary's name (a
  // left-over of a crashed run with the same process id, or a planted link)
  // goes first, and the open never reuses or follows it.
  const std::string temporary = leaf + ".tmp" + std::to_string(getpid());
  unlinkat(folder, temporary.c_str(), 0);
  UniqueFd target(openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!target.valid()) return false;
  const bool written = fill(target.get()) && fchmod(target.get(), mode) == 0 && fdatasync(target.get()) == 0;
  if (!target.Close() || !written || renameat(folder, temporary.c_str(), folder, leaf.c_str()) != 0) {
    unlinkat(folder, temporary.c_str(), 0);
    return false;
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return fd.valid() && ReadWholeDescriptor(fd.get(), bytes);
}

bool ReadWholeDescriptor(int fd, std::string* bytes) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) return false;
  bytes->clear();
  bytes->reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    bytes->append(buffer, static_cast<size_t>(got));
    at += got;
  }
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  // A link in the file's place is never written through.
  UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  return fd.valid() && platform::WriteAll(fd.get(), bytes.data(), bytes.size()) && fd.Close();
}

bool WriteWholeFileAtomic(const std::string& path, std::string_view bytes) {
  return platform::WriteFileAtomic(path, bytes, 0644);
}

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  // A link in the source's place is not copied from: its target may lie anywhere.
  UniqueFd source(open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  const size_t slash = to.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
  UniqueFd target(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return source.valid() && target.valid() && CopyIntoFolder(source.get(), target.get(), to.substr(slash + 1));
}

bool CopyIntoFolder(int source, int folder, const std::string& leaf) {
  struct stat info {};
  if (fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return ReplaceInFolder(folder, leaf, info.st_mode & 07777,
                         [&](int target) { return CopyContent(source, target, info.st_size); });
}

bool WriteIntoFolder(int folder, const std::string& leaf, const std::string& bytes) {
  return ReplaceInFolder(folder, leaf, 0644,
                         [&](int target) { return platform::WriteAll(target, bytes.data(), bytes.size()); });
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
