/*
 * Picks the per-user runtime folder: $ZRN_RUNTIME_DIR as given, else a subfolder of
 * $XDG_RUNTIME_DIR, else one below the cache home. It then makes sure the folder exists, is a real
 * folder owned by the current user and has mode 0700 before handing out its path.
 */
#include "platform/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform_names.h"
#include "platform/user_folders.h"

namespace zrn::platform {

namespace {

constexpr mode_t kPrivateMode = 0700;

bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

std::string ErrnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// mkdir -p with mode 0700 for every folder it creates.
bool MakeFolders(const std::string& path, std::string* error) {
  // Creates each prefix that ends before a slash, skipping the root; for "/run/u/z" it tries
  // "/run", then "/run/u", then the whole path. A part that already exists is accepted, and
  // EnsureRuntimeDir checks the final folder afterwards.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && mkdir(prefix.c_str(), kPrivateMode) != 0 && errno != EEXIST) {
      return Fail(error, ErrnoText("cannot create runtime folder", prefix));
    }
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

std::string RuntimeDirPath() {
  std::string own = AbsoluteEnvPath(names::kRuntimeDirVariable);
  if (!own.empty()) return own;
  std::string xdg = AbsoluteEnvPath(names::kXdgRuntimeDirVariable);
  if (!xdg.empty()) return xdg + "/" + names::kRuntimeFolderName;
  const std::string cache = CacheHomeFolder();
  return cache.empty() ? std::string() : cache + "/" + names::kFallbackRuntimeFolder;
}

bool EnsureRuntimeDir(std::string* path, std::string* error) {
  std::string folder = RuntimeDirPath();
  if (folder.empty()) return Fail(error, "no runtime folder: neither a runtime nor a home folder is known");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!MakeFolders(folder, error)) return false;
  struct stat info {};
  // lstat does not follow a symbolic link, so a link in place of the folder fails the directory
  // check.
  if (lstat(folder.c_str(), &info) != 0) return Fail(error, ErrnoText("cannot inspect runtime folder", folder));
  if (!S_ISDIR(info.st_mode)) return Fail(error, "runtime folder " + folder + " is not a directory");
  if (info.st_uid != getuid()) {
    return Fail(error, "runtime folder " + folder + " belongs to user " + std::to_string(info.st_uid) +
                           ", not to us (" + std::to_string(getuid()) + ")");
  }
  if ((info.st_mode & 07777) != kPrivateMode && chmod(folder.c_str(), kPrivateMode) != 0) {
    return Fail(error, ErrnoText("cannot make runtime folder private", folder));
  }
  *path = folder;
  return true;
}

}  // namespace zrn::platform
