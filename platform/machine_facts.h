// Facts about the computer for device identification and telemetry, read
// from the usual Linux places. The system files are read below the folder
// named by $ZRN_SYSTEM_ROOT when it is set (tests point it at fixtures),
// else below "/". Nothing is cached; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zrn::platform {

// The 32 lower-case hex digits of /etc/machine-id, else of
// /var/lib/dbus/machine-id; false when neither holds a valid id.
[[nodiscard]] bool MachineIdText(std::string* id);

// The first "model name" of /proc/cpuinfo; false when there is none.
[[nodiscard]] bool CpuModelName(std::string* name);

// PRETTY_NAME of /etc/os-release, else of /usr/lib/os-release ("Linux" when
// the file has none, as the format prescribes); false when neither file exists.
[[nodiscard]] bool OsPrettyName(std::string* name);

// The kernel release (uname), e.g. "6.1.0-18-amd64".
[[nodiscard]] bool KernelRelease(std::string* release);

// The host name (gethostname).
[[nodiscard]] bool HostName(std::string* name);

// CPUID leaf 0: the sum, as an unsigned 32-bit number, of the eight 16-bit
// halves of EAX, EBX, ECX and EDX. False on processors without CPUID.
[[nodiscard]] bool CpuidLeaf0Sum(uint32_t* sum);

// Parsers of the files above, for their exact rules.
[[nodiscard]] std::optional<std::string> ParseMachineId(const std::string& text);
[[nodiscard]] std::optional<std::string> ParseCpuModelName(const std::string& cpuinfo);
// PRETTY_NAME with the shell-like quoting of os-release undone; nothing when
// the line is missing or its quoting is broken.
[[nodiscard]] std::optional<std::string> ParseOsReleasePrettyName(const std::string& os_release);
// The sum rule of CpuidLeaf0Sum over given register values.
[[nodiscard]] uint32_t SumRegisterHalves(uint32_t eax, uint32_t ebx, uint32_t ecx, uint32_t edx);

}  // namespace zrn::platform
