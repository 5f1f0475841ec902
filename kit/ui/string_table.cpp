/*
 * Parses language files into id-to-text pairs and answers lookups, with an override table that the
 * launcher fills. Load builds only the main table. Get returns an override only for ids the main
 * table already has, and expands \n and \r escapes at lookup.
 */
#include "kit/ui/string_table.h"

namespace kit::ui {
namespace {

// Bytes below 30 and spaces are trimmed, which covers tabs and the CR of CRLF lines.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) < 30 || c == ' '; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return text;
}

std::string ExpandEscapes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only \n and \r are escapes; any other backslash and a trailing one are copied unchanged.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'r')) {
      out.push_back(text[i + 1] == 'n' ? '\n' : '\r');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

void StringTable::Load(std::string_view fileText) {
  Clear();
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // A UTF-8 byte order mark at the start would otherwise become part of the first id.
  if (fileText.substr(0, kBom.size()) == kBom) fileText.remove_prefix(kBom.size());
  while (!fileText.empty()) {
    size_t end = fileText.find('\n');
    std::string_view line = Trim(fileText.substr(0, end));
    fileText = end == std::string_view::npos ? std::string_view() : fileText.substr(end + 1);
    size_t eq = line.find('=');
    // Lines with no '=' or more than one are skipped, so a value can never contain '='.
    if (eq == std::string_view::npos || line.find('=', eq + 1) != std::string_view::npos) continue;
    std::string_view id = Trim(line.substr(0, eq));
    // Ids containing ';' are skipped; a repeated id keeps its last value.
    if (id.find(';') != std::string_view::npos) continue;
    main_[std::string(id)] = std::string(Trim(line.substr(eq + 1)));
  }
}

void StringTable::Clear() {
  main_.clear();
  overrides_.clear();
}

void StringTable::SetOverride(const std::string& id, const std::string& text) { overrides_[id] = text; }

std::string StringTable::Get(const std::string& id) const {
  auto found = main_.find(id);
  // An id missing from the main table gives an empty string even if an override exists.
  if (found == main_.end()) return {};
  auto over = overrides_.find(id);
  return ExpandEscapes(over != overrides_.end() ? over->second : found->second);
}

}  // namespace kit::ui
