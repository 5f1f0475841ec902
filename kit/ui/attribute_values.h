// Parsers for the skin's attribute value syntax ("1,2,3,4", "true", "auto").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/ui/geometry.h"

namespace kit::ui {

// Width or height of a control: a fixed number, "auto" (fits content) or
// "stretch" (shares the free room; the default).
inline constexpr int kSizeAuto = -1;
inline constexpr int kSizeStretch = -2;

[[nodiscard]] int ParseInt(std::string_view text, int fallback = 0);
[[nodiscard]] bool ParseBool(std::string_view text);
// "l,t,r,b"; missing numbers are 0.
[[nodiscard]] Rect ParseRect(std::string_view text);
// "w,h".
[[nodiscard]] Size ParseSize(std::string_view text);
// A number, "auto" or "stretch".
[[nodiscard]] int ParseExtent(std::string_view text);
// "#AARRGGBB" or "#RRGGBB" as 0xAARRGGBB.
[[nodiscard]] std::optional<uint32_t> ParseHexColor(std::string_view text);
// Splits at any of `separators`, dropping empty parts.
[[nodiscard]] std::vector<std::string> SplitWords(std::string_view text, std::string_view separators = " ");
// Attribute list in the class syntax: name="value" name2="value2".
[[nodiscard]] std::vector<std::pair<std::string, std::string>> ParseAttributeList(std::string_view text);

}  // namespace kit::ui
