/*
 * Parses a language file's "id=text" lines into a sorted map and serves lookups, with overrides
 * replacing the texts of ids already loaded. LoadText strips a leading UTF-8 byte order mark,
 * splits at line feeds and trims blanks and control bytes, so CRLF files load the same way. Lookup
 * expands the escapes of whichever text it picks.
 */
#include "kit/base/string_table.h"

#include <fstream>
#include <sstream>
#include <string_view>

namespace kit {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Blanks and control characters below code 30.
bool IsTrimmed(char c) { return c == ' ' || static_cast<unsigned char>(c) < 30; }

// The unsigned cast in IsTrimmed keeps UTF-8 bytes, which are negative as signed char, from being
// trimmed.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

void StringTable::LoadText(const std::string& bytes) {
  Clear();
  std::string_view rest(bytes);
  if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = Trim(rest.substr(0, end));
    // A last line without a line feed takes the rest of the text and ends the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const size_t equals = line.find('=');
    // Exactly one "=": a text holding a second one is not an entry at all.
    if (equals == std::string_view::npos || line.find('=', equals + 1) != std::string_view::npos) continue;
    const std::string_view id = Trim(line.substr(0, equals));
    // A line such as "; a=b" yields an id containing ';', so it is skipped.
    if (id.empty() || id.find(';') != std::string_view::npos) continue;
    // When an id repeats, the later line's text is kept.
    entries_[std::string(id)] = std::string(Trim(line.substr(equals + 1)));
  }
}

bool StringTable::LoadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  if (file) bytes << file.rdbuf();
  LoadText(bytes.str());
  // On an unreadable file, LoadText still runs on no bytes and empties both tables.
  return static_cast<bool>(file);
}

void StringTable::Clear() {
  entries_.clear();
  overrides_.clear();
}

void StringTable::SetOverride(const std::string& id, const std::string& text) { overrides_[id] = text; }

std::string StringTable::Lookup(const std::string& id) const {
  const auto entry = entries_.find(id);
  // An override for an id absent from the loaded table is never returned.
  if (entry == entries_.end()) return {};
  const auto override_entry = overrides_.find(id);
  return ExpandStringEscapes(override_entry != overrides_.end() ? override_entry->second : entry->second);
}

std::vector<std::string> StringTable::Ids() const {
  std::vector<std::string> ids;
  ids.reserve(entries_.size());
  for (const auto& [id, text] : entries_) ids.push_back(id);
  return ids;
}

std::string ExpandStringEscapes(const std::string& text) {
  std::string expanded;
  expanded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The typed sequence "a\nb" gives a, line feed, b. A lone trailing backslash or a sequence
    // such as "\t" stays as it is.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'r')) {
      expanded += text[i + 1] == 'n' ? '\n' : '\r';
      ++i;
    } else {
      expanded += text[i];
    }
  }
  return expanded;
}

}  // namespace kit
