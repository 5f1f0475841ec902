/*
 * Turns skin attribute strings into numbers, flags, rectangles, extents and colours, falling back
 * to zero or a default instead of failing. Rectangles and sizes split on commas with empty fields
 * dropped. ParseAttributeList stops at the first malformed pair and keeps the pairs before it.
 */
#include "kit/ui/attribute_values.h"

#include <charconv>
#include <cstdint>

namespace kit::ui {

int ParseInt(std::string_view text, int fallback) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit, so "12px" gives 12. Empty text, "abc" or an
  // out-of-range number give the fallback.
  return error == std::errc() && end != text.data() ? value : fallback;
}

bool ParseBool(std::string_view text) { return text == "true" || text == "1"; }

Rect ParseRect(std::string_view text) {
  std::vector<std::string> parts = SplitWords(text, ",");
  int v[4] = {0, 0, 0, 0};
  // "1,,3" splits into two words, giving {1,3,0,0}; only the first four words count.
  for (size_t i = 0; i < parts.size() && i < 4; ++i) v[i] = ParseInt(parts[i]);
  return {v[0], v[1], v[2], v[3]};
}

Size ParseSize(std::string_view text) {
  Rect r = ParseRect(text);
  return {r.left, r.top};
}

int ParseExtent(std::string_view text) {
  if (text == "auto") return kSizeAuto;
  if (text == "stretch") return kSizeStretch;
  // Negative numbers become 0 so they cannot be read as the auto or stretch codes.
  return std::max(0, ParseInt(text, 0));
}

std::optional<uint32_t> ParseHexColor(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text.front() != '#') return std::nullopt;
  uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // "#FF0000" gets an opaque alpha and becomes 0xFFFF0000.
  return text.size() == 7 ? (0xFF000000u | value) : value;
}

std::vector<std::string> SplitWords(std::string_view text, std::string_view separators) {
  std::vector<std::string> words;
  size_t start = 0;
  // The <= test lets a part end at the text's end; empty text yields no words.
  while (start <= text.size()) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::vector<std::pair<std::string, std::string>> ParseAttributeList(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> result;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    size_t eq = text.find('=', i);
    if (eq == std::string_view::npos) break;
    std::string name(text.substr(i, eq - i));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    size_t open = eq + 1;
    while (open < text.size() && text[open] == ' ') ++open;
    // A value opens with ' or " and ends at the next matching quote; there is no escaping.
    if (open >= text.size() || (text[open] != '"' && text[open] != '\'')) break;
    size_t close = text.find(text[open], open + 1);
    if (close == std::string_view::npos) break;
    result.emplace_back(std::move(name), std::string(text.substr(open + 1, close - open - 1)));
    i = close + 1;
  }
  return result;
}

}  // namespace kit::ui
