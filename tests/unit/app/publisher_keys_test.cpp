// Where the operator's publisher keys come from (save/setting.json): a
// source that is there but cannot be read as keys may have named some, so
// the launcher keeps demanding signatures; only a missing file names none.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "app/launcher_context.h"
#include "tests/support/temp_folder.h"
#include "transfer/service_addresses.h"

namespace zrn {
namespace {

// Names a genuine Ed25519 public key (RFC 8032, test 1).
constexpr char kSettingsWithKey[] = R"({"PublisherKeys": ["11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="]})";

enum class Source {
  kNone,                        // no save/setting.json
  kGenuineKey,                  // a readable file naming a genuine key
  kFolder,                      // a folder at the file's name
  kDanglingLink,                // a link to nothing
  kNullMember,                  // "PublisherKeys": null
  kUnsearchableSaveFolder,      // the file with a key, in a save folder without search permission
  kLinkIntoUnsearchableFolder,  // a link to a file with a key in a folder without search permission
};

struct KeySourceCase {
  const char* name;
  Source source;
  bool signaturesRequired;
  const char* problem;  // a part of the reason noted; empty when none
  bool needsNonRoot = false;
};

class KeySourceTest : public ::testing::TestWithParam<KeySourceCase> {
 protected:
  ~KeySourceTest() override {
    // Searchable again, so the folders can go.
    chmod(home_.Join("launcher/save").c_str(), 0700);
    chmod(home_.Join("operator").c_str(), 0700);
  }

  void MakeSource(Source source) {
    const std::string file = home_.Join("launcher/save/setting.json");
    home_.WriteFile("launcher/save/.keep", "");
    switch (source) {
      case Source::kNone:
        break;
      case Source::kGenuineKey:
        home_.WriteFile("launcher/save/setting.json", kSettingsWithKey);
        break;
      case Source::kFolder:
        ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
        break;
      case Source::kDanglingLink:
        ASSERT_EQ(symlink(home_.Join("nowhere/setting.json").c_str(), file.c_str()), 0);
        break;
      case Source::kNullMember:
        home_.WriteFile("launcher/save/setting.json",
                        R"({"GateURLs": ["https://gate.example/"], "PublisherKeys": null})");
        break;
      case Source::kUnsearchableSaveFolder:
        home_.WriteFile("launcher/save/setting.json", kSettingsWithKey);
        ASSERT_EQ(chmod(home_.Join("launcher/save").c_str(), 0600), 0);
        break;
      case Source::kLinkIntoUnsearchableFolder:
        home_.WriteFile("operator/setting.json", kSettingsWithKey);
        ASSERT_EQ(symlink(home_.Join("operator/setting.json").c_str(), file.c_str()), 0);
        ASSERT_EQ(chmod(home_.Join("operator").c_str(), 0600), 0);
        break;
    }
  }

  zrn::test::TempHome home_;
};

TEST_P(KeySourceTest, OnlyAMissingFileNamesNoKey) {
  const KeySourceCase& c = GetParam();
  if (c.needsNonRoot && geteuid() == 0) {
    GTEST_SKIP() << "root searches any folder: a folder without search permission cannot be shown as root";
  }
  if (!c.signaturesRequired && !BuiltInPublisherKeys().empty()) {
    GTEST_SKIP() << "this build carries publisher keys: signatures are always required";
  }
  MakeSource(c.source);
  Downloader downloader;
  LauncherContext context(downloader);
  ContextOptions options;
  options.launcherFolder = home_.Join("launcher");
  options.root = home_.Join("launcher");
  options.localeLanguage = [] { return 0; };
  context.Init(options);

  EXPECT_EQ(context.signaturesRequired(), c.signaturesRequired);
  const std::vector<std::string>& noted = context.gateSettings().UnusablePublisherKeys;
  if (*c.problem == '\0') {
    EXPECT_TRUE(noted.empty()) << noted.front();
  } else {
    ASSERT_EQ(noted.size(), 1u);
    EXPECT_NE(noted.front().find(c.problem), std::string::npos) << noted.front();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, KeySourceTest,
    ::testing::Values(
        KeySourceCase{"NoFile", Source::kNone, false, ""},
        KeySourceCase{"GenuineKey", Source::kGenuineKey, true, ""},
        KeySourceCase{"Folder", Source::kFolder, true, "is a folder"},
        KeySourceCase{"DanglingLink", Source::kDanglingLink, true, "link that cannot be followed"},
        KeySourceCase{"NullMember", Source::kNullMember, true, "\"PublisherKeys\" is neither"},
        KeySourceCase{"UnsearchableSaveFolder", Source::kUnsearchableSaveFolder, true, "Permission denied", true},
        KeySourceCase{"LinkIntoUnsearchableFolder", Source::kLinkIntoUnsearchableFolder, true, "Permission denied",
                      true}),
    [](const ::testing::TestParamInfo<KeySourceCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zrn
