/*
 * Built-in addresses come from build-time macros, and the gate list is split on commas.
 */
#include "transfer/service_addresses.h"

#include "files/path_util.h"

namespace zrn {

std::vector<std::string> DefaultGateUrls() { return SplitText(ZRN_GATE_URLS, ','); }

std::string DefaultTrackUrl() { return ZRN_TRACK_URL; }

std::string AttributionUrl() { return ZRN_ATTRIBUTION_URL; }

std::string JoinAddress(const std::string& base, const std::string& path) {
  // For example, "a/" or "a" joined with "b" both give "a/b", but a leading "/" in path is not
  // removed.
  if (base.empty()) return path;
  if (base.back() == '/') return base + path;
  return base + "/" + path;
}

}  // namespace zrn
