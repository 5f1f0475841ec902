// The binary patch format shared by the appliers and the publisher's patch
// generator: an 8-byte file header (raw size R, packed size P, both unsigned
// 32-bit little-endian) in front of one zlib stream holding the payload:
//   "BSDIFN40", C, D, N (8-byte sign-magnitude), control block (C bytes of
//   x, y, z entries), difference block (D bytes), extra block (the rest).
// Stateless helpers; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zrn::patch_format {

inline constexpr std::string_view kMagic = "BSDIFN40";
inline constexpr size_t kFileHeaderSize = 8;
inline constexpr size_t kPayloadHeaderSize = 32;
inline constexpr size_t kIntegerSize = 8;
inline constexpr size_t kControlEntrySize = 3 * kIntegerSize;
// Largest magnitude an 8-byte integer may carry: positions and sizes are 32-bit.
inline constexpr int64_t kMaxMagnitude = 2147483647;
// Largest old or new file a patch can describe; larger files travel whole.
inline constexpr int64_t kMaxPatchedFileSize = kMaxMagnitude;
// Size of each of the streaming applier's two work buffers.
inline constexpr size_t kWorkBufferSize = 52428800;
inline constexpr std::string_view kPatchSuffix = ".patch";

// Decodes the sign-magnitude integer at `bytes` (8 bytes). False when the
// magnitude lies outside 0..kMaxMagnitude: such a value would otherwise be cut
// to its low bytes and silently change meaning.
[[nodiscard]] bool DecodeInteger(const uint8_t* bytes, int64_t* value);

// Writes `value` (|value| <= kMaxMagnitude) as 8 sign-magnitude bytes.
void EncodeInteger(int64_t value, uint8_t* bytes);

[[nodiscard]] uint32_t ReadUint32(const uint8_t* bytes);
void WriteUint32(uint32_t value, uint8_t* bytes);

// The decoded payload header.
struct PayloadHeader {
  int64_t control_length = 0;     // C
  int64_t difference_length = 0;  // D
  int64_t new_size = 0;           // N
};

enum class HeaderStatus {
  kOk,
  kTooShort,   // fewer than 32 bytes
  kBadMagic,   // anything but "BSDIFN40", including the classic magic
  kBadNumber,  // C, D or N negative or out of range
};

// Checks the first 32 bytes of a payload of `length` bytes.
[[nodiscard]] HeaderStatus ReadPayloadHeader(const uint8_t* payload, size_t length, PayloadHeader* header);

}  // namespace zrn::patch_format
