// The statistics texts: byte counts as "%5.2fG", "%5.2fM" or "%5.2fKB" and
// durations as "hh:mm:ss". Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace zrn {

[[nodiscard]] std::string FormatSizeText(int64_t bytes);
[[nodiscard]] std::string FormatDurationText(int64_t seconds);

}  // namespace zrn
