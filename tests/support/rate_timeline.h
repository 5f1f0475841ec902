// A byte count taken over time, for tests of a transfer rate: the count is
// recorded with the steady clock's time, and the rates over every window of
// a given length between two moments are read back. Test thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zrn::test {

class RateTimeline {
 public:
  using Clock = std::chrono::steady_clock;

  // The lowest and highest rate (bytes per second) over the windows, and
  // how many there were.
  struct Spread {
    double lowest = 0;
    double highest = 0;
    size_t windows = 0;
  };

  void Record(int64_t bytes) { samples_.push_back({Clock::now(), bytes}); }

  // When the count first reached `bytes`; none if it never did.
  [[nodiscard]] std::optional<Clock::time_point> Reached(int64_t bytes) const;
  // Every window of `length` that starts at a sample from `from` on and ends
  // by `to`, measured from its first sample to the first sample at least
  // `length` later.
  [[nodiscard]] Spread Windows(Clock::time_point from, Clock::time_point to, Clock::duration length) const;
  // The rate of each consecutive half second from `from` to `to`, for a
  // failure message.
  [[nodiscard]] std::string Describe(Clock::time_point from, Clock::time_point to) const;

 private:
  struct Sample {
    Clock::time_point at;
    int64_t bytes;
  };
  // The first sample at `at` or later; samples_.end() if none.
  [[nodiscard]] std::vector<Sample>::const_iterator From(Clock::time_point at) const;

  std::vector<Sample> samples_;
};

// Expects every 2-second window between the first byte and the moment the
// count reached `total` to carry at most 110 % of `cap` (bytes per second)
// and at least `lowest` times it.
void ExpectPacedAtCap(const RateTimeline& timeline, int64_t total, double cap, double lowest);

}  // namespace zrn::test
