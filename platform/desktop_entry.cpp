#include "platform/desktop_entry.h"

#include <sstream>

namespace zrn::platform {

namespace {

constexpr char kGroupHeader[] = "[Desktop Entry]";

// These are the characters that take a backslash inside a quoted Exec argument.
bool NeedsQuoteEscape(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

std::string UnescapeString(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A lone backslash at the end of the value is kept as it is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    char next = value[++i];
    switch (next) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // An unknown escape is kept with its backslash, so the Exec layer still sees, for example,
      // \$.
      default: out += '\\'; out += next; break;
    }
  }
  return out;
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  // A trailing \r is trimmed as well, so a line ending in CRLF reads like one ending in LF.
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

std::string UndoublePercent(const std::string& arg) {
  std::string out;
  for (size_t i = 0; i < arg.size(); ++i) {
    out += arg[i];
    // "%%" becomes "%", undoing the doubling done in QuoteExecProgram.
    if (arg[i] == '%' && i + 1 < arg.size() && arg[i + 1] == '%') ++i;
  }
  return out;
}

}  // namespace

std::optional<std::string> QuoteExecProgram(const std::string& program) {
  std::string quoted = "\"";
  for (char c : program) {
    // Control characters cannot be stored in a one-line value, so the path is refused.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    if (NeedsQuoteEscape(c)) quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    value += c;
    if (c == '\\') value += '\\';
  }
  return value;
}

std::optional<std::vector<std::string>> SplitExecValue(const std::string& value) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < value.size()) {
    if (value[i] == ' ') {
      ++i;
      continue;
    }
    std::string arg;
    if (value[i] == '"') {
      for (++i; i < value.size() && value[i] != '"'; ++i) {
        // Only a backslash before one of the four escapable characters is dropped; any other
        // backslash stays literal.
        if (value[i] == '\\' && i + 1 < value.size() && NeedsQuoteEscape(value[i + 1])) ++i;
        arg += value[i];
      }
      if (i == value.size()) return std::nullopt;  // no closing quote
      ++i;
      // A quoted argument must end at a space or at the end of the value, so "a"b is refused.
      if (i < value.size() && value[i] != ' ') return std::nullopt;
    } else {
      // Unquoted arguments are taken exactly as written, with no escape handling.
      for (; i < value.size() && value[i] != ' '; ++i) arg += value[i];
    }
    args.push_back(UndoublePercent(arg));
  }
  return args;
}

std::map<std::string, std::string> ReadDesktopEntryGroup(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Any other group header stops key collection until [Desktop Entry] appears again.
      inside = line == kGroupHeader;
      continue;
    }
    size_t equals = line.find('=');
    if (!inside || equals == std::string::npos) continue;
    // emplace keeps the first value of a repeated key.
    keys.emplace(Trim(line.substr(0, equals)), UnescapeString(Trim(line.substr(equals + 1))));
  }
  return keys;
}

}  // namespace zrn::platform
