/*
 * Formats the launcher's composed texts by fixed rules, and each result is cut by UTF-8 character
 * count through CutText.
 */
#include "ui/ui_text.h"

#include <cstdarg>
#include <cstdio>

namespace zrn::ui {

namespace {

constexpr size_t kSizeTextLimit = 31;

}  // namespace

std::string Printf(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // Output longer than 511 bytes comes back cut there; an encoding error gives an empty string.
  return written < 0 ? std::string() : std::string(buffer);
}

std::string SizeText(double bytes) {
  // The thresholds are 2^40, 2^30 and 2^20, so 1536 bytes gives " 1.50KB" and 3 GiB gives "
  // 3.00G".
  const float value = static_cast<float>(bytes);
  std::string text;
  // Free space on today's disks runs to several TiB.
  if (value >= 1099511627776.0f) {
    text = Printf("%5.2fT", static_cast<double>(value / 1099511627776.0f));
  } else if (value >= 1073741824.0f) {
    text = Printf("%5.2fG", static_cast<double>(value / 1073741824.0f));
  } else if (value >= 1048576.0f) {
    text = Printf("%5.2fM", static_cast<double>(value / 1048576.0f));
  } else {
    text = Printf("%5.2fKB", static_cast<double>(value / 1024.0f));
  }
  return CutText(text, kSizeTextLimit);
}

std::string ClockText(int64_t seconds) {
  // 3725 seconds gives "01:02:05".
  return Printf("%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
}

std::string CutText(const std::string& text, size_t limit) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only lead bytes count, not 10xxxxxx continuation bytes: with a limit of 2, "héllo" is cut
    // before the first "l", giving "hé".
    const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts && characters++ == limit) return text.substr(0, i);
  }
  return text;
}

std::string FillText(const std::string& format, const std::vector<std::string>& values, size_t limit) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    // An unknown sequence keeps its percent sign and lets the next character through as it is; a
    // trailing % is copied.
    const std::string rest = format.substr(i + 1, 2);
    size_t skip = 0;
    if (rest.rfind("ls", 0) == 0) skip = 2;
    else if (rest[0] == 's' || rest[0] == 'd') skip = 1;
    if (rest[0] == '%') {
      out += '%';
      ++i;
    } else if (skip > 0) {
      // A missing value leaves the placeholder empty but still advances, so "%s and %s" with the
      // one value "a" gives "a and ".
      if (next < values.size()) out += values[next];
      ++next;
      i += skip;
    } else {
      out += '%';
    }
  }
  return CutText(out, limit);
}

}  // namespace zrn::ui
