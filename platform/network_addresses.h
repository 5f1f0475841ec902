// The computer's network adapters as seen by getifaddrs: hardware addresses
// for device identification and IPv4 addresses for telemetry. Nothing is
// cached (addresses change while we run); any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zrn::platform {

struct HardwareAddress {
  std::string interface;
  std::vector<uint8_t> bytes;
};

// Hardware addresses of the adapters in interface order, leaving out
// loopback and all-zero addresses. False when the list cannot be read.
[[nodiscard]] bool HardwareAddresses(std::vector<HardwareAddress>* addresses);

struct Ipv4Entry {
  std::string interface;
  uint32_t address = 0;  // network byte order
  bool loopback = false;
};

// IPv4 addresses of the interfaces that are up, non-loopback first, in
// dotted form; true when there is at least one.
[[nodiscard]] bool LocalIpv4Addresses(std::vector<std::string>* addresses);

// The ordering rule of LocalIpv4Addresses: non-loopback entries first, each
// group in its given order, duplicates left out.
[[nodiscard]] std::vector<std::string> OrderIpv4Addresses(const std::vector<Ipv4Entry>& entries);

}  // namespace zrn::platform
