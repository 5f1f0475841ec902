/*
 * Checks PlanSegments, which cuts a file size into consecutive numbered ranges of at most L bytes,
 * with inclusive ends. A size of zero or below gives no segments, and any remainder becomes a
 * final, shorter segment.
 */
#include "transfer/segment_plan.h"

#include <gtest/gtest.h>

#include "transfer/transfer_names.h"

namespace zrn {
namespace {

constexpr int64_t L = transfer::kSegmentLength;

struct PlanCase {
  int64_t size;
  std::vector<Segment> expected;
};

class SegmentPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(SegmentPlanTest, CutsIntoRangesOf32MiB) {
  EXPECT_EQ(PlanSegments(GetParam().size, L), GetParam().expected);
}

// L + 1 puts the extra byte in its own segment {1, L, L}. 70000000 bytes end the last segment at
// 69999999, one below the size.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, SegmentPlanTest,
    ::testing::Values(PlanCase{0, {}}, PlanCase{-5, {}}, PlanCase{1, {{0, 0, 0}}},
                      PlanCase{L - 1, {{0, 0, L - 2}}}, PlanCase{L, {{0, 0, L - 1}}},
                      PlanCase{L + 1, {{0, 0, L - 1}, {1, L, L}}},
                      PlanCase{2 * L, {{0, 0, L - 1}, {1, L, 2 * L - 1}}},
                      PlanCase{70000000, {{0, 0, L - 1}, {1, L, 2 * L - 1}, {2, 2 * L, 69999999}}},
                      // Beyond the old 2 GiB limit the plan keeps counting.
                      PlanCase{64 * L + 3, [] {
                                 std::vector<Segment> plan;
                                 // i * L is computed as int64_t because L is int64_t, so offsets
                                 // beyond the int range of i stay exact.
                                 for (int i = 0; i < 64; ++i) plan.push_back({i, i * L, i * L + L - 1});
                                 plan.push_back({64, 64 * L, 64 * L + 2});
                                 return plan;
                               }()},
                      // Past 2^32 bytes: a 5 GiB archive and one byte.
                      PlanCase{160 * L + 1, [] {
                                 std::vector<Segment> plan;
                                 for (int i = 0; i < 160; ++i) plan.push_back({i, i * L, i * L + L - 1});
                                 // The single trailing byte makes a segment whose begin and end
                                 // are equal.
                                 plan.push_back({160, 160 * L, 160 * L});
                                 return plan;
                               }()}));

}  // namespace
}  // namespace zrn
