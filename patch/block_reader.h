// Sequential reader over one block of a patch payload. It never reads past
// the end of its own block, so a difference run cannot spill into the extra
// block nor a control entry into the difference block. Owned by one applier.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zrn {

class BlockReader {
 public:
  BlockReader(const uint8_t* begin, size_t length) : next_(begin), left_(length) {}

  // Hands out the next `count` bytes; false (and nothing consumed) when the
  // block holds fewer.
  [[nodiscard]] bool Take(size_t count, const uint8_t** bytes) {
    if (count > left_) return false;
    *bytes = next_;
    next_ += count;
    left_ -= count;
    return true;
  }

  [[nodiscard]] size_t left() const { return left_; }

 private:
  const uint8_t* next_;
  size_t left_;
};

}  // namespace zrn
