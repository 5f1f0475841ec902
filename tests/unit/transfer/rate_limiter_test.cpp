#include "transfer/rate_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zrn {
namespace {

constexpr int64_t kSecond = 1000000;

class RateLimiterTest : public ::testing::Test {
 protected:
  int64_t now_ = 7 * kSecond;
  RateLimiter limiter_{[this] { return now_; }};
};

// One step of a script: at `at` microseconds after the start, offer `bytes`
// (0: only ask) and expect whether they are taken and how long a waiting
// transfer then waits.
struct Step {
  int64_t at;
  int64_t bytes;
  bool taken;
  int64_t wait;
};

struct ScriptCase {
  const char* name;
  int64_t rate;
  std::vector<Step> steps;
};

class RateLimiterScript : public RateLimiterTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(RateLimiterScript, TakesAndWaitsAsTheBudgetSays) {
  const ScriptCase& c = GetParam();
  const int64_t start = now_;
  limiter_.SetRate(c.rate);
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    now_ = start + step.at;
    if (step.bytes > 0) {
      EXPECT_EQ(limiter_.Take(step.bytes), step.taken) << "step " << i;
    } else {
      EXPECT_EQ(limiter_.HasBudget(), step.taken) << "step " << i;
    }
    EXPECT_EQ(limiter_.MicrosUntilBudget(), step.wait) << "step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RateLimiterScript,
    ::testing::Values(
        // No cap: everything passes at once.
        ScriptCase{"Uncapped", 0, {{0, 1 << 30, true, 0}, {0, 1 << 30, true, 0}}},
        // 10240 B/s saves up 1024 bytes; a new cap starts with them. One byte
        // then takes 1e6 / 10240 = 97.66 us.
        ScriptCase{"StartsWithItsReserve", 10240, {{0, 1024, true, 98}, {0, 1, false, 98}, {98, 1, true, 98}}},
        // A piece larger than what is left still passes, once: the debt of
        // 3976 bytes is paid off before anything else passes.
        ScriptCase{"OnePieceMayOverdraw",
                   10240,
                   {{0, 5000, true, 388379}, {0, 1, false, 388379}, {388378, 0, false, 1}, {388379, 0, true, 0}}},
        // Ten idle seconds save no more than the reserve.
        ScriptCase{"SavesAtMostItsReserve", 10240, {{10 * kSecond, 1024, true, 98}, {10 * kSecond, 1, false, 98}}},
        // A rate too small for a tenth of a second to make a byte still saves one.
        ScriptCase{"TinyRateSavesOneByte", 5, {{0, 1, true, 200000}, {200000, 0, true, 0}}}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

struct BufferCase {
  int64_t rate;
  int64_t buffer;
};

class RateLimiterBuffer : public RateLimiterTest, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(RateLimiterBuffer, OneReadIsASixteenthOfASecondWithinLibcurlsBounds) {
  limiter_.SetRate(GetParam().rate);
  EXPECT_EQ(limiter_.ReceiveBufferSize(), GetParam().buffer);
}

INSTANTIATE_TEST_SUITE_P(Rates, RateLimiterBuffer,
                         ::testing::Values(BufferCase{0, 0}, BufferCase{1024, 1024}, BufferCase{100 * 1024, 6400},
                                           BufferCase{256 * 1024, 16384}, BufferCase{500 * 1024, 16384},
                                           BufferCase{10240 * 1024, 16384}));

// Refills every millisecond at 1500 B/s earn a byte and a half each: the
// halves add up instead of being dropped.
TEST_F(RateLimiterTest, FrequentRefillsKeepTheFractions) {
  limiter_.SetRate(1500);
  ASSERT_TRUE(limiter_.Take(limiter_.Reserve()));
  int64_t taken = 0;
  for (int ms = 1; ms <= 1000; ++ms) {
    now_ += 1000;
    if (limiter_.Take(1)) ++taken;
    while (limiter_.HasBudget() && limiter_.Take(1)) ++taken;
  }
  EXPECT_EQ(taken, 1500);
}

TEST_F(RateLimiterTest, LoweringTheRateKeepsOnlyTheNewReserve) {
  limiter_.SetRate(102400);
  limiter_.SetRate(10240);
  EXPECT_TRUE(limiter_.Take(1024));
  EXPECT_FALSE(limiter_.Take(1));
}

TEST_F(RateLimiterTest, RaisingTheRateKeepsTheDebt) {
  limiter_.SetRate(10240);
  ASSERT_TRUE(limiter_.Take(11024));  // 10000 bytes owed
  limiter_.SetRate(1000000);
  EXPECT_FALSE(limiter_.HasBudget());
  EXPECT_EQ(limiter_.MicrosUntilBudget(), 10001);
}

TEST_F(RateLimiterTest, LiftingAndSettingAgainStartsOver) {
  limiter_.SetRate(10240);
  ASSERT_TRUE(limiter_.Take(50000));
  limiter_.SetRate(0);
  EXPECT_TRUE(limiter_.Take(1 << 30));
  limiter_.SetRate(10240);
  EXPECT_TRUE(limiter_.Take(1024));
  EXPECT_FALSE(limiter_.Take(1));
}

TEST_F(RateLimiterTest, ClockStandingStillOrGoingBackEarnsNothing) {
  limiter_.SetRate(10240);
  ASSERT_TRUE(limiter_.Take(1024));
  now_ -= kSecond;
  EXPECT_FALSE(limiter_.HasBudget());
  now_ += 98;  // counted from the earlier reading, not the later one
  EXPECT_TRUE(limiter_.HasBudget());
}

TEST_F(RateLimiterTest, LargestCapAfterAnHourStaysInRange) {
  const int64_t rate = int64_t{std::numeric_limits<int32_t>::max()} * 1024;
  limiter_.SetRate(rate);
  ASSERT_TRUE(limiter_.Take(limiter_.Reserve()));
  now_ += 3600 * kSecond;
  EXPECT_TRUE(limiter_.Take(rate / 10));
  EXPECT_FALSE(limiter_.HasBudget());
}

// Five transfers offer pieces whenever they are not waiting, each piece as
// large as one read under the cap (or libcurl's largest write, for a
// transfer started before the cap), with a random delay after each as a
// server and a disk add. Whatever passes, over any 2-second window of a
// 20-second run, is within 10 % of the cap.
struct WindowCase {
  const char* name;
  int64_t kilobytesPerSecond;
  bool largestWrites;
};

class RateLimiterWindows : public RateLimiterTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(RateLimiterWindows, AnyTwoSecondsCarryTheCapWithinTenPercent) {
  const int64_t rate = GetParam().kilobytesPerSecond * 1024;
  limiter_.SetRate(rate);
  const int64_t piece = GetParam().largestWrites ? 16384 : limiter_.ReceiveBufferSize();
  constexpr int64_t kStep = 1000;  // the pump looks every millisecond
  constexpr int64_t kRun = 20 * kSecond;
  std::mt19937 random(GetParam().kilobytesPerSecond);
  std::uniform_int_distribution<int64_t> pause(0, 3000);
  std::vector<int64_t> readyAt(5, 0);
  std::vector<int64_t> passedBy;  // bytes passed up to each step
  int64_t passed = 0;
  const int64_t start = now_;
  for (int64_t t = 0; t < kRun; t += kStep) {
    now_ = start + t;
    for (int64_t& ready : readyAt) {
      if (ready > t || !limiter_.Take(piece)) continue;
      passed += piece;
      ready = t + pause(random);
    }
    passedBy.push_back(passed);
  }
  const int64_t window = 2 * kSecond / kStep;
  int64_t lowest = std::numeric_limits<int64_t>::max();
  int64_t highest = 0;
  for (size_t i = 0; i + window < passedBy.size(); ++i) {
    const int64_t bytes = passedBy[i + window] - passedBy[i];
    lowest = std::min(lowest, bytes);
    highest = std::max(highest, bytes);
  }
  EXPECT_LE(highest, 2 * rate * 11 / 10);
  EXPECT_GE(lowest, 2 * rate * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Caps, RateLimiterWindows,
                         ::testing::Values(WindowCase{"Lowest", 100, false}, WindowCase{"LowestLargestWrites", 100, true},
                                           WindowCase{"Middle", 500, false}, WindowCase{"Highest", 10240, false}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zrn
