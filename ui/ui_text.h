// Texts the windows compose: the size text shared by panels, dialogs and
// telemetry, the remaining-time clock, and filling translated formats that
// hold printf-style placeholders. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zrn::ui {

// Longest composed text, in characters.
inline constexpr size_t kTextLimit = 259;

// "%5.2fT", "%5.2fG", "%5.2fM" or "%5.2fKB" by the byte count (single precision), at
// most 31 characters.
[[nodiscard]] std::string SizeText(double bytes);
// "%02d:%02d:%02d" of hours (not capped), minutes and seconds.
[[nodiscard]] std::string ClockText(int64_t seconds);
// Puts `values` into the placeholders "%ls", "%s" and "%d" of `format` in
// order ("%%" is a percent sign); missing values leave the placeholder
// empty. The result is cut to `limit` characters (UTF-8 aware).
[[nodiscard]] std::string FillText(const std::string& format, const std::vector<std::string>& values,
                                   size_t limit = kTextLimit);
// The first `limit` characters of a UTF-8 text.
[[nodiscard]] std::string CutText(const std::string& text, size_t limit);
// printf into a string (formats of the program's own, never translated ones).
[[nodiscard]] std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zrn::ui
