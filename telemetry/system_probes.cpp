/*
 * Reads the computer facts that records carry and turns each into its wire text, substituting
 * empty text, "0.0." or a size of 0 when a platform call fails. The installation identifier is
 * derived by AppSpecificMachineGuid: the hex machine id is parsed into 16 bytes, used as an
 * HMAC-SHA256 key over kApplicationId, and the first 16 digest bytes are printed as a UUID.
 * ComposeOsVersionText and LimitProbeText are free functions, so they can be exercised without the
 * platform.
 */
#include "telemetry/system_probes.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cctype>
#include <ctime>
#include <vector>

#include "telemetry/identity.h"
#include "platform/disk_space.h"
#include "platform/machine_facts.h"
#include "platform/network_addresses.h"
#include "telemetry/telemetry_names.h"
#include "transfer/size_text.h"

namespace zrn::telemetry {

namespace {

// This application's id for deriving its machine identifier (not a secret:
// it only keeps our identifier apart from other programs' ones).
constexpr std::array<unsigned char, 16> kApplicationId = {0xb0, 0x8d, 0x1c, 0x09, 0x63, 0x32, 0x46, 0xbd,
                                                          0x93, 0x64, 0x11, 0xe3, 0x07, 0xe4, 0x2a, 0xc8};
// 16 bytes, written as 32 hex digits in the machine id.
constexpr size_t kIdBytes = 16;

// Only lower-case hex digits are accepted, so a machine id with upper-case digits makes ParseHexId
// fail.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool ParseHexId(const std::string& hex, std::array<unsigned char, kIdBytes>* bytes) {
  if (hex.size() != 2 * kIdBytes) return false;
  for (size_t i = 0; i < kIdBytes; ++i) {
    const int high = HexDigit(hex[2 * i]);
    const int low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    (*bytes)[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return true;
}

std::string GuidText(const unsigned char* id) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < kIdBytes; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping of the 32 hex digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[id[i] >> 4];
    text += kHex[id[i] & 0xf];
  }
  return text;
}

// The leading decimal digits of `text` from `*pos` on (moved past them).
std::string TakeNumber(const std::string& text, size_t* pos) {
  const size_t begin = *pos;
  while (*pos < text.size() && std::isdigit(static_cast<unsigned char>(text[*pos]))) ++*pos;
  return text.substr(begin, *pos - begin);
}

}  // namespace

std::string SystemProbes::MachineId() { return zrn::MachineId(); }

std::string SystemProbes::ReadMachineGuid() {
  std::string id;
  // A missing or unreadable machine id gives an empty identifier, as does a malformed one further
  // on.
  if (!platform::MachineIdText(&id)) return {};
  return AppSpecificMachineGuid(id);
}

std::string SystemProbes::CpuName() {
  std::string name;
  return platform::CpuModelName(&name) ? LimitProbeText(name) : std::string();
}

std::string SystemProbes::OsVersionText() {
  std::string release;
  return ComposeOsVersionText(platform::KernelRelease(&release) ? release : std::string());
}

std::string SystemProbes::OsProductName() {
  std::string name;
  return platform::OsPrettyName(&name) ? LimitProbeText(name) : std::string();
}

bool SystemProbes::FirstLocalIpv4(std::string* address) {
  std::vector<std::string> addresses;
  // On false, `*address` is left untouched.
  if (!platform::LocalIpv4Addresses(&addresses) || addresses.empty()) return false;
  *address = addresses.front();
  return true;
}

std::string SystemProbes::FreeSpaceText(const std::string& path) {
  platform::DiskSpaceInfo info;
  // A drive that cannot be queried is reported as 0 free bytes rather than as an error.
  const uint64_t free = platform::DiskSpace(path, &info) ? info.free_bytes : 0;
  return FormatSizeText(static_cast<int64_t>(free));
}

int64_t SystemProbes::NowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// Traces: "6.1.0-18-amd64" gives major "6", minor "1" and rest "0-18-amd64", so it comes back as
// it was. "5" gives "5.0.", and "" or "abc" give "0.0.".
std::string ComposeOsVersionText(const std::string& release) {
  size_t pos = 0;
  std::string major = TakeNumber(release, &pos);
  std::string minor;
  // A minor number is looked for only directly after a dot that follows the major number.
  if (!major.empty() && pos < release.size() && release[pos] == '.') {
    ++pos;
    minor = TakeNumber(release, &pos);
  }
  if (!minor.empty() && pos < release.size() && release[pos] == '.') ++pos;
  // Without a minor number the rest is dropped, even if text follows the major number.
  const std::string build = minor.empty() ? std::string() : release.substr(pos);
  return (major.empty() ? "0" : major) + "." + (minor.empty() ? "0" : minor) + "." + build;
}

std::string AppSpecificMachineGuid(const std::string& machineIdHex) {
  std::array<unsigned char, kIdBytes> key{};
  if (!ParseHexId(machineIdHex, &key)) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The machine id is the key and the application id is the message, so the raw machine id never
  // appears in the output. A failed HMAC or a digest shorter than 16 bytes gives empty.
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), kApplicationId.data(), kApplicationId.size(),
           digest, &length) == nullptr ||
      length < kIdBytes) {
    return {};
  }
  // Setting these bits makes the 16 digest bytes a well-formed version-4 UUID of the RFC 4122
  // variant.
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0f) | 0x40);  // version 4
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3f) | 0x80);  // RFC 4122 variant
  return GuidText(digest);
}

// A text longer than kProbeTextLimit becomes empty rather than truncated.
std::string LimitProbeText(const std::string& text) { return text.size() > kProbeTextLimit ? std::string() : text; }

}  // namespace zrn::telemetry
