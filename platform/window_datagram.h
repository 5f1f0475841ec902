// The datagram that carries one window message between processes, and its
// fixed 48-byte wire form (native byte order: both ends run on one machine).
// Decoding checks size, magic, version and kind; anything else is dropped.
// Stateless; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zrn::platform {

struct WindowDatagram {
  enum class Kind : uint16_t { kPost = 1, kSend = 2, kReply = 3 };

  static constexpr uint32_t kMagic = 0x574e525a;  // "ZRNW" in memory order
  static constexpr uint16_t kVersion = 1;
  static constexpr size_t kSize = 48;

  Kind kind = Kind::kPost;
  uint64_t sequence = 0;  // pairs a reply with its send
  uint32_t message = 0;
  int64_t wparam = 0;
  int64_t lparam = 0;
  int64_t result = 0;  // the handler's answer, in replies only

  [[nodiscard]] std::array<unsigned char, kSize> Encode() const;
  // The datagram in `bytes`, or nothing when they are not a valid one.
  [[nodiscard]] static std::optional<WindowDatagram> Decode(const unsigned char* bytes, size_t size);
};

}  // namespace zrn::platform
