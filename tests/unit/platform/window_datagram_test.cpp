/*
 * Checks WindowDatagram's fixed-size encoding. A round trip keeps every field, even at extreme
 * values. A table of corruptions shows Decode refusing a wrong length, magic, version or kind, and
 * a set reserved byte.
 */
#include "platform/window_datagram.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zrn::platform {
namespace {

TEST(WindowDatagram, RoundTripKeepsEveryField) {
  // Extreme values show that all 64 bits of the sequence and of each signed field survive, sign
  // included.
  WindowDatagram datagram{WindowDatagram::Kind::kReply, 0xfeedfacecafebeefULL, 2527, -1, INT64_MIN, INT64_MAX};
  auto bytes = datagram.Encode();
  auto decoded = WindowDatagram::Decode(bytes.data(), bytes.size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->kind, datagram.kind);
  EXPECT_EQ(decoded->sequence, datagram.sequence);
  EXPECT_EQ(decoded->message, datagram.message);
  EXPECT_EQ(decoded->wparam, datagram.wparam);
  EXPECT_EQ(decoded->lparam, datagram.lparam);
  EXPECT_EQ(decoded->result, datagram.result);
}

struct Corruption {
  const char* name;
  size_t offset;  // byte to change; SIZE_MAX: change the size instead
  unsigned char value;
  // The length passed to Decode. kSize + 1 takes in one zero pad byte of the buffer.
  size_t size;
};

class WindowDatagramRejects : public ::testing::TestWithParam<Corruption> {};

TEST_P(WindowDatagramRejects, Malformed) {
  const Corruption& c = GetParam();
  WindowDatagram datagram{WindowDatagram::Kind::kPost, 1, 2026, 0, 0, 0};
  auto encoded = datagram.Encode();
  // The eight spare zero bytes let the long case pass kSize + 1 without reading past the array.
  unsigned char bytes[WindowDatagram::kSize + 8] = {};
  std::memcpy(bytes, encoded.data(), encoded.size());
  if (c.offset != SIZE_MAX) bytes[c.offset] = c.value;
  EXPECT_FALSE(WindowDatagram::Decode(bytes, c.size));
}

// The table assumes this layout: magic from byte 0, version at 4, kind at 6, and byte 21 reserved.
// Kinds 0 and 4 fall outside the known ones, and each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(Table, WindowDatagramRejects,
                         ::testing::Values(Corruption{"empty", SIZE_MAX, 0, 0},
                                           Corruption{"short", SIZE_MAX, 0, WindowDatagram::kSize - 1},
                                           Corruption{"long", SIZE_MAX, 0, WindowDatagram::kSize + 1},
                                           Corruption{"magic", 0, 'X', WindowDatagram::kSize},
                                           Corruption{"version", 4, 2, WindowDatagram::kSize},
                                           Corruption{"kind_zero", 6, 0, WindowDatagram::kSize},
                                           Corruption{"kind_unknown", 6, 4, WindowDatagram::kSize},
                                           Corruption{"reserved", 21, 1, WindowDatagram::kSize}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zrn::platform
