/*
 * Path helpers built on POSIX calls and std::filesystem. They normalize separators, join and split
 * paths, list folders, create and delete trees, and validate relative names that arrive from
 * outside. The listing helpers share ListEntries, which sorts entries so results come in a stable
 * order, and IsRealDirectory, so a link to a folder is never descended. ConfinedJoin combines
 * IsConfinedRelativePath with OpenBeneath probes to accept a relative path only when none of its
 * existing parts is a symbolic link. Failures come back as false or -1.
 */
#include "files/path_util.h"

#include "files/open_beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace zrn {

namespace {

std::string WithForwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Sorted entries of `folder`; false when it cannot be listed.
bool ListEntries(const std::string& folder, std::vector<fs::directory_entry>* entries) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return false;
  for (const fs::directory_entry& entry : it) entries->push_back(entry);
  // Sorting compares whole paths, which within one folder is byte order of the names.
  std::sort(entries->begin(), entries->end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  return true;
}

bool IsRealDirectory(const fs::directory_entry& entry) {
  std::error_code error;
  // is_directory follows links, so the is_symlink test is what excludes a link to a folder.
  return entry.is_directory(error) && !entry.is_symlink(error);
}

}  // namespace

std::string NormalizePath(const std::string& path, bool trailing) {
  std::string result = WithForwardSlashes(path);
  if (trailing) {
    // "a\\b" becomes "a/b/" here, and even an empty path becomes "/". Without `trailing`, "a//"
    // becomes "a".
    if (result.empty() || result.back() != '/') result += '/';
  } else {
    while (!result.empty() && result.back() == '/') result.pop_back();
  }
  return result;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  // JoinPath("a/", "b") gives "a/b"; `name` itself is not normalized.
  return NormalizePath(folder, true) + name;
}

bool SplitPath(const std::string& path, std::string* folder, std::string* name) {
  std::string normal = WithForwardSlashes(path);
  size_t last = normal.rfind('/');
  // "a/b/c.txt" splits into "a/b" and "c.txt", and "a/" gives an empty name. A separator only at
  // position 0 is refused.
  if (last == std::string::npos || last == 0) return false;
  *folder = normal.substr(0, last);
  *name = normal.substr(last + 1);
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateFolders(const std::string& path) {
  if (path.empty()) return false;
  std::string normal = NormalizePath(path, true);
  // Starting at 1 keeps the leading "/" of an absolute path from producing an empty prefix. "a/b"
  // becomes "a/b/", so mkdir runs for "a" and then for "a/b".
  for (size_t i = 1; i < normal.size(); ++i) {
    if (normal[i] != '/') continue;
    std::string prefix = normal.substr(0, i);
    if (prefix == "." || prefix == "..") continue;
    mkdir(prefix.c_str(), 0755);  // existing folders and failures are fine here
  }
  return true;
}

bool DeleteFolderTree(const std::string& folder) {
  std::error_code error;
  // remove_all never follows symbolic links: a link inside the tree is
  // unlinked, its target stays.
  fs::remove_all(folder, error);
  // symlink_status makes a link left at `folder` still count as present. A folder that never
  // existed gives true.
  return !fs::exists(fs::symlink_status(folder, error));
}

namespace {

void CollectFiles(const std::string& folder, const std::vector<std::string>& excluded,
                  std::vector<std::string>* files) {
  std::vector<fs::directory_entry> entries;
  if (!ListEntries(folder, &entries)) return;
  for (const fs::directory_entry& entry : entries) {
    std::string name = entry.path().filename().string();
    std::string full = folder + "/" + name;
    std::error_code error;
    if (IsRealDirectory(entry)) {
      // The exclusion list matches the bare folder name at any depth.
      if (std::find(excluded.begin(), excluded.end(), name) == excluded.end()) CollectFiles(full, excluded, files);
    } else if (entry.is_regular_file(error)) {
      files->push_back(full);
    }
  }
}

}  // namespace

int ListFilesRecursive(const std::string& folder, const std::vector<std::string>& excluded,
                       std::vector<std::string>* files) {
  files->clear();
  std::vector<fs::directory_entry> probe;
  std::string root = NormalizePath(folder, false);
  // This probe separates an unlistable root (-1) from an empty one (0), because CollectFiles skips
  // any folder it cannot list.
  if (!ListEntries(root, &probe)) return -1;
  CollectFiles(root, excluded, files);
  return static_cast<int>(files->size());
}

int ListSubfolders(const std::string& folder, std::vector<std::string>* names) {
  names->clear();
  std::vector<fs::directory_entry> entries;
  if (!ListEntries(folder, &entries)) return -1;
  for (const fs::directory_entry& entry : entries) {
    if (IsRealDirectory(entry)) names->push_back(entry.path().filename().string());
  }
  return static_cast<int>(names->size());
}

bool IsConfinedRelativePath(const std::string& relative) {
  std::string normal = NormalizePath(relative, false);
  if (normal.empty() || normal.front() == '/' || normal.size() > kMaxPathBytes) return false;
  // NUL ends a path early; other control bytes make names no tool shows.
  auto control = [](unsigned char c) { return c < 0x20 || c == 0x7f; };
  if (std::any_of(normal.begin(), normal.end(), control)) return false;
  size_t start = 0;
  // For "a//b" an empty part is found and the path is refused. Trailing "/" were already stripped,
  // so a final empty part never arises.
  while (start <= normal.size()) {
    size_t end = normal.find('/', start);
    if (end == std::string::npos) end = normal.size();
    std::string part = normal.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.size() > kMaxNameBytes) return false;
    start = end + 1;
  }
  return true;
}

std::string PrintableName(const std::string& name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(name.size());
  for (unsigned char c : name) {
    // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable, while a newline becomes
    // "\x0a".
    if (c >= 0x20 && c != 0x7f) {
      shown += static_cast<char>(c);
      continue;
    }
    shown += "\\x";
    shown += kHex[c >> 4];
    shown += kHex[c & 0xf];
  }
  return shown;
}

namespace {

// Whether every existing part of `relative` below `root` is reached without
// a symbolic link (the last part included); the kernel walks the path.
bool ExistingPartsHaveNoLinks(const std::string& root, const std::string& relative) {
  // When the whole path opens, every part exists and none is a link.
  const int whole = OpenBeneath(root, relative, O_PATH | O_NOFOLLOW);
  if (whole >= 0) {
    close(whole);
    return true;
  }
  // Only a missing part is acceptable. ELOOP or any other error rejects the path.
  if (errno != ENOENT) return false;
  std::string prefix;
  // "a/b/c" probes "a", then "a/b", then "a/b/c". The first missing part returns true, since
  // nothing below it exists.
  for (const std::string& part : SplitText(relative, '/')) {
    prefix += (prefix.empty() ? "" : "/") + part;
    const int fd = OpenBeneath(root, prefix, O_PATH | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT;
    close(fd);
  }
  return true;
}

}  // namespace

bool ConfinedJoin(const std::string& root, const std::string& relative, std::string* full) {
  if (!IsConfinedRelativePath(relative)) return false;
  const std::string base = NormalizePath(root, false);
  // An empty root means the current directory.
  const std::string folder = base.empty() ? "." : base;
  const std::string normal = NormalizePath(relative, false);
  if (!IsDirectory(folder) || !ExistingPartsHaveNoLinks(folder, normal)) return false;
  *full = folder + "/" + normal;
  return true;
}

std::vector<std::string> SplitText(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  // A NUL separator gives no pieces.
  if (text.empty() || separator == '\0') return pieces;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    // "a,,b" gives "a", "", "b"; ",a" gives "", "a"; "a," gives only "a".
    start = end + 1;
  }
  return pieces;
}

}  // namespace zrn
