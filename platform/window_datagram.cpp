/*
 * Converts a WindowDatagram to and from its fixed-size byte form by copying each field to a fixed
 * offset, so no struct padding or alignment reaches the wire. Decode refuses anything whose size,
 * magic, version, reserved word or kind differs from what Encode writes.
 */
#include "platform/window_datagram.h"

#include <cstring>

namespace zrn::platform {

namespace {

// Field offsets of the wire form.
constexpr size_t kMagicAt = 0;
constexpr size_t kVersionAt = 4;
constexpr size_t kKindAt = 6;
constexpr size_t kSequenceAt = 8;
constexpr size_t kMessageAt = 16;
constexpr size_t kReservedAt = 20;
constexpr size_t kWparamAt = 24;
constexpr size_t kLparamAt = 32;
constexpr size_t kResultAt = 40;

// memcpy instead of a pointer cast keeps reads and writes at unaligned offsets well defined;
// values keep native byte order.
template <typename T>
void Put(unsigned char* out, size_t at, T value) {
  std::memcpy(out + at, &value, sizeof(T));
}

template <typename T>
T Get(const unsigned char* in, size_t at) {
  T value;
  std::memcpy(&value, in + at, sizeof(T));
  return value;
}

// The kinds are contiguous from kPost (1) to kReply (3), so one range check covers them; 0 or 4 is
// refused.
bool IsKnownKind(uint16_t kind) {
  return kind >= static_cast<uint16_t>(WindowDatagram::Kind::kPost) &&
         kind <= static_cast<uint16_t>(WindowDatagram::Kind::kReply);
}

}  // namespace

std::array<unsigned char, WindowDatagram::kSize> WindowDatagram::Encode() const {
  std::array<unsigned char, kSize> out{};
  Put(out.data(), kMagicAt, kMagic);
  Put(out.data(), kVersionAt, kVersion);
  Put(out.data(), kKindAt, static_cast<uint16_t>(kind));
  Put(out.data(), kSequenceAt, sequence);
  Put(out.data(), kMessageAt, message);
  // Decode accepts only zero in the reserved word, so every encoder must write zero there.
  Put(out.data(), kReservedAt, uint32_t{0});
  Put(out.data(), kWparamAt, wparam);
  Put(out.data(), kLparamAt, lparam);
  Put(out.data(), kResultAt, result);
  return out;
}

std::optional<WindowDatagram> WindowDatagram::Decode(const unsigned char* bytes, size_t size) {
  if (bytes == nullptr || size != kSize) return std::nullopt;
  if (Get<uint32_t>(bytes, kMagicAt) != kMagic || Get<uint16_t>(bytes, kVersionAt) != kVersion ||
      Get<uint32_t>(bytes, kReservedAt) != 0) {
    return std::nullopt;
  }
  uint16_t kind = Get<uint16_t>(bytes, kKindAt);
  if (!IsKnownKind(kind)) return std::nullopt;
  WindowDatagram datagram;
  datagram.kind = static_cast<Kind>(kind);
  datagram.sequence = Get<uint64_t>(bytes, kSequenceAt);
  datagram.message = Get<uint32_t>(bytes, kMessageAt);
  datagram.wparam = Get<int64_t>(bytes, kWparamAt);
  datagram.lparam = Get<int64_t>(bytes, kLparamAt);
  datagram.result = Get<int64_t>(bytes, kResultAt);
  return datagram;
}

}  // namespace zrn::platform
