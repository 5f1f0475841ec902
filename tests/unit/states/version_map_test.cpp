// Version map reading, the update-set comparison and version strings.
#include <gtest/gtest.h>

#include "states/lenient_map_reader.h"
#include "states/map_document.h"
#include "states/strict_map_reader.h"
#include "states/version_map.h"
#include "states/version_text.h"
#include "transfer/transfer_names.h"

namespace zrn::states {
namespace {

// version is the expected VersionOf(map). A null versionText skips the VersionOfText check.
struct ReadCase {
  const char* name;
  std::string text;
  bool ok;
  VersionMap expected;
  const char* version;
  const char* versionText = nullptr;  // VersionOfText, when the case is about it
};

// Nested(2) gives "[[]]", an array nested two levels deep.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// In the list form a version string is not an entry and VersionOf gives "". In the top-level form
// a version object becomes the "version" entry and VersionOf gives its md5. Sizes are accepted up
// to 9007199254740991 (2^53 - 1); 2^53, negatives, fractions and non-numbers fail. A whole
// fraction such as 5.0 or 1e3 is accepted.
const ReadCase kReadCases[] = {
    {"list form with version string",
     R"({"list": {"b.txt": {"md5": "bb", "size": 2}, "a/x": {"md5": "aa", "size": 1}}, "version": "1_0_0"})",
     true, {{"a/x", {"aa", 1}}, {"b.txt", {"bb", 2}}}, ""},
    {"top-level form with version object",
     R"({"a": {"md5": "aa", "size": 5}, "version": {"md5": "2_0_1", "size": 0}})", true,
     {{"a", {"aa", 5}}, {"version", {"2_0_1", 0}}}, "2_0_1"},
    {"top-level form with version string", R"({"a": {"md5": "aa", "size": 5}, "version": "3_0_0"})", true,
     {{"a", {"aa", 5}}}, ""},
    {"null list falls back to the top level", R"({"list": null, "a": {"md5": "aa", "size": 5}})", true,
     {{"a", {"aa", 5}}}, ""},
    {"document without entries", "{}", true, {}, ""},
    {"not JSON", "{\"a\": ", false, {}, ""},
    {"entry that is not an object", R"({"a": 5})", false, {}, ""},
    {"size beyond 32 bits", R"({"a": {"md5": "aa", "size": 5368709120}})", true, {{"a", {"aa", 5368709120}}}, ""},
    {"largest size a double keeps exact", R"({"a": {"md5": "aa", "size": 9007199254740991}})", true,
     {{"a", {"aa", 9007199254740991}}}, ""},
    {"size beyond 2^53 - 1", R"({"a": {"md5": "aa", "size": 9007199254740992}})", false, {}, ""},
    {"negative size", R"({"a": {"md5": "aa", "size": -1}})", false, {}, ""},
    {"fractional size", R"({"a": {"md5": "aa", "size": 1.5}})", false, {}, ""},
    {"size as text", R"({"a": {"md5": "aa", "size": "1"}})", false, {}, ""},
    {"md5 that is not a string", R"({"a": {"md5": 5, "size": 1}})", false, {}, ""},
    // What the lenient reader of local JSON files accepts, maps keep.
    {"comments", "{ // note\n \"a\": {\"md5\": \"aa\", /* x */ \"size\": 1}}", true, {{"a", {"aa", 1}}}, ""},
    {"trailing commas", R"({"list": {"a": {"md5": "aa", "size": 1,},}, "version": "1_0_0",})", true,
     {{"a", {"aa", 1}}}, "", "1_0_0"},
    {"byte order mark", "\xEF\xBB\xBF{\"a\": {\"md5\": \"aa\", \"size\": 1}}", true, {{"a", {"aa", 1}}}, ""},
    {"part of a byte order mark", "\xBB{\"a\": {\"md5\": \"aa\", \"size\": 1}}", false, {}, ""},
    {"text after the document", R"({"a": {"md5": "aa", "size": 1}} trailing)", true, {{"a", {"aa", 1}}}, ""},
    {"empty text", "", false, {}, ""},
    {"document that is an array", R"([{"a": {"md5": "aa"}}])", true, {}, "", ""},
    // The last of equal names counts.
    {"entry listed twice", R"({"list": {"a": {"md5": "x", "size": 1}, "a": {"md5": "y", "size": 2}}})", true,
     {{"a", {"y", 2}}}, ""},
    {"md5 given twice", R"({"a": {"md5": 5, "md5": "aa", "size": 1}})", true, {{"a", {"aa", 1}}}, ""},
    {"list given twice", R"({"list": {"a": {"md5": "aa"}}, "list": {"b": {"md5": "bb"}}})", true, {{"b", {"bb", 0}}},
     ""},
    {"null list, then a list", R"({"list": null, "list": {"b": {"md5": "bb", "size": 1}}})", true,
     {{"b", {"bb", 1}}}, ""},
    {"version object, then a version string", R"({"a": {"md5": "aa"}, "version": {"md5": "1"}, "version": "2"})",
     true, {{"a", {"aa", 0}}}, "", "2"},
    {"version string, then a version object", R"({"version": "1", "version": {"md5": "2"}})", true,
     {{"version", {"2", 0}}}, "2", "2"},
    // Entry values.
    {"md5 null and size missing", R"({"a": {"md5": null}})", true, {{"a", {"", 0}}}, ""},
    {"size written as a whole fraction", R"({"a": {"md5": "aa", "size": 5.0}, "b": {"md5": "bb", "size": 1e3}})",
     true, {{"a", {"aa", 5}}, {"b", {"bb", 1000}}}, ""},
    {"negative zero size", R"({"a": {"md5": "aa", "size": -0}})", true, {{"a", {"aa", 0}}}, ""},
    {"size with a leading zero", R"({"a": {"md5": "aa", "size": 01}})", true, {{"a", {"aa", 1}}}, ""},
    {"size past 64 bits", R"({"a": {"md5": "aa", "size": 18446744073709551616}})", false, {}, ""},
    {"size true", R"({"a": {"md5": "aa", "size": true}})", false, {}, ""},
    {"size as an object", R"({"a": {"md5": "aa", "size": {}}})", false, {}, ""},
    {"other members of an entry", R"({"a": {"md5": "aa", "size": 1, "x": [{"version": "9"}], "y": {"md5": 1}}})",
     true, {{"a", {"aa", 1}}}, "", ""},
    {"null version in the form without list", R"({"a": {"md5": "aa"}, "version": null})", false, {}, ""},
    {"version object with a bad size", R"({"version": {"md5": "1_0_0", "size": "x"}})", false, {}, "", "1_0_0"},
    {"list entry that is not an object", R"({"list": {"a": "aa"}})", false, {}, ""},
    {"list that is not an object", R"({"list": [], "a": {"md5": "aa"}})", false, {}, ""},
    // The member search finds "version" inside arrays of objects, in name order.
    {"version inside an array", R"({"list": {}, "tags": [{"version": "0_0_1"}], "version": "1_0_0"})", true, {}, "",
     "0_0_1"},
    {"version inside an array after it", R"({"list": {}, "version": "1_0_0", "z": [{"version": "0_0_1"}]})", true,
     {}, "", "1_0_0"},
    // Names are bytes: escapes decoded, anything else kept as sent.
    {"names with escapes and raw bytes",
     "{\"caf\xE9\": {\"md5\": \"1\"}, \"t\\u0000b\": {\"md5\": \"2\"}, \"\\ud83d\\ude00\": {\"md5\": \"3\"}, "
     "\"\\udc00\": {\"md5\": \"4\"}, \"\\\"\\/\\t\": {\"md5\": \"5\"}}",
     true,
     {{"caf\xE9", {"1", 0}}, {std::string("t\0b", 3), {"2", 0}}, {"\xF0\x9F\x98\x80", {"3", 0}},
      {"\xED\xB0\x80", {"4", 0}}, {"\"/\t", {"5", 0}}},
     ""},
    {"raw control byte in a name", "{\"tab\there\": {\"md5\": \"5\"}}", true, {{"tab\there", {"5", 0}}}, ""},
    {"unpaired high surrogate", R"({"\ud83d\u0041": {"md5": "1"}})", true, {{"\xF0\x9F\x91\x81", {"1", 0}}}, ""},
    // Nesting the fast reading leaves to the lenient one, and past its limit.
    {"deep nesting", R"({"a": {"md5": "aa", "x": )" + Nested(200) + "}}", true, {{"a", {"aa", 0}}}, ""},
    {"nesting past the limit", R"({"a": {"md5": "aa", "x": )" + Nested(1100) + "}}", false, {}, ""},
};

// The map starts with an "old" entry, which shows that reading replaces the contents. On failure
// the map is left empty and errors is filled.
TEST(VersionMapRead, Cases) {
  for (const ReadCase& c : kReadCases) {
    VersionMap map{{"old", {"x", 1}}};
    std::string errors;
    EXPECT_EQ(ReadVersionMapText(c.text, &map, &errors), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(map, c.expected) << c.name;
      EXPECT_EQ(VersionOf(map), c.version) << c.name;
    } else {
      EXPECT_TRUE(map.empty()) << c.name;
      EXPECT_FALSE(errors.empty()) << c.name;
    }
    // Only cases that set versionText check VersionOfText, which reads the raw text, including a
    // version found inside an array.
    if (c.versionText != nullptr) EXPECT_EQ(VersionOfText(c.text), c.versionText) << c.name;
  }
}

// The fast reading decides a text only as the lenient one would.
TEST(VersionMapRead, TheFastReadingAgreesWithTheLenientOne) {
  // The strict reader may decline a text; the loop then skips it and leaves the text to the
  // lenient reader. Whenever it accepts, the lenient reader must also accept and give the same
  // entries and version.
  for (const ReadCase& c : kReadCases) {
    for (const bool entries : {true, false}) {
      VersionMap fast, lenient;
      std::string version;
      // Passing nullptr for the entries asks for the version alone, so that path is compared as
      // well.
      if (!ReadStrictMapText(c.text, entries ? &fast : nullptr, &version)) continue;
      const MapReading reading = ReadLenientMapText(c.text, entries ? &lenient : nullptr);
      EXPECT_TRUE(reading.read) << c.name;
      EXPECT_EQ(fast, lenient) << c.name;
      EXPECT_EQ(version, reading.version) << c.name;
    }
  }
}

// Maps as servers and the launcher write them never need the second parse.
TEST(VersionMapRead, PlainMapsAreReadInOnePass) {
  // One compact list form with a version string, and one tab-indented top-level form with a
  // version object.
  const std::string forms[] = {
      R"({"list": {"a/x": {"md5": "aa", "size": 1}, "b": {"md5": "bb", "size": 9007199254740991}}, "version": "1_0_0"})",
      "{\n\t\"a\" : \n\t{\n\t\t\"md5\" : \"aa\",\n\t\t\"size\" : 0\n\t},\n\t\"version\" : \n\t{\n\t\t\"md5\" : "
      "\"1_0_0\",\n\t\t\"size\" : 0\n\t}\n}",
  };
  for (const std::string& text : forms) {
    VersionMap map;
    std::string version;
    EXPECT_TRUE(ReadStrictMapText(text, &map, &version)) << text;
    EXPECT_EQ(version, "1_0_0") << text;
    // The first form names the entry "a/x" and the second "a", so exactly one of the two is
    // present.
    EXPECT_EQ(map.count("a/x") + map.count("a"), 1u) << text;
  }
}

// Both the list form's version string and the top-level form's version object are read. A missing
// version or text that cannot be parsed gives "".
TEST(VersionMapRead, VersionTextOfBothForms) {
  EXPECT_EQ(VersionOfText(R"({"list": {}, "version": "1_2_3"})"), "1_2_3");
  EXPECT_EQ(VersionOfText(R"({"version": {"md5": "1_2_4"}})"), "1_2_4");
  EXPECT_EQ(VersionOfText(R"({"list": {}})"), "");
  EXPECT_EQ(VersionOfText("nonsense"), "");
}

// The "version" entry is never put into the update set. With an empty local map, every other
// remote entry is fetched.
TEST(VersionMapDiff, EmptyLocalFetchesEverythingButTheVersion) {
  VersionMap local;
  VersionMap remote{{"a", {"1", 1}}, {"version", {"1_0_0", 0}}};
  VersionMap update;
  std::vector<std::string> stale;
  Diff(&local, remote, &update, &stale);
  EXPECT_EQ(update, (VersionMap{{"a", {"1", 1}}}));
  EXPECT_TRUE(stale.empty());
}

// Only md5 is compared, so "size-only" is not fetched. Afterwards local holds just the stale
// entries: names absent from remote. Matched names are removed from local whether or not their md5
// changed.
TEST(VersionMapDiff, ComparesMd5OnlyAndReportsStaleNames) {
  VersionMap local{{"same", {"s", 1}}, {"size-only", {"z", 1}}, {"changed", {"c1", 1}}, {"gone", {"g", 1}}};
  VersionMap remote{{"same", {"s", 1}}, {"size-only", {"z", 99}}, {"changed", {"c2", 1}}, {"new", {"n", 1}},
                    {"version", {"2_0_0", 0}}};
  VersionMap update;
  std::vector<std::string> stale;
  Diff(&local, remote, &update, &stale);
  EXPECT_EQ(update, (VersionMap{{"changed", {"c2", 1}}, {"new", {"n", 1}}}));
  EXPECT_EQ(stale, std::vector<std::string>{"gone"});
  EXPECT_EQ(local, (VersionMap{{"gone", {"g", 1}}}));
}

// Stale names are appended after what the vector already holds, in name order. They cover names
// before the first remote name, between two remote names and after the last one.
TEST(VersionMapDiff, StaleNamesBeforeBetweenAndAfterTheServersNames) {
  VersionMap local{{"a", {"1", 1}}, {"c", {"3", 1}}, {"d", {"4", 1}}, {"f", {"6", 1}}, {"z", {"9", 1}}};
  VersionMap remote{{"b", {"2", 1}}, {"c", {"3", 1}}, {"e", {"5", 1}}, {"f", {"7", 1}}};
  VersionMap update;
  std::vector<std::string> stale{"kept"};
  Diff(&local, remote, &update, &stale);
  EXPECT_EQ(update, (VersionMap{{"b", {"2", 1}}, {"e", {"5", 1}}, {"f", {"7", 1}}}));
  EXPECT_EQ(stale, (std::vector<std::string>{"kept", "a", "d", "z"}));
  EXPECT_EQ(local, (VersionMap{{"a", {"1", 1}}, {"d", {"4", 1}}, {"z", {"9", 1}}}));
}

// Sizes above 2^32 pass through Diff unchanged into the update set.
TEST(VersionMapDiff, KeepsSizesPast32Bits) {
  VersionMap local{{"big.pak", {"old", 5368709120}}};
  VersionMap remote{{"big.pak", {"new", 5368709121}}, {"other", {"o", 4294967296}}};
  VersionMap update;
  std::vector<std::string> stale;
  Diff(&local, remote, &update, &stale);
  EXPECT_EQ(update, (VersionMap{{"big.pak", {"new", 5368709121}}, {"other", {"o", 4294967296}}}));
}

// Spaces, non-ASCII bytes, punctuation and "version" count as safe, and FirstUnsafeName then
// returns "". Each unsafe name is placed after a safe "ok" to show that the first unsafe one is
// returned.
TEST(VersionMapNames, UnsafeNamesAreFound) {
  const char* named = "voice pack/r\xC3\xA9sum\xC3\xA9 #1 [%41]&;=?'+.txt";
  EXPECT_EQ(FirstUnsafeName({{"a/b", {}}, {"version", {}}, {named, {}}}), "");
  const std::vector<std::string> unsafe = {
      "../x",   "/etc/passwd", "a/../../b", "a\\..\\b", "a//b", "./a", "tab\there", "line\nbreak",
      std::string("nul\0x", 5), "del\x7f", "dir/" + std::string(256, 'n')};
  for (const std::string& name : unsafe) EXPECT_EQ(FirstUnsafeName({{"ok", {}}, {name, {}}}), name) << name;
}

// A file whose size is 2147483648 (2^31) loses its patch, while 2147483647 keeps its patch. Files
// absent from the patch list are not affected.
TEST(PatchListRead, FilesPastThePatchFormatComeWhole) {
  const VersionMap files{{"big.pak", {"b", 2147483648}}, {"edge.pak", {"e", 2147483647}}, {"small", {"s", 10}}};
  MapDocument list(transfer::kMaxPatchListAnswer);
  EXPECT_TRUE(list.Read(R"({"list": {"big.pak": {"md5": "p1", "size": 5}, "edge.pak": {"md5": "p2", "size": 6},
                                     "small": {"md5": "p3", "size": 7}}, "version": "1_0_1"})"));
  VersionMap patches = list.TakeEntries();
  DropPatchesOfLargeFiles(files, &patches);
  EXPECT_EQ(patches, (VersionMap{{"edge.pak", {"p2", 6}}, {"small", {"p3", 7}}}));
  // A failed Read leaves no entries behind from the earlier successful one.
  EXPECT_FALSE(list.Read("not json"));
  EXPECT_TRUE(list.TakeEntries().empty());
}

struct CompareCase {
  const char* candidate;
  const char* installed;
  const char* target;
  int32_t expected;
};

// Return codes from the table: 0 when the candidate is empty, -1 when the installed version is
// empty, -2 when the candidate has two parts, -3 when the installed version is not numeric, -4
// when the target is malformed. With a target, -7 means below it, -5 means above it and 1 means
// equal. Without a target, 1 means newer and -6 means equal or older. The third part outranks the
// second: 1_0_4 is newer than 1_9_3.
TEST(CompareVersions, Table) {
  const CompareCase cases[] = {
      {"", "1_0_0", "", 0},          {"1_0_0", "", "", -1},
      {"1_0", "1_0_0", "", -2},      {"1_0_0", "x_0_0", "", -3},
      {"1_0_1", "1_0_0", "1__0", -4}, {"1_0_1", "1_0_0", "1_0_2", -7},
      {"1_0_3", "1_0_0", "1_0_2", -5}, {"1_0_2", "1_0_0", "1_0_2", 1},
      {"1_2_3", "1_2_3", "", -6},    {"1_0_4", "1_9_3", "", 1},
      {"1_9_3", "1_0_4", "", -6},    {"2_0_0", "1_9_9", "1_9_9", 1},
  };
  for (const CompareCase& c : cases) {
    EXPECT_EQ(CompareVersions(c.candidate, c.installed, c.target), c.expected)
        << c.candidate << " " << c.installed << " " << c.target;
  }
}

// The first part is spread over dotted groups, followed by the third part and then the second. For
// example, "5_2_1" gives "0.0.5" then ".1.2". Text that is not three numeric parts, like "1_2" or
// "a_b_c", comes back unchanged.
TEST(FormatVersion, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"5_2_1", "0.0.5.1.2"},          {"305_0_7", "0.3.5.7.0"},      {"10000_1_2", "0.100.0.2.1"},
      {"10001_1_2", "1.0.1.2.1"},      {"2030405_9_8", "2.3.4.5.8.9"}, {"1_2", "1_2"},
      {"a_b_c", "a_b_c"},              {"", ""},
  };
  for (const auto& [version, expected] : cases) EXPECT_EQ(FormatVersion(version), expected) << version;
}

}  // namespace
}  // namespace zrn::states
