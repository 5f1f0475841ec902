/*
 * Writes and reads the line-based text form of a window descriptor and derives descriptor and
 * socket file names from a handle. Parsing needs the header line first, then "key rest" lines
 * split at the first blank. A line without a blank or with a bad value rejects the whole text,
 * while unknown keys are skipped. The handle is not in the text but comes from the file name,
 * which HandleOfDescriptorName turns back into a number.
 */
#include "platform/window_descriptor.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "platform/platform_names.h"

namespace zrn::platform {

namespace {

using names::kWindowDescriptorHeader;
using names::kWindowDescriptorSuffix;
using names::kWindowSocketSuffix;
constexpr size_t kHandleDigits = 16;
constexpr size_t kMaxNameBytes = 256;

template <typename T>
bool ParseNumber(const std::string& text, T* value) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, *value);
  // from_chars must consume all of the text, so "42x" or an empty string fails.
  return error == std::errc() && at == end && !text.empty();
}

std::string HandleText(int64_t handle) {
  char text[kHandleDigits + 1];
  // Zero-padded to 16 lower-case digits: handle 255 gives "00000000000000ff", so every file name
  // has the same length.
  std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(handle));
  return text;
}

// One "key rest" line into the descriptor; false when the line is invalid.
bool ApplyLine(const std::string& key, const std::string& rest, WindowInfo* info) {
  if (key == "pid") return ParseNumber(rest, &info->pid) && info->pid > 0;
  if (key == "since") return ParseNumber(rest, &info->since_ns);
  if (key == "class") {
    // The name is stored even when invalid, but the false return fails the whole parse, so it
    // never reaches a caller.
    info->class_name = rest;
    return IsValidWindowName(rest);
  }
  if (key == "property") {
    // The value comes before the name so a name may contain blanks: "property 5 my prop" gives
    // name "my prop" and value 5.
    size_t blank = rest.find(' ');
    if (blank == std::string::npos) return false;
    int64_t value = 0;
    std::string name = rest.substr(blank + 1);
    if (!ParseNumber(rest.substr(0, blank), &value) || !IsValidWindowName(name)) return false;
    info->properties[name] = value;
    return true;
  }
  return true;  // keys of later versions are skipped
}

}  // namespace

bool IsValidWindowName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

std::string FormatWindowDescriptor(const WindowInfo& info) {
  std::ostringstream out;
  out << kWindowDescriptorHeader << "\npid " << info.pid << "\nsince " << info.since_ns << "\nclass " << info.class_name << "\n";
  for (const auto& [name, value] : info.properties) out << "property " << value << " " << name << "\n";
  return out.str();
}

std::optional<WindowInfo> ParseWindowDescriptor(int64_t handle, const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kWindowDescriptorHeader) return std::nullopt;
  WindowInfo info;
  info.handle = handle;
  while (std::getline(in, line)) {
    size_t blank = line.find(' ');
    if (blank == std::string::npos) return std::nullopt;
    if (!ApplyLine(line.substr(0, blank), line.substr(blank + 1), &info)) return std::nullopt;
  }
  // Both a pid line and a class line must have appeared; a descriptor lacking either is refused.
  if (info.pid <= 0 || info.class_name.empty()) return std::nullopt;
  return info;
}

std::string WindowDescriptorPath(const std::string& folder, int64_t handle) {
  return folder + "/" + HandleText(handle) + kWindowDescriptorSuffix;
}

std::string WindowSocketPath(const std::string& folder, int64_t handle) {
  return folder + "/" + HandleText(handle) + kWindowSocketSuffix;
}

// Only names of exactly 16 hex digits plus the descriptor suffix pass. Upper-case digits are
// refused so each handle has one file name. Zero and values above INT64_MAX give 0.
int64_t HandleOfDescriptorName(const std::string& file_name) {
  if (file_name.size() != kHandleDigits + sizeof(kWindowDescriptorSuffix) - 1 ||
      file_name.compare(kHandleDigits, std::string::npos, kWindowDescriptorSuffix) != 0) {
    return 0;
  }
  uint64_t value = 0;
  const char* begin = file_name.data();
  auto [at, error] = std::from_chars(begin, begin + kHandleDigits, value, 16);
  if (error != std::errc() || at != begin + kHandleDigits) return 0;
  for (size_t i = 0; i < kHandleDigits; ++i) {
    if (begin[i] >= 'A' && begin[i] <= 'F') return 0;  // only the lower-case form we write
  }
  return value > 0 && value <= INT64_MAX ? static_cast<int64_t>(value) : 0;
}

}  // namespace zrn::platform
