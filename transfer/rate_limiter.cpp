#include "transfer/rate_limiter.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace zrn {

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kReserveParts = 10;  // the reserve: a tenth of a second
constexpr int64_t kReadParts = 16;     // one read: a sixteenth of a second
constexpr int64_t kSmallestBuffer = 1024;  // libcurl's smallest receive buffer
constexpr int64_t kLargestWrite = 16384;   // CURL_MAX_WRITE_SIZE: libcurl hands over no more at once
// A longer gap refills the whole reserve all the same; the bound keeps
// gap x rate inside 64 bits for any cap a settings file can hold.
constexpr int64_t kLongestGap = kMicrosPerSecond;

int64_t SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

RateLimiter::RateLimiter(Clock clock) : clock_(clock ? std::move(clock) : Clock(SteadyMicros)) {
  refilledAt_ = clock_();
}

void RateLimiter::SetRate(int64_t bytesPerSecond) {
  Refill();
  const bool wasCapped = capped();
  rate_ = std::max<int64_t>(bytesPerSecond, 0);
  carry_ = 0;
  if (!capped()) {
    budget_ = 0;
    return;
  }
  // A new cap starts with its reserve; a changed one keeps what it saved.
  budget_ = wasCapped ? std::min(budget_, Reserve()) : Reserve();
}

bool RateLimiter::Take(int64_t bytes) {
  if (!capped()) return true;
  Refill();
  if (budget_ <= 0) return false;
  budget_ -= bytes;
  return true;
}

bool RateLimiter::HasBudget() {
  if (!capped()) return true;
  Refill();
  return budget_ > 0;
}

int64_t RateLimiter::MicrosUntilBudget() {
  if (HasBudget()) return 0;
  // One byte more than the debt, less what the carry holds already.
  const int64_t owed = (1 - budget_) * kMicrosPerSecond - carry_;
  return (owed + rate_ - 1) / rate_;
}

int64_t RateLimiter::ReceiveBufferSize() const {
  if (!capped()) return 0;
  return std::clamp(rate_ / kReadParts, kSmallestBuffer, kLargestWrite);
}

int64_t RateLimiter::Reserve() const { return std::max<int64_t>(rate_ / kReserveParts, 1); }

void RateLimiter::Refill() {
  const int64_t now = clock_();
  const int64_t gap = std::clamp<int64_t>(now - refilledAt_, 0, kLongestGap);
  refilledAt_ = now;
  if (!capped()) return;
  const int64_t earned = gap * rate_ + carry_;
  budget_ += earned / kMicrosPerSecond;
  carry_ = earned % kMicrosPerSecond;
  if (budget_ >= Reserve()) {
    budget_ = Reserve();
    carry_ = 0;
  }
}

}  // namespace zrn
