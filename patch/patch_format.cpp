#include "patch/patch_format.h"

#include <cstring>

namespace zrn::patch_format {

bool DecodeInteger(const uint8_t* bytes, int64_t* value) {
  uint64_t magnitude = 0;
  // Little-endian with the sign in bit 63, which is the top bit of bytes[7]. For example, bytes 05
  // 00 00 00 00 00 00 80 give magnitude 5 with the sign set, which decodes to -5.
  for (int i = 7; i >= 0; --i) {
    magnitude = (magnitude << 8) | bytes[i];
  }
  const bool negative = (magnitude >> 63) != 0;
  // The sign bit is cleared before the range check, so -kMaxMagnitude is accepted just like
  // +kMaxMagnitude.
  magnitude &= ~(uint64_t{1} << 63);
  if (magnitude > static_cast<uint64_t>(kMaxMagnitude)) {
    return false;
  }
  *value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

void EncodeInteger(int64_t value, uint8_t* bytes) {
  // The inverse of DecodeInteger: encoding -5 writes 05 in bytes[0], zeros in between, and then
  // sets 0x80 in bytes[7].
  uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<uint8_t>(magnitude >> (8 * i));
  }
  if (value < 0) {
    bytes[7] |= 0x80;
  }
}

uint32_t ReadUint32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void WriteUint32(uint32_t value, uint8_t* bytes) {
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

HeaderStatus ReadPayloadHeader(const uint8_t* payload, size_t length, PayloadHeader* header) {
  if (length < kPayloadHeaderSize) {
    return HeaderStatus::kTooShort;
  }
  if (std::memcmp(payload, kMagic.data(), kMagic.size()) != 0) {
    return HeaderStatus::kBadMagic;
  }
  // The three fields follow the 8-byte magic at offsets 8, 16 and 24. Fields decoded before a bad
  // one stay written into `header`.
  int64_t* fields[] = {&header->control_length, &header->difference_length, &header->new_size};
  for (size_t i = 0; i < 3; ++i) {
    // DecodeInteger allows negative values, but none of these three lengths may be negative.
    if (!DecodeInteger(payload + 8 + 8 * i, fields[i]) || *fields[i] < 0) {
      return HeaderStatus::kBadNumber;
    }
  }
  return HeaderStatus::kOk;
}

}  // namespace zrn::patch_format
