/*
 * Checks the patch format's integer codec and payload header reader against hand-built byte
 * strings. DecodeInteger gets raw 8-byte words from RawInt8, so cases can set bits that Int8 never
 * would. The round-trip test sends values through EncodeInteger and back through DecodeInteger.
 * ReadPayloadHeader gets a magic plus three encoded numbers, and each case expects exactly one
 * HeaderStatus.
 */
#include "patch/patch_format.h"

#include <gtest/gtest.h>

#include "tests/unit/patch_format/patch_bytes.h"

namespace zrn::test {
namespace {

namespace pf = patch_format;

// One decode case: the eight bytes, whether DecodeInteger must accept them, and the value, which
// is checked only when they are accepted.
struct IntegerCase {
  const char* name;
  std::string bytes;
  bool valid;
  int64_t value;
};

TEST(PatchFormatTest, DecodesSignMagnitudeIntegersInsideTheThirtyTwoBitRange) {
  // Accepted magnitudes stop at 2147483647. Setting the low word's top bit (0x80000000) or a bit
  // above it other than bit 63, such as bit 32 or bit 40, is refused. Bit 63 alone is the sign, so
  // sign plus zero magnitude decodes to 0.
  const IntegerCase cases[] = {
      {"zero", RawInt8(0), true, 0},
      {"negative zero", RawInt8(uint64_t{1} << 63), true, 0},
      {"one", RawInt8(1), true, 1},
      {"minus one", RawInt8((uint64_t{1} << 63) | 1), true, -1},
      {"little endian", RawInt8(0x01020304), true, 0x01020304},
      {"largest", RawInt8(2147483647), true, 2147483647},
      {"most negative", RawInt8((uint64_t{1} << 63) | 2147483647), true, -2147483647},
      {"low word with its top bit", RawInt8(0x80000000u), false, 0},
      {"high bytes set", RawInt8(uint64_t{1} << 32), false, 0},
      {"high bytes of a negative", RawInt8((uint64_t{1} << 63) | (uint64_t{1} << 40) | 5), false, 0},
  };
  for (const IntegerCase& c : cases) {
    // 12345 is only a sentinel; the output is compared just for valid cases, so what a refused
    // decode leaves in it is not asserted.
    int64_t value = 12345;
    EXPECT_EQ(pf::DecodeInteger(reinterpret_cast<const uint8_t*>(c.bytes.data()), &value), c.valid) << c.name;
    if (c.valid) {
      EXPECT_EQ(value, c.value) << c.name;
    }
  }
}

TEST(PatchFormatTest, EncodingRoundTripsAndSetsTheSignBitOfTheLastByte) {
  for (int64_t value : {int64_t{0}, int64_t{7}, int64_t{-7}, int64_t{300}, int64_t{-2147483647},
                        int64_t{2147483647}}) {
    const std::string bytes = Int8(value);
    // Byte 7 is the most significant byte in this little-endian layout, so its 0x80 bit is bit 63,
    // the sign.
    EXPECT_EQ((static_cast<uint8_t>(bytes[7]) & 0x80) != 0, value < 0);
    int64_t decoded = 0;
    ASSERT_TRUE(pf::DecodeInteger(reinterpret_cast<const uint8_t*>(bytes.data()), &decoded));
    EXPECT_EQ(decoded, value);
  }
}

TEST(PatchFormatTest, HeaderCheckNamesWhatIsWrong) {
  struct Case {
    const char* name;
    std::string payload;
    pf::HeaderStatus status;
  };
  // Three encoded zeros take 24 bytes, so with the 8-byte magic a header is 32 bytes; the case cut
  // to 31 must be too short.
  const std::string numbers = Int8(0) + Int8(0) + Int8(0);
  const Case cases[] = {
      {"empty", "", pf::HeaderStatus::kTooShort},
      {"31 bytes", ("BSDIFN40" + numbers).substr(0, 31), pf::HeaderStatus::kTooShort},
      {"classic magic", "BSDIFF40" + numbers, pf::HeaderStatus::kBadMagic},
      {"lower case magic", "bsdifn40" + numbers, pf::HeaderStatus::kBadMagic},
      {"negative C", "BSDIFN40" + Int8(-1) + Int8(0) + Int8(0), pf::HeaderStatus::kBadNumber},
      {"negative D", "BSDIFN40" + Int8(0) + Int8(-24) + Int8(0), pf::HeaderStatus::kBadNumber},
      {"negative N", "BSDIFN40" + Int8(0) + Int8(0) + Int8(-1), pf::HeaderStatus::kBadNumber},
      {"N beyond 32 bits", "BSDIFN40" + Int8(0) + Int8(0) + RawInt8(uint64_t{1} << 33),
       pf::HeaderStatus::kBadNumber},
      {"all zero", "BSDIFN40" + numbers, pf::HeaderStatus::kOk},
  };
  for (const Case& c : cases) {
    pf::PayloadHeader header;
    // Each case gets a fresh header, and only the returned status is compared, not the fields it
    // fills.
    EXPECT_EQ(pf::ReadPayloadHeader(reinterpret_cast<const uint8_t*>(c.payload.data()), c.payload.size(), &header),
              c.status)
        << c.name;
  }
}

}  // namespace
}  // namespace zrn::test
