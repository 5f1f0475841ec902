/*
 * Resolves the user's home and XDG base folders from the environment at each call and checks
 * single file name components. The home falls back to the password database, and each XDG folder
 * falls back to a fixed subfolder of the home. Nothing is cached, so the next call sees a changed
 * environment.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace zrn::platform {

std::string AbsoluteEnvPath(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

std::string HomeFolder() {
  std::string home = AbsoluteEnvPath("HOME");
  if (!home.empty()) return home;
  // sysconf returns -1 when the system sets no limit; the buffer then takes 16384 bytes.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr) {
    return {};
  }
  return found->pw_dir;
}

namespace {

// Example: XDG_CACHE_HOME unset and HOME=/home/u gives "/home/u/.cache". With no home at all the
// result is empty, not a relative path.
std::string XdgFolder(const char* variable, const char* fallback_below_home) {
  std::string value = AbsoluteEnvPath(variable);
  if (!value.empty()) return value;
  std::string home = HomeFolder();
  if (home.empty()) return {};
  return home + "/" + fallback_below_home;
}

}  // namespace

std::string ConfigHomeFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string DataHomeFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string CacheHomeFolder() { return XdgFolder("XDG_CACHE_HOME", ".cache"); }

bool IsPlainFileName(const std::string& name) {
  constexpr size_t kMaxNameBytes = 200;
  if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c == '/' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace zrn::platform
