// Where the launcher context forwards its telemetry senders: the telemetry
// subsystem's sender (its calls post to the worker thread and return at
// once). Until one is registered the reports are not sent. Any thread.
#pragma once

#include "telemetry/telemetry_sender.h"

namespace zrn {

using TelemetrySink = telemetry::TelemetrySender;

}  // namespace zrn
