// Version strings ("first_second_third"): ordering for pre-downloads and the
// display form. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace zrn::states {

struct VersionNumbers {
  int64_t first = 0;
  int64_t second = 0;
  int64_t third = 0;
};

// Three decimal numbers joined by "_"; false for anything else.
[[nodiscard]] bool ParseVersion(const std::string& text, VersionNumbers* numbers);

// <0, 0, >0 ordering by the first, then the third, then the second number.
[[nodiscard]] int OrderVersions(const VersionNumbers& a, const VersionNumbers& b);

// Result codes of CompareVersions.
enum CompareResult : int32_t {
  kCandidateNewer = 1,
  kNoCandidate = 0,
  kNoInstalled = -1,
  kBadCandidate = -2,
  kBadInstalled = -3,
  kBadTarget = -4,
  kBeyondTarget = -5,
  kNotNewer = -6,
  kBelowTarget = -7,
};

// Whether `candidate` is a pre-download for the installed version, given the
// server's current `target` (may be empty).
[[nodiscard]] int32_t CompareVersions(const std::string& candidate, const std::string& installed,
                                      const std::string& target);

// "5_2_1" -> "0.0.5.1.2": the first number split into groups by 1000000,
// 10000 and 100, then the third and the second. Anything that is not three
// "_"-separated parts comes back unchanged.
[[nodiscard]] std::string FormatVersion(const std::string& version);

}  // namespace zrn::states
