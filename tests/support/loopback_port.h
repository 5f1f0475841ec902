// Loopback ports for servers that tests start as processes of their own
// (nginx, the demo publisher). Any thread.
#pragma once

namespace zrn::test {

// A port that was free a moment ago (the server binds it next; a rare clash
// is the caller's to retry). 0 when none could be had.
[[nodiscard]] int FreeLoopbackPort();

// Whether something accepts connections on the loopback port.
[[nodiscard]] bool AcceptsConnections(int port);

}  // namespace zrn::test
