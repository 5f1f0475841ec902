/*
 * Computes transfer rates from a RateTimeline's samples, which stay in time order because Record
 * appends steady-clock readings. From binary-searches for the first sample at or after a moment.
 * Windows starts a window at each sample and measures it to the first sample at least the length
 * later. Describe steps in half-second hops to build a failure message. ExpectPacedAtCap turns
 * these results into gtest checks.
 */
#include "tests/support/rate_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace zrn::test {

namespace {

double Seconds(RateTimeline::Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace

std::optional<RateTimeline::Clock::time_point> RateTimeline::Reached(int64_t bytes) const {
  // A linear scan returning the first sample, in recording order, whose count is at or above
  // `bytes`.
  const auto found =
      std::find_if(samples_.begin(), samples_.end(), [bytes](const Sample& sample) { return sample.bytes >= bytes; });
  if (found == samples_.end()) return std::nullopt;
  return found->at;
}

std::vector<RateTimeline::Sample>::const_iterator RateTimeline::From(Clock::time_point at) const {
  // lower_bound needs samples_ sorted by time, which appending steady-clock readings keeps.
  return std::lower_bound(samples_.begin(), samples_.end(), at,
                          [](const Sample& sample, Clock::time_point time) { return sample.at < time; });
}

RateTimeline::Spread RateTimeline::Windows(Clock::time_point from, Clock::time_point to,
                                           Clock::duration length) const {
  // lowest starts at the largest double so that the first window sets it.
  Spread spread{std::numeric_limits<double>::max(), 0, 0};
  // A window starts at each sample from `from` on whose nominal end is by `to`; its measured end
  // may fall later. Example: with samples at 0, 1 and 2.1 s and a length of 2 s, the window from 0
  // ends at the 2.1 s sample and its bytes are divided by 2.1 s.
  for (auto start = From(from); start != samples_.end() && start->at + length <= to; ++start) {
    const auto end = From(start->at + length);
    // Once no sample is that late, later starts cannot find one either, so the scan stops.
    if (end == samples_.end()) break;
    // The divisor is at least `length`, so it is not zero when the length is positive.
    const double rate = static_cast<double>(end->bytes - start->bytes) / Seconds(end->at - start->at);
    spread.lowest = std::min(spread.lowest, rate);
    spread.highest = std::max(spread.highest, rate);
    ++spread.windows;
  }
  // With no windows, lowest reads 0 rather than the largest double.
  if (spread.windows == 0) spread.lowest = 0;
  return spread;
}

std::string RateTimeline::Describe(Clock::time_point from, Clock::time_point to) const {
  std::string text = "bytes per second, each half second:";
  // Each hop starts at the previous hop's end sample. A last piece shorter than half a second,
  // before the final sample, is left out.
  for (auto start = From(from); start != samples_.end() && start->at < to;) {
    const auto end = From(start->at + std::chrono::milliseconds(500));
    if (end == samples_.end()) break;
    char rate[32];
    std::snprintf(rate, sizeof rate, " %.0f",
                  static_cast<double>(end->bytes - start->bytes) / Seconds(end->at - start->at));
    text += rate;
    start = end;
  }
  return text;
}

void ExpectPacedAtCap(const RateTimeline& timeline, int64_t total, double cap, double lowest) {
  // Reached(1) gives the first sample with any bytes counted.
  const auto first = timeline.Reached(1);
  const auto last = timeline.Reached(total);
  ASSERT_TRUE(first && last) << "the count never reached " << total;
  const RateTimeline::Spread spread = timeline.Windows(*first, *last, std::chrono::seconds(2));
  const std::string rates = timeline.Describe(*first, *last);
  EXPECT_GT(spread.windows, 0u) << rates;
  // Allows 10 % headroom above the cap.
  EXPECT_LE(spread.highest, 1.1 * cap) << rates;
  EXPECT_GE(spread.lowest, lowest * cap) << rates;
}

}  // namespace zrn::test
