// The device identifier and the time texts of records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zrn {

// Host name, then the CPU number, then (when adapters are known) the adapter
// number, all run together. Computed once and cached for the process's life.
[[nodiscard]] const std::string& MachineId();

// The rule behind MachineId on given facts. Each hardware address contributes
// h = sum of its bytes, odd-indexed ones shifted left by 8, kept to 16 bits;
// one adapter gives h, two or more give min(h0, h1) * 65536 + max(h0, h1).
[[nodiscard]] std::string ComposeMachineId(const std::string& hostName, uint32_t cpuNumber,
                                           const std::vector<std::vector<uint8_t>>& hardwareAddresses);

// The current UTC time as "YYYY-MM-DD" and "hh:mm:ss".
void UtcDateStamp(std::string* date, std::string* time);

// "%02d:%02d:%02d" of hours, minutes and seconds.
[[nodiscard]] std::string FormatDuration(int64_t seconds);

}  // namespace zrn
