/*
 * Tests GateSettings::Load on setting.json files written to a temporary folder. It covers which
 * members are read, how each JSON shape becomes a value, and what a broken or missing file leaves
 * behind, especially PublisherKeys and its UnusablePublisherKeys notes.
 */
#include "config/gate_settings.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

// Each call uses a fresh temporary folder. When loaded is given, it receives Load's result.
GateSettings LoadText(const std::string& text, bool* loaded = nullptr) {
  test::TempFolder folder;
  folder.WriteFile("setting.json", text);
  GateSettings settings;
  const bool ok = settings.Load(folder.Join("setting.json"));
  if (loaded != nullptr) *loaded = ok;
  return settings;
}

TEST(GateSettings, EveryMemberIsRead) {
  // The reader accepts a comment line and a trailing comma.
  const GateSettings settings = LoadText(R"({
    // private deployment
    "GateKey": "qa-key", "GateURLs": ["https://gate1.example/", "https://gate2.example/"],
    "QaGate": true, "ActivityURL": "https://news.example/", "RefreshInterval": 5,
    "UpdateInterval": 99, "TrackURL": "https://track.example/t", "CaFile": "/etc/zrn/ca.pem",
    "PublisherKeys": ["key-one", "key-two"], "AllowPlainHttp": true,
  })");
  EXPECT_EQ(settings.GateKey, "qa-key");
  EXPECT_EQ(settings.GateURLs, (std::vector<std::string>{"https://gate1.example/", "https://gate2.example/"}));
  EXPECT_TRUE(settings.QaGate);
  EXPECT_EQ(settings.ActivityURL, "https://news.example/");
  EXPECT_EQ(settings.RefreshInterval, 5);
  EXPECT_EQ(settings.UpdateInterval, 99);
  EXPECT_EQ(settings.TrackURL, "https://track.example/t");
  EXPECT_EQ(settings.CaFile, "/etc/zrn/ca.pem");
  EXPECT_EQ(settings.PublisherKeys, (std::vector<std::string>{"key-one", "key-two"}));
  EXPECT_TRUE(settings.AllowPlainHttp);
  // Plain http is off unless the file turns it on.
  EXPECT_FALSE(GateSettings{}.AllowPlainHttp);
}

// A single GateURLs string becomes a one-element list. Array items that are not strings are
// skipped, and an object gives none. QaGate is true for any nonzero number but not for the string
// "true". A string or null interval stays 0, and a null key stays empty.
TEST(GateSettings, MemberShapes) {
  const struct {
    const char* text;
    std::vector<std::string> urls;
    bool qa;
    int refresh;
  } cases[] = {
      {R"({"GateURLs": "https://one.example/"})", {"https://one.example/"}, false, 0},
      {R"({"GateURLs": ["https://a.example/", 7, null, "https://b.example/"]})",
       {"https://a.example/", "https://b.example/"}, false, 0},
      {R"({"GateURLs": {"x": "https://c.example/"}})", {}, false, 0},
      {R"({"QaGate": 2})", {}, true, 0},
      {R"({"QaGate": 0})", {}, false, 0},
      {R"({"QaGate": "true"})", {}, false, 0},
      {R"({"RefreshInterval": 100})", {}, false, 100},
      {R"({"RefreshInterval": "5"})", {}, false, 0},
      {R"({"RefreshInterval": null, "GateKey": null})", {}, false, 0},
  };
  for (const auto& c : cases) {
    bool loaded = false;
    const GateSettings settings = LoadText(c.text, &loaded);
    EXPECT_TRUE(loaded) << c.text;
    EXPECT_EQ(settings.GateURLs, c.urls) << c.text;
    EXPECT_EQ(settings.QaGate, c.qa) << c.text;
    EXPECT_EQ(settings.RefreshInterval, c.refresh) << c.text;
    EXPECT_EQ(settings.GateKey, "") << c.text;
  }
}

// A broken file changes nothing, but it may have named keys: it counts as
// one that cannot be taken, so signatures stay required. A missing file is
// no key at all.
TEST(GateSettings, UnusableFileChangesNothingButKeepsSignaturesRequired) {
  // Empty text, truncated text, an array root and a bare number all end alike: every member at its
  // default plus exactly that one note.
  for (const char* text : {"", "{\"GateKey\": \"k\"", "[\"https://a.example/\"]", "42"}) {
    bool loaded = true;
    GateSettings expected;
    expected.UnusablePublisherKeys = {"the file is not a readable JSON object"};
    EXPECT_EQ(LoadText(text, &loaded), expected) << text;
    EXPECT_FALSE(loaded) << text;
  }
  GateSettings settings;
  // Because no note is recorded, the result equals a default GateSettings.
  EXPECT_FALSE(settings.Load("/nonexistent/setting.json"));
  EXPECT_EQ(settings, GateSettings{});
}

// A single string counts as one key, and an empty array as none. Null, a number or an object each
// give one note, and each non-string item inside an array gives its own note. So ["one", 7, null,
// "two"] keeps two keys and records two notes.
TEST(GateSettings, KeysOfAnotherShapeAreNotedAsUnusable) {
  const struct {
    const char* text;
    std::vector<std::string> keys;
    size_t unusable;
  } cases[] = {
      {R"({"PublisherKeys": "one"})", {"one"}, 0},
      {R"({"PublisherKeys": null})", {}, 1},
      {R"({"PublisherKeys": []})", {}, 0},
      {R"({"PublisherKeys": 42})", {}, 1},
      {R"({"PublisherKeys": {"k": "one"}})", {}, 1},
      {R"({"PublisherKeys": ["one", 7, null, "two"]})", {"one", "two"}, 2},
  };
  for (const auto& c : cases) {
    const GateSettings settings = LoadText(c.text);
    EXPECT_EQ(settings.PublisherKeys, c.keys) << c.text;
    EXPECT_EQ(settings.UnusablePublisherKeys.size(), c.unusable) << c.text;
  }
}

}  // namespace
}  // namespace zrn
