/*
 * Tests CommonConfig, which reads a skin's common_config JSON for one language into titles, links,
 * community entries and string overrides, along with the FindMember search. Tests use both the
 * shipped files of the default theme and inline JSON. Load is fed through a SkinFileReader backed
 * by a map, so the choice of channel file is checked without touching disk.
 */
#include "config/common_config.h"

#include <gtest/gtest.h>

#include <map>

#include "config/json_member.h"
#include "kit/base/string_table.h"
#include "files/file_io.h"
#include "files/json_util.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

// A parse failure is reported, but the value is still returned so that the caller's own assertions
// fail next.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(ParseJson(text, &value)) << text;
  return value;
}

// FindMember visits top-level members in name order and looks one level into the objects of an
// array. So "a" is searched first, its null "x" does not count, and the first hit is in "b"'s
// array, ahead of the top-level "x". Members of a nested object are not searched.
TEST(FindMember, VisitsMembersInNameOrderAndDescendsIntoArrays) {
  const Json::Value root = Parse(R"({
    "b": [1, {"x": "in b's array"}],
    "a": [{"y": {"x": "too deep"}}, {"x": null}],
    "c": {"x": "nested object is not searched"},
    "x": "top level"
  })");
  const struct {
    const char* name;
    const char* expected;  // nullptr: nothing found
  } cases[] = {{"x", "in b's array"}, {"missing", nullptr}};
  for (const auto& c : cases) {
    const Json::Value* found = FindMember(root, c.name);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr) << c.name;
    } else {
      ASSERT_NE(found, nullptr) << c.name;
      EXPECT_EQ(found->asString(), c.expected);
    }
  }
  // A root that is an array yields nothing, and so does a member whose value is null.
  EXPECT_EQ(FindMember(Parse("[{\"x\": 1}]"), "x"), nullptr);
  EXPECT_EQ(FindMember(Parse(R"({"x": null})"), "x"), nullptr);
}

std::string Shipped(const std::string& name) {
  std::string bytes;
  // A failed read reports the name and leaves the text empty, so the following Parse fails.
  EXPECT_TRUE(ReadWholeFile(std::string(ZRN_RESOURCES_DIR) + "/themes/default/" + name, &bytes)) << name;
  return bytes;
}

std::vector<std::string> Keys(const CommonConfig& config) {
  std::vector<std::string> keys;
  for (const CommunityEntry& entry : config.communityEntries) keys.push_back(entry.linkKey);
  return keys;
}

// Japanese gets titles of its own but the same community entries and FAQ link as English. The FAQ
// entry comes last.
TEST(CommonConfig, JapaneseTakesItsTitlesAndTheEnglishCommunity) {
  CommonConfig english, japanese;
  ASSERT_TRUE(english.Parse(Shipped("common_config.json"), "en"));
  ASSERT_TRUE(japanese.Parse(Shipped("common_config.json"), "ja"));
  EXPECT_NE(japanese.titles.at("title_main"), english.titles.at("title_main"));
  EXPECT_FALSE(japanese.titles.at("title_sub").empty());
  EXPECT_EQ(japanese.communityEntries, english.communityEntries);
  EXPECT_EQ(japanese.links.at("FAQ"), english.links.at("FAQ"));
  EXPECT_EQ(Keys(english).back(), "FAQ");
  EXPECT_EQ(english.links.at("Forum_facebook").rfind("https://", 0), 0u);
}

// Every one of the 4 files times 18 codes must give both titles, the Privacy and Service links, at
// least two community entries, https links only, and tooltip ids starting with STRING_.
TEST(CommonConfig, EveryShippedFileParsesForEveryLanguageWithUsableLinks) {
  for (const char* name : {"common_config.json", "common_config_CHANNEL_TW.json", "common_config_CHANNEL_KR.json",
                           "common_config_CHANNEL_VN.json"}) {
    for (const char* code : {"en", "zh_CN", "ja", "ko", "zh_TW", "vi", "fr", "id", "it", "es", "tr", "th", "pt_BR",
                             "ar", "ru", "de", "pl", "ms"}) {
      CommonConfig config;
      ASSERT_TRUE(config.Parse(Shipped(name), code)) << name;
      EXPECT_EQ(config.titles.size(), 2u) << name << " " << code;
      EXPECT_TRUE(config.links.count("Privacy") && config.links.count("Service")) << name << " " << code;
      EXPECT_GE(config.communityEntries.size(), 2u) << name << " " << code;
      for (const auto& [key, url] : config.links) {
        EXPECT_EQ(url.rfind("https://", 0), 0u) << name << " " << code << " " << key;
      }
      for (const CommunityEntry& entry : config.communityEntries) {
        EXPECT_EQ(entry.tooltipId.rfind("STRING_", 0), 0u) << name << " " << entry.linkKey;
      }
    }
  }
}

// The count runs over all four files in English, so exactly two of them carry a STRING_GAME_TITLE
// override.
TEST(CommonConfig, TwoChannelsOverrideTheGameTitle) {
  int overriding = 0;
  for (const char* name : {"common_config.json", "common_config_CHANNEL_TW.json", "common_config_CHANNEL_KR.json",
                           "common_config_CHANNEL_VN.json"}) {
    CommonConfig config;
    ASSERT_TRUE(config.Parse(Shipped(name), "en"));
    for (const StringOverride& entry : config.overrides) overriding += entry.id == "STRING_GAME_TITLE";
  }
  EXPECT_EQ(overriding, 2);
}

TEST(CommonConfig, OverridesReachOnlyIdsOfTheLoadedTable) {
  CommonConfig config;
  // Of the four entries, the one whose value is a number and the bare string are dropped, which
  // leaves two.
  ASSERT_TRUE(config.Parse(R"({"OverwriteStrings": [
      {"key": "STRING_GAME_TITLE", "value": "ZERATHYN TW"},
      {"key": "STRING_NOT_IN_FILE", "value": "x"},
      {"key": "STRING_CONFIRM", "value": 5}, "junk"]})", "en"));
  EXPECT_EQ(config.overrides.size(), 2u);
  kit::StringTable table;
  table.LoadText("STRING_GAME_TITLE=ZERATHYN\nSTRING_CONFIRM=Confirm\n");
  // ApplyOverrides replaces only ids already in the table. STRING_NOT_IN_FILE stays absent, and
  // STRING_CONFIRM keeps its text because its override was dropped.
  config.ApplyOverrides(&table);
  EXPECT_EQ(table.Lookup("STRING_GAME_TITLE"), "ZERATHYN TW");
  EXPECT_EQ(table.Lookup("STRING_NOT_IN_FILE"), "");
  EXPECT_EQ(table.Lookup("STRING_CONFIRM"), "Confirm");
}

// The parser accepts the trailing comma after the last "en" item. FAQ keeps its images beside its
// language entries, with the url and tooltip inside them.
constexpr char kForumConfig[] = R"({
  "Forum": {
    "en": [
      {"name": "facebook", "url": "https://fb.example/", "NormalImage": "n1.png", "HotImage": "h1.png", "Tooltips": "STRING_FACEBOOK"},
      {"name": "discord", "url": "https://dc.example/", "HotImage": "h2.png", "Tooltips": "STRING_DISCORD"},
      "not an object",
      {"url": "https://noname.example/", "NormalImage": "n3.png", "HotImage": "h3.png"},
      {"name": "youtube", "url": "https://yt.example/", "NormalImage": "n4.png", "HotImage": "h4.png", "Tooltips": "STRING_YOUTUBE"},
    ],
    "de": [
      {"name": "vk", "url": "https://vk.example/", "NormalImage": "n5.png", "HotImage": "h5.png", "Tooltips": "STRING_VK"}
    ]
  },
  "FAQ": {"NormalImage": "faq_n.png", "HotImage": "faq_h.png", "en": {"url": "https://faq.example/en", "Tooltips": "STRING_FAQ"}},
  "Privacy": {"en": "https://privacy.example/en", "de": 5},
  "Titles": {"de": "not an object", "en": {"title_main": "Main\nline", "title_sub": 3}}
})";

// Of the five "en" forum items, only facebook and youtube have a name and both images. Discord
// lacks NormalImage, one item lacks a name, and one is not an object. Kept items get the link key
// "Forum_" plus their name, and FAQ follows them. A title_sub that is not a string is dropped.
TEST(CommonConfig, CommunityEntriesNeedNameAndBothImages) {
  CommonConfig config;
  ASSERT_TRUE(config.Parse(kForumConfig, "en"));
  EXPECT_EQ(Keys(config), (std::vector<std::string>{"Forum_facebook", "Forum_youtube", "FAQ"}));
  EXPECT_EQ(config.links.count("Forum_discord"), 0u);  // no normal image of its own
  EXPECT_EQ(config.links.at("FAQ"), "https://faq.example/en");
  EXPECT_EQ(config.communityEntries.back(), (CommunityEntry{"faq_n.png", "faq_h.png", "STRING_FAQ", "FAQ"}));
  EXPECT_EQ(config.titles, (std::map<std::string, std::string>{{"title_main", "Main\nline"}}));
  EXPECT_EQ(config.links.at("Privacy"), "https://privacy.example/en");
}

TEST(CommonConfig, LanguageEntriesThatAreNotUsableContributeNothing) {
  CommonConfig config;
  ASSERT_TRUE(config.Parse(kForumConfig, "de"));
  // "de" has one usable forum item. FAQ has no "de" entry, yet it still appears with the English
  // url.
  EXPECT_EQ(Keys(config), (std::vector<std::string>{"Forum_vk", "FAQ"}));
  EXPECT_TRUE(config.titles.empty());              // "de" is there but not an object
  EXPECT_EQ(config.links.count("Privacy"), 0u);    // "de" is there but not a string
  EXPECT_EQ(config.links.at("FAQ"), "https://faq.example/en");
}

TEST(CommonConfig, SwitchingLanguagesNeverAccumulates) {
  CommonConfig config;
  // Each Parse starts from empty, so after ending on "de" nothing of "en" remains.
  for (const char* code : {"en", "de", "en", "de"}) ASSERT_TRUE(config.Parse(kForumConfig, code));
  EXPECT_EQ(Keys(config), (std::vector<std::string>{"Forum_vk", "FAQ"}));
  EXPECT_EQ(config.links.count("Forum_facebook"), 0u);
}

TEST(CommonConfig, FailedParseKeepsThePreviousConfiguration) {
  CommonConfig config;
  ASSERT_TRUE(config.Parse(kForumConfig, "en"));
  const CommonConfig before = config;
  // Empty text, truncated text and a root that is not an object all return false without touching
  // any member.
  for (const char* text : {"", "{\"Forum\": ", "[1]"}) {
    EXPECT_FALSE(config.Parse(text, "en")) << text;
    EXPECT_EQ(config.communityEntries, before.communityEntries);
    EXPECT_EQ(config.links, before.links);
    EXPECT_EQ(config.titles, before.titles);
  }
}

TEST(CommonConfig, ChannelFileIsPreferredAndThePlainFileIsTheFallback) {
  // Load tries "common_config_<channel>.json" first and falls back to the plain file when that
  // name cannot be read, so an unknown channel falls back. A channel file that is present but
  // broken makes Load fail and leaves the links as they were.
  const std::map<std::string, std::string> skin = {
      {"common_config.json", R"({"Privacy": {"en": "https://plain.example/"}})"},
      {"common_config_CHANNEL_TW.json", R"({"Privacy": {"en": "https://tw.example/"}})"},
      {"common_config_BROKEN.json", "{"},
  };
  const SkinFileReader reader = [&skin](const std::string& name, std::string* bytes) {
    const auto file = skin.find(name);
    if (file == skin.end()) return false;
    *bytes = file->second;
    return true;
  };
  const struct {
    const char* channel;
    bool loaded;
    const char* privacy;
  } cases[] = {
      {"CHANNEL_TW", true, "https://tw.example/"},
      {"", true, "https://plain.example/"},
      {"CHANNEL_XX", true, "https://plain.example/"},
      {"BROKEN", false, "unchanged"},
  };
  for (const auto& c : cases) {
    CommonConfig config;
    config.links["Privacy"] = "unchanged";
    EXPECT_EQ(config.Load(reader, c.channel, "en"), c.loaded) << c.channel;
    EXPECT_EQ(config.links.at("Privacy"), c.privacy) << c.channel;
  }
  CommonConfig config;
  // A reader that finds nothing makes Load fail. This build's channel is empty.
  EXPECT_FALSE(config.Load([](const std::string&, std::string*) { return false; }, "", "en"));
  EXPECT_EQ(BuildChannel(), "");
}

}  // namespace
}  // namespace zrn
