// Version map reading, the update-set comparison and version strings.
#include <gtest/gtest.h>

#include "states/version_map.h"
#include "states/version_text.h"

namespace zrn::states {
namespace {

struct ReadCase {
  const char* name;
  const char* text;
  bool ok;
  VersionMap expected;
  const char* version;
};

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
};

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
  }
}

TEST(VersionMapRead, VersionTextOfBothForms) {
  EXPECT_EQ(VersionOfText(R"({"list": {}, "version": "1_2_3"})"), "1_2_3");
  EXPECT_EQ(VersionOfText(R"({"version": {"md5": "1_2_4"}})"), "1_2_4");
  EXPECT_EQ(VersionOfText(R"({"list": {}})"), "");
  EXPECT_EQ(VersionOfText("nonsense"), "");
}

TEST(VersionMapDiff, EmptyLocalFetchesEverythingButTheVersion) {
  VersionMap local;
  VersionMap remote{{"a", {"1", 1}}, {"version", {"1_0_0", 0}}};
  VersionMap update;
  std::vector<std::string> stale;
  Diff(&local, remote, &update, &stale);
  EXPECT_EQ(update, (VersionMap{{"a", {"1", 1}}}));
  EXPECT_TRUE(stale.empty());
}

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

TEST(VersionMapDiff, KeepsSizesPast32Bits) {
  VersionMap local{{"big.pak", {"old", 5368709120}}};
  VersionMap remote{{"big.pak", {"new", 5368709121}}, {"other", {"o", 4294967296}}};
  VersionMap update;
  std::vector<std::string> stale;
  Diff(&local, remote, &update, &stale);
  EXPECT_EQ(update, (VersionMap{{"big.pak", {"new", 5368709121}}, {"other", {"o", 4294967296}}}));
}

TEST(VersionMapNames, UnsafeNamesAreFound) {
  const char* named = "voice pack/r\xC3\xA9sum\xC3\xA9 #1 [%41]&;=?'+.txt";
  EXPECT_EQ(FirstUnsafeName({{"a/b", {}}, {"version", {}}, {named, {}}}), "");
  const std::vector<std::string> unsafe = {
      "../x",   "/etc/passwd", "a/../../b", "a\\..\\b", "a//b", "./a", "tab\there", "line\nbreak",
      std::string("nul\0x", 5), "del\x7f", "dir/" + std::string(256, 'n')};
  for (const std::string& name : unsafe) EXPECT_EQ(FirstUnsafeName({{"ok", {}}, {name, {}}}), name) << name;
}

TEST(PatchListRead, FilesPastThePatchFormatComeWhole) {
  const VersionMap files{{"big.pak", {"b", 2147483648}}, {"edge.pak", {"e", 2147483647}}, {"small", {"s", 10}}};
  VersionMap patches;
  ReadPatchList(R"({"list": {"big.pak": {"md5": "p1", "size": 5}, "edge.pak": {"md5": "p2", "size": 6},
                              "small": {"md5": "p3", "size": 7}}, "version": "1_0_1"})",
                files, &patches);
  EXPECT_EQ(patches, (VersionMap{{"edge.pak", {"p2", 6}}, {"small", {"p3", 7}}}));
  ReadPatchList("not json", files, &patches);
  EXPECT_TRUE(patches.empty());
}

struct CompareCase {
  const char* candidate;
  const char* installed;
  const char* target;
  int32_t expected;
};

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
