/*
 * Reads identification facts from system files below $ZRN_SYSTEM_ROOT, and from uname, gethostname
 * and CPUID. Facts that come from files go through ReadFirst, which tries the candidate paths in
 * order and keeps the first text that its parser accepts; a read failure or a rejected text moves
 * on to the next path. The parsers are pure text functions, exposed so their rules can be checked
 * on their own.
 */
#include "platform/machine_facts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <initializer_list>
#include <sstream>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/atomic_file.h"
#include "platform/platform_names.h"
#include "platform/user_folders.h"

namespace zrn::platform {

namespace {

constexpr size_t kMaxSystemFileBytes = 1024 * 1024;
constexpr size_t kMachineIdDigits = 32;

// An empty AbsoluteEnvPath result leaves the absolute path as given, so the files are read below
// "/".
std::string SystemFile(const std::string& path) { return AbsoluteEnvPath(names::kSystemRootVariable) + path; }

// The first of `paths` that reads and parses.
template <typename Parse>
bool ReadFirst(std::initializer_list<const char*> paths, Parse parse, std::string* value) {
  for (const char* path : paths) {
    std::string text;
    if (!ReadSmallFile(SystemFile(path), kMaxSystemFileBytes, &text)) continue;
    std::optional<std::string> parsed = parse(text);
    if (parsed) {
      *value = *parsed;
      return true;
    }
  }
  return false;
}

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  // The length runs from the first kept character to the last one inclusive: for "  ab \n", begin
  // 2 and last 3 give substr(2, 2) = "ab".
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// Undoes os-release quoting: "..." with \-escapes of \ " $ `, or '...'.
std::optional<std::string> UnquoteOsReleaseValue(const std::string& raw) {
  if (raw.empty() || (raw[0] != '"' && raw[0] != '\'')) return raw;
  char quote = raw[0];
  std::string out;
  for (size_t i = 1; i < raw.size(); ++i) {
    char c = raw[i];
    // Text after the closing quote, as in "a"b, makes the value invalid.
    if (c == quote) return i + 1 == raw.size() ? std::optional<std::string>(out) : std::nullopt;
    // Inside double quotes a backslash makes the next character literal, so \" does not close the
    // value; single quotes take no escapes.
    if (quote == '"' && c == '\\' && i + 1 < raw.size()) c = raw[++i];
    out += c;
  }
  return std::nullopt;  // no closing quote
}

}  // namespace

std::optional<std::string> ParseMachineId(const std::string& text) {
  std::string id = Trim(text);
  if (id.size() != kMachineIdDigits) return std::nullopt;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  // An all-zero id is rejected too, so ReadFirst goes on to the next file.
  if (id == std::string(kMachineIdDigits, '0')) return std::nullopt;
  return id;
}

std::optional<std::string> ParseCpuModelName(const std::string& cpuinfo) {
  std::istringstream in(cpuinfo);
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    // Only a line whose key is exactly "model name" after trimming counts, so "model name\t: X"
    // matches.
    if (colon == std::string::npos || Trim(line.substr(0, colon)) != "model name") continue;
    std::string name = Trim(line.substr(colon + 1));
    if (!name.empty()) return name;
  }
  return std::nullopt;
}

std::optional<std::string> ParseOsReleasePrettyName(const std::string& os_release) {
  constexpr std::string_view kKey = "PRETTY_NAME=";
  std::istringstream in(os_release);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    // The first PRETTY_NAME line decides; if its quoting is broken the result is empty, and later
    // lines are not looked at.
    if (line.starts_with(kKey)) return UnquoteOsReleaseValue(line.substr(kKey.size()));
  }
  return std::nullopt;
}

uint32_t SumRegisterHalves(uint32_t eax, uint32_t ebx, uint32_t ecx, uint32_t edx) {
  uint32_t sum = 0;
  // Adds the low and high 16 bits of each register, e.g. 0x00010002 contributes 3; unsigned
  // wraparound keeps the sum modulo 2^32.
  for (uint32_t value : {eax, ebx, ecx, edx}) sum += (value & 0xffffu) + (value >> 16);
  return sum;
}

bool MachineIdText(std::string* id) {
  return ReadFirst({"/etc/machine-id", "/var/lib/dbus/machine-id"}, ParseMachineId, id);
}

bool CpuModelName(std::string* name) { return ReadFirst({"/proc/cpuinfo"}, ParseCpuModelName, name); }

bool OsPrettyName(std::string* name) {
  auto parse = [](const std::string& text) -> std::optional<std::string> {
    // A readable file without the key yields "Linux" instead of failing; a key whose quoting is
    // broken still fails and moves on to the next file.
    if (text.find("PRETTY_NAME=") == std::string::npos) return std::string("Linux");
    return ParseOsReleasePrettyName(text);
  };
  return ReadFirst({"/etc/os-release", "/usr/lib/os-release"}, parse, name);
}

bool KernelRelease(std::string* release) {
  utsname names{};
  if (uname(&names) != 0) return false;
  *release = names.release;
  return !release->empty();
}

bool HostName(std::string* name) {
  char buffer[HOST_NAME_MAX + 1] = {};
  if (gethostname(buffer, sizeof(buffer) - 1) != 0) return false;
  *name = buffer;
  return !name->empty();
}

bool CpuidLeaf0Sum(uint32_t* sum) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) == 0) return false;
  *sum = SumRegisterHalves(eax, ebx, ecx, edx);
  return true;
#else
  (void)sum;
  return false;
#endif
}

}  // namespace zrn::platform
