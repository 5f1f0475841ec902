// What the command line asks of this process. The launcher's maintenance
// modes are chosen by the exact element count and an exact, case-sensitive
// first argument; anything else starts the launcher normally.
#pragma once

#include <string>
#include <vector>

namespace zrn {

struct LaunchCommand {
  enum class Mode { kInteractive, kReplace, kMakeVersion };

  Mode mode = Mode::kInteractive;
  // kReplace: the file copied over `target`, and the program started afterwards.
  std::string source;
  std::string target;
  std::string program;
  // kMakeVersion: the version written into the launcher's map.
  std::string version;
  // "set_language": an override for this run only, and the anti-aliasing
  // selector; each applies only when given non-empty.
  bool hasLanguageOverride = false;
  std::string languageOverride;
  bool hasAntiAliasSelector = false;
  std::string antiAliasSelector;

  // Text anti-aliasing stays on without a selector and with exactly
  // "text_anti_alias" or "taa"; any other selector turns it off.
  [[nodiscard]] bool TextAntiAlias() const;
};

// Longest language code or selector kept; longer values are cut to this.
inline constexpr size_t kMaxOptionLength = 31;

// `args` are the elements after the program path (argv[1..]).
[[nodiscard]] LaunchCommand ParseLaunchCommand(const std::vector<std::string>& args);

}  // namespace zrn
