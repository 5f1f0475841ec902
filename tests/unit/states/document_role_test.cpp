// The role object of signed documents: where it is found in each form, and
// which expectations it meets.
#include "states/document_role.h"

#include <gtest/gtest.h>

namespace zrn::states::test {
namespace {

// The role object sits inside the "version" entry here, while the first key's name holds the text
// {"zrn": 1}, so the role can only be found by reading the JSON structure rather than by searching
// the raw text.
constexpr char kGameMap[] =
    R"({"a {\"zrn\": 1}.bin": {"md5": "0123", "size": 4}, "data/x": {"md5": "4567", "size": 10},)"
    R"( "version": {"md5": "1_0_1", "size": 0, "zrn": {"kind": "game-map", "product": "zerathyn",)"
    R"( "version": "1_0_1"}}})";
// The role object is at the top level and also names the release it patches from.
constexpr char kPatchList[] =
    R"({"list": {"x": {"md5": "89ab", "size": 3}}, "version": "1_0_1", "zrn": {"from": "1_0_0",)"
    R"( "kind": "game-patches", "product": "zerathyn", "version": "1_0_1"}})";
// The "Others" value is a string whose content spells a role object, but only the real top-level
// "zrn" object may be found.
constexpr char kGate[] =
    R"({"DlcAddr": ["https://cdn/game/1_0_1/"], "Others": "{\"zrn\": {\"kind\": \"gate\"}}",)"
    R"( "zrn": {"game": "1_0_1", "kind": "gate", "product": "zerathyn", "qa": false}})";

TEST(DocumentRole, IsFoundAtTheTopOrInsideTheVersionEntryAndNowhereElse) {
  // The found text is the object exactly as written in the input, with its key order and spacing
  // kept.
  EXPECT_EQ(FindRoleText(kGameMap), R"({"kind": "game-map", "product": "zerathyn", "version": "1_0_1"})");
  // rfind with start 0 returns 0 only when the found text begins with the given prefix.
  EXPECT_EQ(FindRoleText(kPatchList).rfind(R"({"from": "1_0_0")", 0), 0u);
  EXPECT_EQ(FindRoleText(kGate).rfind(R"({"game": "1_0_1")", 0), 0u);
  // None of these inputs has a "zrn" object at the top or in the version entry. Input that is not
  // a JSON object, is cut short or is empty also gives an empty result.
  for (const char* text : {"{}", R"({"version": "1_0_1"})", R"({"a": {"zrn": {"kind": "game-map"}}})",
                           R"({"version": {"md5": "1"}})", "[1, 2]", R"({"zrn": )", "", "{\"unterminated"}) {
    EXPECT_EQ(FindRoleText(text), "") << text;
  }
}

TEST(DocumentRole, MatchesOnlyItsOwnKindProductReleaseStartAndChannel) {
  // Each case is a document, the role a caller expects and the exact refusal text.
  struct Case {
    const char* text;
    DocumentRole expected;
    const char* mismatch;  // empty: accepted
  };
  // An expected field left empty is not checked: the second case accepts any version. The gate
  // document has no "key", and the key it is expected to have is accepted. Its "qa": false against
  // an expected true gives "for another channel". A "zrn" that is a string counts as no role
  // object.
  const Case cases[] = {
      {kGameMap, {.kind = kRoleGameMap, .version = "1_0_1"}, ""},
      {kGameMap, {.kind = kRoleGameMap}, ""},
      {kGameMap, {.kind = kRoleGameMap, .version = "1_0_2"}, "of version 1_0_1, not 1_0_2"},
      {kGameMap, {.kind = kRoleLauncherMap}, "a game-map document, not a launcher-map"},
      {kPatchList, {.kind = kRoleGamePatches, .version = "1_0_1", .from = "1_0_0"}, ""},
      {kPatchList, {.kind = kRoleGamePatches, .version = "1_0_1", .from = "0_9_0"}, "patches from 1_0_0, not 0_9_0"},
      {kPatchList, {.kind = kRoleGameMap}, "a game-patches document, not a game-map"},
      {kGate, {.kind = kRoleGate, .key = "WIN10_1_0_0"}, ""},
      {kGate, {.kind = kRoleGate, .qa = true}, "for another channel"},
      {R"({"zrn": {"kind": "gate", "product": "zerathyn", "key": "WIN10_2"}})",
       {.kind = kRoleGate, .key = "WIN10_1"}, "for another key"},
      {R"({"zrn": {"kind": "gate", "product": "other"}})", {.kind = kRoleGate}, "for the product \"other\""},
      {R"({"list": {}, "version": "1.0.0"})", {.kind = kRoleLauncherMap}, "no role object"},
      {R"({"zrn": "game-map"})", {.kind = kRoleGameMap}, "no role object"},
  };
  // The refusal text is compared exactly, so any change in wording breaks these cases.
  for (const Case& c : cases) EXPECT_EQ(RoleMismatch(c.text, c.expected), c.mismatch) << c.text;
}

}  // namespace
}  // namespace zrn::states::test
