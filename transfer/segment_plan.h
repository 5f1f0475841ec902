// How a file is cut into 32 MiB ranges, and the registry entry of one range.
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace zrn {

// One range of a file: `begin` is the next byte still to be written, `end` the
// range's last byte (inclusive). begin > end means the range is complete.
struct Segment {
  int32_t index = 0;
  int64_t begin = 0;
  int64_t end = 0;

  bool operator==(const Segment&) const = default;
};

// Ranges of `segmentLength` bytes covering a file of `size` bytes (none for
// size <= 0); the last range holds the remainder.
[[nodiscard]] std::vector<Segment> PlanSegments(int64_t size, int64_t segmentLength);

}  // namespace zrn
