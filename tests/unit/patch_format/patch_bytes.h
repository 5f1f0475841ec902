// Builds patch files byte by byte for the appliers' tests, including the
// malformed ones no generator would write.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "patch/patch_format.h"

namespace zrn::test {

// 8 sign-magnitude bytes of `value`.
inline std::string Int8(int64_t value) {
  std::string bytes(8, '\0');
  patch_format::EncodeInteger(value, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

// 8 bytes with exactly the given bits (for values out of range).
inline std::string RawInt8(uint64_t bits) {
  std::string bytes(8, '\0');
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(bits >> (8 * i));
  return bytes;
}

using Control = std::array<int64_t, 3>;

// A payload: header (C and D from the blocks unless overridden), control
// entries, difference block, extra block.
struct PayloadSpec {
  std::vector<Control> controls;
  std::string difference;
  std::string extra;
  int64_t new_size = 0;
  std::string magic = "BSDIFN40";
  std::optional<int64_t> control_length = std::nullopt;
  std::optional<int64_t> difference_length = std::nullopt;

  std::string Build() const {
    std::string control_block;
    for (const Control& entry : controls) {
      for (int64_t value : entry) control_block += Int8(value);
    }
    return magic + Int8(control_length.value_or(static_cast<int64_t>(control_block.size()))) +
           Int8(difference_length.value_or(static_cast<int64_t>(difference.size()))) + Int8(new_size) +
           control_block + difference + extra;
  }
};

inline std::string Uint32(uint32_t value) {
  std::string bytes(4, '\0');
  patch_format::WriteUint32(value, reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

// The patch file: R, P and the zlib stream of `payload`.
inline std::string PatchFileBytes(const std::string& payload) {
  uLongf packed_length = compressBound(payload.size());
  std::string packed(packed_length, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_length,
            reinterpret_cast<const Bytef*>(payload.data()), payload.size(), 1);
  packed.resize(packed_length);
  return Uint32(static_cast<uint32_t>(payload.size())) + Uint32(static_cast<uint32_t>(packed.size())) + packed;
}

}  // namespace zrn::test
