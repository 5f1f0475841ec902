/*
 * Parses "first_second_third" version texts into three non-negative numbers and orders them by the
 * first, then the third, then the second number. CompareVersions uses that order to classify a
 * pre-download candidate against the installed version and an optional target. FormatVersion
 * reuses the same split to build a dotted display text.
 */
#include "states/version_text.h"

#include <charconv>
#include <vector>

#include "files/path_util.h"

namespace zrn::states {

namespace {

// Succeeds only when the whole text is one decimal number that fits in int64_t and is not
// negative. from_chars refuses a leading "+" or space and reports overflow as an error, so both
// cases give false.
bool ParseNumber(const std::string& text, int64_t* number) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [rest, error] = std::from_chars(text.data(), end, *number);
  return error == std::errc() && rest == end && *number >= 0;
}

}  // namespace

bool ParseVersion(const std::string& text, VersionNumbers* numbers) {
  std::vector<std::string> parts = SplitText(text, '_');
  // A text ending in "_" is refused even when it splits into three parts.
  if (parts.size() != 3 || text.back() == '_') return false;
  return ParseNumber(parts[0], &numbers->first) && ParseNumber(parts[1], &numbers->second) &&
         ParseNumber(parts[2], &numbers->third);
}

int OrderVersions(const VersionNumbers& a, const VersionNumbers& b) {
  if (a.first != b.first) return a.first < b.first ? -1 : 1;
  if (a.third != b.third) return a.third < b.third ? -1 : 1;
  if (a.second != b.second) return a.second < b.second ? -1 : 1;
  return 0;
}

// The checks run in a fixed order, so a missing or malformed candidate is reported before any
// fault in the installed or target text. Example: candidate "1_0_2", installed "1_0_1", target
// "1_0_3". The first numbers tie and the third gives 2 < 3, so the result is kBelowTarget.
int32_t CompareVersions(const std::string& candidate, const std::string& installed, const std::string& target) {
  if (candidate.empty()) return kNoCandidate;
  if (installed.empty()) return kNoInstalled;
  VersionNumbers c, i, t;
  if (!ParseVersion(candidate, &c)) return kBadCandidate;
  if (!ParseVersion(installed, &i)) return kBadInstalled;
  if (!target.empty()) {
    if (!ParseVersion(target, &t)) return kBadTarget;
    // The target comparison is skipped when the target text is the same as the installed text.
    if (target != installed) {
      const int order = OrderVersions(c, t);
      if (order < 0) return kBelowTarget;
      if (order > 0) return kBeyondTarget;
    }
  }
  return OrderVersions(c, i) > 0 ? kCandidateNewer : kNotNewer;
}

std::string FormatVersion(const std::string& version) {
  std::vector<std::string> parts = SplitText(version, '_');
  int64_t n = 0;
  if (parts.size() != 3 || version.back() == '_' || !ParseNumber(parts[0], &n)) return version;
  std::string text;
  // Example: "12345678_2_1" gives "12.", then "34.", then "56.", then "78.1.2". A number of
  // 1000000 or less gets no leading group.
  if (n > 1000000) {
    text += std::to_string(n / 1000000) + ".";
    n %= 1000000;
  }
  if (n > 10000) {
    text += std::to_string(n / 10000) + ".";
    n %= 10000;
  } else {
    text += "0.";
  }
  if (n > 100) {
    text += std::to_string(n / 100) + ".";
    n %= 100;
  } else {
    text += "0.";
  }
  text += std::to_string(n) + "." + parts[2] + "." + parts[1];
  return text;
}

}  // namespace zrn::states
