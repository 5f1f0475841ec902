/*
 * Cuts the bytes 0 to size - 1 into consecutive ranges, indexed from 0.
 */
#include "transfer/segment_plan.h"

namespace zrn {

std::vector<Segment> PlanSegments(int64_t size, int64_t segmentLength) {
  std::vector<Segment> plan;
  if (size <= 0 || segmentLength <= 0) return plan;
  for (int64_t begin = 0, index = 0; begin < size; begin += segmentLength, ++index) {
    // For example, size 70 with length 32 gives 0–31, 32–63 and 64–69, indexed 0, 1, 2.
    const int64_t end = begin + segmentLength - 1 < size ? begin + segmentLength - 1 : size - 1;
    plan.push_back({static_cast<int32_t>(index), begin, end});
  }
  return plan;
}

}  // namespace zrn
