// Error details from a server or a transfer (libcurl texts, statuses, names)
// are cut before they are shown, logged or sent, so a hostile answer cannot
// fill the error box, the trace log or a telemetry record. Stateless.
#pragma once

#include <string>

#include "transfer/transfer_names.h"

namespace zrn {

// `detail` cut to transfer::kMaxErrorDetail bytes, marked with "..." when cut.
[[nodiscard]] inline std::string CutErrorDetail(const std::string& detail) {
  if (detail.size() <= transfer::kMaxErrorDetail) return detail;
  return detail.substr(0, transfer::kMaxErrorDetail) + "...";
}

}  // namespace zrn
