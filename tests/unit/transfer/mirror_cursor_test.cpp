/*
 * Checks MirrorCursor, which steps through a shared list of mirror bases and gives each one a
 * fixed number of attempts before moving on. Walk records Current once per attempt and calls
 * CountFailure after each. CountFailure reports whether any attempt is left, so a walk's length is
 * the total attempt budget left from the starting position. The cases vary the starting index, the
 * attempts already spent and the list size, and a separate test checks that copies of a cursor
 * move independently.
 */
#include "transfer/mirror_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zrn {
namespace {

// Wraps the bases in the immutable shared list that the MirrorCursor constructors take.
MirrorList Mirrors(std::vector<std::string> bases) {
  return std::make_shared<const std::vector<std::string>>(std::move(bases));
}

// The mirrors a cursor visits, one entry per attempt, until it runs out.
std::vector<std::string> Walk(MirrorCursor cursor) {
  std::vector<std::string> visited;
  // With no usable mirror the walk is empty, so Current is never read on a cursor that has
  // nothing.
  if (!cursor.HasMirror()) return visited;
  // A do-while records the current mirror before counting its failure, so the final attempt on the
  // last mirror is recorded before CountFailure returns false.
  do {
    visited.push_back(cursor.Current());
  } while (cursor.CountFailure());
  return visited;
}

struct WalkCase {
  const char* name;
  std::vector<std::string> mirrors;
  int32_t attemptsPerMirror;
  // Failures already counted on the starting mirror, which use up part of its per-mirror budget.
  int32_t attempts;
  int32_t index;
  std::vector<std::string> expected;
};

class MirrorCursorWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(MirrorCursorWalk, VisitsTheMirrorsInOrderWithTheirAttempts) {
  const WalkCase& c = GetParam();
  EXPECT_EQ(Walk(MirrorCursor(Mirrors(c.mirrors), c.attemptsPerMirror, c.attempts, c.index)), c.expected);
}

// AttemptsAlreadyCounted: 2 of a's 3 attempts are already spent, so a appears once and b three
// times. StartsAtALaterMirror never visits a. An index outside 0 to size-1, or an empty list,
// visits nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorCursorWalk,
    ::testing::Values(WalkCase{"ThreeEach", {"a", "b"}, 3, 0, 0, {"a", "a", "a", "b", "b", "b"}},
                      WalkCase{"OneEach", {"a", "b", "c"}, 1, 0, 0, {"a", "b", "c"}},
                      WalkCase{"AttemptsAlreadyCounted", {"a", "b"}, 3, 2, 0, {"a", "b", "b", "b"}},
                      WalkCase{"StartsAtALaterMirror", {"a", "b"}, 2, 0, 1, {"b", "b"}},
                      WalkCase{"IndexPastTheList", {"a"}, 3, 0, 1, {}},
                      WalkCase{"NegativeIndex", {"a"}, 3, 0, -1, {}},
                      WalkCase{"EmptyList", {}, 3, 0, 0, {}}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(MirrorCursor, EmptyOnlyWithoutAnyMirror) {
  EXPECT_TRUE(MirrorCursor().Empty());
  EXPECT_TRUE(MirrorCursor(Mirrors({}), 3).Empty());
  // An index past the list is not Empty: Empty looks only at the list, while HasMirror, as the
  // IndexPastTheList walk shows, also checks the position.
  EXPECT_FALSE(MirrorCursor(Mirrors({"a"}), 3, 0, 5).Empty());
}

TEST(MirrorCursor, CopiesKeepTheirOwnPosition) {
  MirrorCursor first(Mirrors({"a", "b"}), 1);
  const MirrorCursor copy = first;
  // With one attempt per mirror, the first failure moves the cursor to b and still reports a
  // mirror left.
  ASSERT_TRUE(first.CountFailure());
  EXPECT_EQ(first.Current(), "b");
  // The copy was taken before the failure, so it stays on a.
  EXPECT_EQ(copy.Current(), "a");
}

}  // namespace
}  // namespace zrn
