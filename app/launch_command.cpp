/*
 * Maps the arguments after the program path onto a LaunchCommand; unmatched input keeps the
 * interactive defaults, and set_language fills only its two option fields.
 */
#include "app/launch_command.h"

namespace zrn {

namespace {

// Empty values leave both flag and field untouched; longer ones keep their first kMaxOptionLength
// characters, so 40 characters become 31.
void SetOption(const std::string& value, bool* given, std::string* stored) {
  if (value.empty()) return;
  *given = true;
  *stored = value.substr(0, kMaxOptionLength);
}

}  // namespace

bool LaunchCommand::TextAntiAlias() const {
  return !hasAntiAliasSelector || antiAliasSelector == "text_anti_alias" || antiAliasSelector == "taa";
}

LaunchCommand ParseLaunchCommand(const std::vector<std::string>& args) {
  LaunchCommand command;
  // Element counts include the program path, as the launcher's callers count them.
  size_t elements = args.size() + 1;
  // Four args such as replace a b c make five elements; a fifth arg falls through to interactive.
  if (elements == 5 && args[0] == "replace") {
    command.mode = LaunchCommand::Mode::kReplace;
    command.source = args[1];
    command.target = args[2];
    command.program = args[3];
  } else if (elements == 3 && args[0] == "make_version") {
    command.mode = LaunchCommand::Mode::kMakeVersion;
    command.version = args[1];
  } else if ((elements == 3 || elements == 4) && args[0] == "set_language") {
    SetOption(args[1], &command.hasLanguageOverride, &command.languageOverride);
    if (elements == 4) SetOption(args[2], &command.hasAntiAliasSelector, &command.antiAliasSelector);
  }
  return command;
}

}  // namespace zrn
