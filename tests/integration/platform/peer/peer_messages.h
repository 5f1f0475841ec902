// Messages the test peer understands (see peer_main.cpp).
#pragma once

#include <cstdint>

namespace zrn::test::peer {

constexpr uint32_t kEcho = 7000;       // replies wparam * 3 + lparam
constexpr uint32_t kDie = 7001;        // the process ends without replying
constexpr uint32_t kSumPosts = 7002;   // replies the sum of the wparams posted so far
constexpr uint32_t kHang = 7003;       // never returns
constexpr uint32_t kDieOnNext = 7004;  // waits for the next message to arrive, then ends without replying

}  // namespace zrn::test::peer
