// The facts about the computer that the records carry: device identifier,
// installation identifier, processor, OS version and name, first IPv4
// address, free space of the game's drive, and the clock. Each probe reads
// anew (only the device identifier is cached, by its helper) and never fails:
// an unreadable value gives its substitute. Tests override single probes.
// Thread: the worker thread, while a record is built.
#pragma once

#include <cstdint>
#include <string>

namespace zrn::telemetry {

class SystemProbes {
 public:
  virtual ~SystemProbes() = default;

  // The device identifier of gate requests ("pc_id").
  [[nodiscard]] virtual std::string MachineId();
  // The installation identifier ("idfa", "uuid"): this application's own
  // identifier derived from /etc/machine-id; empty when unreadable.
  [[nodiscard]] virtual std::string ReadMachineGuid();
  // "model name" of /proc/cpuinfo; empty when missing or too long.
  [[nodiscard]] virtual std::string CpuName();
  // The kernel release as "major.minor.build"; "0.0." when unreadable.
  [[nodiscard]] virtual std::string OsVersionText();
  // PRETTY_NAME of os-release; empty when missing or too long.
  [[nodiscard]] virtual std::string OsProductName();
  // The first local IPv4 address in dotted form; false when there is none.
  [[nodiscard]] virtual bool FirstLocalIpv4(std::string* address);
  // Size text of the bytes free to this user on the drive of `path`; the
  // size text of 0 when the drive cannot be queried.
  [[nodiscard]] virtual std::string FreeSpaceText(const std::string& path);
  // Seconds since 1970-01-01 00:00 UTC.
  [[nodiscard]] virtual int64_t NowSeconds();
};

// The OS version text of a kernel release: its first number, its second
// number and the rest after them ("6.1.0-18-amd64" stays as it is); a
// missing number is "0", a missing rest empty.
[[nodiscard]] std::string ComposeOsVersionText(const std::string& release);

// The identifier this application derives from a machine id (32 hex
// digits): HMAC-SHA256 keyed by the machine id over the application's id,
// its first 16 bytes as a version-4 UUID ("8-4-4-4-12", lower case). The
// machine id itself is confidential and never leaves the computer. Empty for
// a malformed machine id.
[[nodiscard]] std::string AppSpecificMachineGuid(const std::string& machineIdHex);

// `text`, or empty when it is longer than a probe's text buffer allows.
[[nodiscard]] std::string LimitProbeText(const std::string& text);

}  // namespace zrn::telemetry
