// The player's download speed cap as one token bucket for every file
// transfer of the engine together: whatever their number, size or
// connection, the bytes they take from the network are paid from one budget
// that refills at the cap's rate. A transfer that finds the budget spent
// waits (the engine pauses it) until it has refilled. The budget saves up
// at most a tenth of a second, and a transfer under the cap reads in small
// pieces, so the bytes of any 2-second window stay within a few percent of
// the cap. Owned by FileTransfers; worker thread.
#pragma once

#include <cstdint>
#include <functional>

namespace zrn {

class RateLimiter {
 public:
  // Monotonic time in microseconds.
  using Clock = std::function<int64_t()>;

  // `clock` empty: the steady clock.
  explicit RateLimiter(Clock clock = {});

  // The cap in bytes per second for all transfers together; 0 lifts it.
  // What was saved up stays, within the new rate's reserve.
  void SetRate(int64_t bytesPerSecond);
  [[nodiscard]] int64_t rate() const { return rate_; }
  [[nodiscard]] bool capped() const { return rate_ > 0; }

  // Pays for `bytes` that arrived: true when some budget was left, which
  // may then fall below zero by at most these bytes; false, with nothing
  // paid, when the budget is spent and the bytes must wait. Always true
  // without a cap.
  [[nodiscard]] bool Take(int64_t bytes);
  // Whether a waiting transfer may go on now.
  [[nodiscard]] bool HasBudget();
  // Microseconds until HasBudget holds (0: it does now).
  [[nodiscard]] int64_t MicrosUntilBudget();

  // The receive buffer (CURLOPT_BUFFERSIZE) of a transfer started under the
  // cap: one read then carries at most a sixteenth of a second's bytes (and
  // never less than libcurl's smallest buffer, never more than its largest
  // write); 0 without a cap.
  [[nodiscard]] int64_t ReceiveBufferSize() const;
  // The most the budget saves up: a tenth of a second of the rate.
  [[nodiscard]] int64_t Reserve() const;

 private:
  void Refill();

  Clock clock_;
  int64_t rate_ = 0;
  int64_t budget_ = 0;      // bytes; at most Reserve(), below zero by at most one piece
  int64_t refilledAt_ = 0;  // microseconds
  int64_t carry_ = 0;       // byte-microseconds not yet a whole byte
};

}  // namespace zrn
