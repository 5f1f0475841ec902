/*
 * Reads the /proc/self/exe link and cuts it at its last slash for the folder.
 */
#include "platform/executable_path.h"

#include <unistd.h>

#include <string_view>
#include <vector>

namespace zrn::platform {

bool ExecutablePath(std::string* path) {
  constexpr std::string_view kDeletedMark = " (deleted)";
  std::vector<char> buffer(4096);
  ssize_t size = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // A result that fills the whole buffer may be truncated, so it fails; readlink adds no
  // terminating zero.
  if (size <= 0 || static_cast<size_t>(size) >= buffer.size()) return false;
  std::string link(buffer.data(), static_cast<size_t>(size));
  // The mark is stripped only when no file carries the name with it, so a real path ending in it
  // survives.
  if (link.ends_with(kDeletedMark) && access(link.c_str(), F_OK) != 0) {
    link.resize(link.size() - kDeletedMark.size());
  }
  *path = link;
  return true;
}

bool ExecutableFolder(std::string* folder) {
  std::string path;
  if (!ExecutablePath(&path)) return false;
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  *folder = slash == 0 ? "/" : path.substr(0, slash);
  return true;
}

}  // namespace zrn::platform
