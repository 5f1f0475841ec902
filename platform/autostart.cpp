/*
 * Manages XDG autostart entries: it derives the file path from the config home and the name,
 * writes generated entry text atomically unless it is already identical, and reads back the first
 * Exec argument of an enabled entry. Exec is written with QuoteExecProgram and read with
 * ReadDesktopEntryGroup and SplitExecValue, so a written program reads back unchanged.
 */
#include "platform/autostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/desktop_entry.h"
#include "platform/user_folders.h"

namespace zrn::platform {

namespace {

// Larger entry files fail ReadSmallFile and so count as absent, or as different.
constexpr size_t kMaxEntryBytes = 64 * 1024;

// The argument vector of an enabled entry, or nothing.
std::optional<std::vector<std::string>> ReadEnabledCommand(const std::string& path) {
  std::string text;
  if (path.empty() || !ReadSmallFile(path, kMaxEntryBytes, &text)) return std::nullopt;
  auto keys = ReadDesktopEntryGroup(text);
  // operator[] inserts an empty value for a missing key, and an empty value equals neither string,
  // so missing keys leave the entry enabled.
  if (keys["Hidden"] == "true" || keys["X-GNOME-Autostart-enabled"] == "false") return std::nullopt;
  auto exec = keys.find("Exec");
  if (exec == keys.end()) return std::nullopt;
  auto args = SplitExecValue(exec->second);
  // An empty Exec or an unclosed quote gives no command, so the caller can rely on front()
  // existing.
  if (!args || args->empty()) return std::nullopt;
  return args;
}

// A key line, or nothing for an empty value; values never hold line breaks.
std::string KeyLine(const std::string& key, const std::string& value) {
  // A value with a line break is dropped entirely; writing it would start another key line.
  if (value.empty() || value.find_first_of("\r\n") != std::string::npos) return {};
  return key + "=" + value + "\n";
}

std::string EntryText(const std::string& name, const std::string& exec, const AutostartLook& look) {
  return "[Desktop Entry]\n"
         "Type=Application\n" +
         KeyLine("Name", look.displayName.empty() ? name : look.displayName) + "Exec=" + exec + "\n" +
         KeyLine("Icon", look.icon) + KeyLine("StartupWMClass", look.startupWmClass) +
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace

std::string AutostartFilePath(const std::string& name) {
  std::string config = ConfigHomeFolder();
  if (!IsPlainFileName(name) || config.empty()) return {};
  return config + "/autostart/" + name + ".desktop";
}

int SetAutostart(const std::string& name, const std::string& program, const AutostartLook& look) {
  std::string path = AutostartFilePath(name);
  std::optional<std::string> exec = QuoteExecProgram(program);
  // A relative program path is refused, as is a name that gives no path.
  if (path.empty() || !exec || program.empty() || program[0] != '/') return -1;
  const std::string text = EntryText(name, *exec, look);
  std::string existing;
  // An entry of an older launcher (without icon or class) is brought up to date.
  if (ReadSmallFile(path, kMaxEntryBytes, &existing) && existing == text) return 0;
  // Taking the last two components off the path gives the ".../autostart" folder and the config
  // home above it.
  std::string folder = path.substr(0, path.rfind('/'));
  std::string config = folder.substr(0, folder.rfind('/'));
  // mkdir is not recursive, so the config home is created before autostart. Existing folders keep
  // their own modes.
  for (const std::string& dir : {config, folder}) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  }
  return WriteFileAtomic(path, text, 0644) ? 1 : -1;
}

bool RemoveAutostart(const std::string& name) {
  std::string path = AutostartFilePath(name);
  if (path.empty()) return false;
  // A missing file counts as removed.
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool ReadAutostart(const std::string& name, std::string* program) {
  auto command = ReadEnabledCommand(AutostartFilePath(name));
  if (!command) return false;
  if (program != nullptr) *program = command->front();
  return true;
}

}  // namespace zrn::platform
