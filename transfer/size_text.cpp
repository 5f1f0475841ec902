/*
 * Formats byte counts as text with two decimals in GiB, MiB or KiB, and second counts as
 * hours:minutes:seconds.
 */
#include "transfer/size_text.h"

#include <cstdio>

namespace zrn {

std::string FormatSizeText(int64_t bytes) {
  constexpr int64_t kGiB = 1073741824;
  constexpr int64_t kMiB = 1048576;
  // Single precision, as the records have always been computed.
  const float value = static_cast<float>(bytes);
  char text[32];
  // The width of 5 pads short values on the left. For example, 1610612736 bytes prints as "
  // 1.50G".
  if (bytes >= kGiB) {
    std::snprintf(text, sizeof text, "%5.2fG", static_cast<double>(value / static_cast<float>(kGiB)));
  } else if (bytes >= kMiB) {
    std::snprintf(text, sizeof text, "%5.2fM", static_cast<double>(value / static_cast<float>(kMiB)));
  } else {
    std::snprintf(text, sizeof text, "%5.2fKB", static_cast<double>(value / 1024.0f));
  }
  return text;
}

std::string FormatDurationText(int64_t seconds) {
  char text[32];
  // Hours do not wrap at 24. For example, 90061 seconds gives "25:01:01".
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

}  // namespace zrn
