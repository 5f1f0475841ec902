// The user and gate values the transfer engine reads while it runs. The
// launcher context implements it over its settings; calls come from the worker
// thread and (ApplySpeedLimit) the UI thread, so an implementation must answer
// from either.
#pragma once

#include <cstdint>

#include "config/playing_mode.h"

namespace zrn {

struct SpeedLimit {
  bool enabled = false;
  int32_t kilobytesPerSecond = 0;  // the whole download's cap in KB/s
};

class TransferSettings {
 public:
  virtual ~TransferSettings() = default;
  // The user's cap for a mode: 0 = update (downloadLimit, downloadSpeed),
  // 1 = pre-download (predlcLimit, predlcSpeed).
  [[nodiscard]] virtual SpeedLimit SpeedLimitFor(int32_t mode) const = 0;
  // The gate value "UseWebExtraParam": file addresses get "?t=<tick>".
  [[nodiscard]] virtual bool UseWebExtraParam() const = 0;
  // What transfers do while the game runs ("downloadWhilePlaying").
  [[nodiscard]] virtual PlayingMode DownloadWhilePlaying() const { return kDefaultPlayingMode; }
};

}  // namespace zrn
