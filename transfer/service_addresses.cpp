#include "transfer/service_addresses.h"

#include "files/path_util.h"

namespace zrn {

std::vector<std::string> DefaultGateUrls() { return SplitText(ZRN_GATE_URLS, ','); }

std::string DefaultTrackUrl() { return ZRN_TRACK_URL; }

std::string AttributionUrl() { return ZRN_ATTRIBUTION_URL; }

std::vector<std::string> BuiltInPublisherKeys() {
  std::vector<std::string> keys;
  for (std::string& key : SplitText(ZRN_PUBLISHER_KEYS, ',')) {
    if (!key.empty()) keys.push_back(std::move(key));
  }
  return keys;
}

std::string JoinAddress(const std::string& base, const std::string& path) {
  if (base.empty()) return path;
  if (base.back() == '/') return base + path;
  return base + "/" + path;
}

}  // namespace zrn
