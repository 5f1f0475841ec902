/*
 * Builds the device identifier from the host name, a CPU number and up to two hardware addresses,
 * and caches it for the process. Also formats the current UTC date and time and durations as text.
 * ComposeMachineId holds the pure rule, and MachineId feeds it with platform facts.
 */
#include "telemetry/identity.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/machine_facts.h"
#include "platform/network_addresses.h"

namespace zrn {

namespace {

// Example: bytes {0x01, 0x02, 0x03} give 1 + (2 << 8) + 3 = 516. The mask keeps the sum within 16
// bits.
uint32_t AdapterNumber(const std::vector<uint8_t>& address) {
  uint32_t sum = 0;
  for (size_t i = 0; i < address.size(); ++i) sum += (i % 2 == 1) ? (uint32_t{address[i]} << 8) : address[i];
  return sum & 0xffff;
}

}  // namespace

std::string ComposeMachineId(const std::string& hostName, uint32_t cpuNumber,
                             const std::vector<std::vector<uint8_t>>& hardwareAddresses) {
  std::string id = hostName + std::to_string(cpuNumber);
  // Only the first two adapters count. Putting the smaller number first makes their listing order
  // irrelevant. For h0 = 516 and h1 = 3 this gives 3 * 65536 + 516 = 197124, and the largest
  // possible value still fits in uint32_t.
  if (hardwareAddresses.size() == 1) {
    id += std::to_string(AdapterNumber(hardwareAddresses[0]));
  } else if (hardwareAddresses.size() >= 2) {
    uint32_t first = AdapterNumber(hardwareAddresses[0]);
    uint32_t second = AdapterNumber(hardwareAddresses[1]);
    id += std::to_string(std::min(first, second) * 65536u + std::max(first, second));
  }
  return id;
}

const std::string& MachineId() {
  // A function-local static is initialised once, even with concurrent first calls. Later calls
  // return the same text without probing again.
  static const std::string id = [] {
    std::string host;
    // A failed probe contributes nothing rather than partial output: an empty host, CPU number 0,
    // or no adapter number at all.
    if (!platform::HostName(&host)) host.clear();
    uint32_t cpu = 0;
    if (!platform::CpuidLeaf0Sum(&cpu)) cpu = 0;
    std::vector<platform::HardwareAddress> adapters;
    std::vector<std::vector<uint8_t>> addresses;
    if (platform::HardwareAddresses(&adapters)) {
      for (const platform::HardwareAddress& adapter : adapters) addresses.push_back(adapter.bytes);
    }
    return ComposeMachineId(host, cpu, addresses);
  }();
  return id;
}

void UtcDateStamp(std::string* date, std::string* time) {
  std::time_t now = std::time(nullptr);
  std::tm utc {};
  gmtime_r(&now, &utc);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%4d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
  *date = buffer;
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", utc.tm_hour, utc.tm_min, utc.tm_sec);
  *time = buffer;
}

std::string FormatDuration(int64_t seconds) {
  // Negative durations become "00:00:00". Hours do not wrap at 24, so 90061 seconds gives
  // "25:01:01".
  if (seconds < 0) seconds = 0;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return buffer;
}

}  // namespace zrn
