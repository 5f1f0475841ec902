// The outside services' built-in addresses and the publisher's built-in keys
// (deployment values chosen at build time) and the address-joining rule
// shared by every request. Stateless.
#pragma once

#include <string>
#include <vector>

namespace zrn {

// The four built-in gate base addresses, in the order they are tried.
[[nodiscard]] std::vector<std::string> DefaultGateUrls();
// The built-in telemetry collector address.
[[nodiscard]] std::string DefaultTrackUrl();
// The install-attribution address; requests to exactly it are sent as GET.
[[nodiscard]] std::string AttributionUrl();

// The publisher's built-in Ed25519 public keys (base64), possibly none.
[[nodiscard]] std::vector<std::string> BuiltInPublisherKeys();

// `path` when `base` is empty, base + path when base ends with "/", else
// base + "/" + path.
[[nodiscard]] std::string JoinAddress(const std::string& base, const std::string& path);

}  // namespace zrn
