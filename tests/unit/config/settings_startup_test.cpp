/*
 * Tests RunSettingsStartup, which loads or creates the user settings file and the install record
 * in the save folder, settles the language for this run, fills the install id and returns flags
 * such as firstRun. The fixture passes the temporary folder as the base folder, its "save"
 * subfolder as the save folder, an optional command-line language code and a callback that gives
 * the locale's language index. Other tests call UserSettings and InstallRecord Load and Save
 * directly to cover member order and indentation of the written JSON, how each member is read by
 * type, and broken files.
 */
#include "config/settings_startup.h"

#include <gtest/gtest.h>

#include "config/config_paths.h"
#include "config/language_table.h"
#include "files/json_util.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

class SettingsStartupTest : public ::testing::Test {
 protected:
  std::string Save() const { return folder_.Join("save"); }

  // The locale index is captured by value in the callback and defaults to 0.
  SettingsStartupFlags Run(int localeLanguage = 0, const std::string& override_code = "") {
    // Field order: base folder, save folder, language code override, locale callback.
    SettingsStartupInput input{folder_.path(), Save(), override_code, [localeLanguage] { return localeLanguage; }};
    return RunSettingsStartup(input, &settings_, &record_, &installId_);
  }

  Json::Value ReadJson(const char* name) const {
    Json::Value value;
    EXPECT_TRUE(ParseJson(folder_.ReadFile(std::string("save/") + name), &value)) << name;
    return value;
  }

  test::TempFolder folder_;
  UserSettings settings_;
  InstallRecord record_;
  std::string installId_;
};

TEST_F(SettingsStartupTest, FirstStartWritesDefaultsFromTheLocale) {
  const SettingsStartupFlags flags = Run(/*Japanese*/ 2);
  // With neither file present, both firstRun and askCloseAction are set.
  EXPECT_TRUE(flags.firstRun);
  EXPECT_TRUE(flags.askCloseAction);
  // Stored as detected, run in English.
  EXPECT_EQ(settings_.languageType, 0);
  EXPECT_EQ(settings_.languageCode, "en");
  // With no game executable in the base folder, the default game path is a subfolder of it.
  EXPECT_EQ(settings_.gamePath, folder_.path() + "/Zerathyn Game");

  const Json::Value stored = ReadJson("EnvConfig.json");
  EXPECT_EQ(stored["languageType"].asInt(), 2);
  EXPECT_EQ(stored["gamePath"].asString(), folder_.path() + "/Zerathyn Game");
  EXPECT_EQ(stored["downloadSpeed"].asInt(), 4096);
  EXPECT_EQ(stored["predlcSpeed"].asInt(), 4096);
  for (const char* flag : {"closeToHide", "downloadLimit", "predlcLimit", "automaticStart"}) {
    EXPECT_TRUE(stored[flag].isBool() && !stored[flag].asBool()) << flag;
  }
  EXPECT_EQ(stored["downloadWhilePlaying"].asString(), "background");
  // Nine members, exactly the ones checked above and nothing more.
  EXPECT_EQ(stored.size(), 9u);

  const Json::Value log = ReadJson("Log.json");
  EXPECT_TRUE(log["firstInstall"].asBool());
  EXPECT_EQ(log["downloadSize"].asUInt64(), 0u);
  EXPECT_EQ(log["downloadVersion"].asString(), "");
  // Five members; the round-trip test below shows downloadSpeed and downloadTime as the other two.
  EXPECT_EQ(log.size(), 5u);
}

TEST_F(SettingsStartupTest, FilesAreTabIndentedWithMembersInNameOrder) {
  Run();
  const std::string text = folder_.ReadFile("save/EnvConfig.json");
  // rfind at position 0 tests for a prefix: tab indentation and members sorted by name, which puts
  // automaticStart first.
  EXPECT_EQ(text.rfind("{\n\t\"automaticStart\" : false,\n\t\"closeToHide\"", 0), 0u) << text;
}

TEST_F(SettingsStartupTest, DownloadWhilePlayingSitsBetweenTheOlderMembersWithoutChangingThem) {
  settings_.gamePath = "/games/zr";
  settings_.downloadWhilePlaying = PlayingMode::kPause;
  ASSERT_TRUE(settings_.Save(folder_.Join("EnvConfig.json")));
  // The mode is written as its name and falls alphabetically between downloadSpeed and gamePath,
  // so the members around it keep their order and format.
  EXPECT_EQ(folder_.ReadFile("EnvConfig.json"),
            "{\n\t\"automaticStart\" : false,\n\t\"closeToHide\" : false,\n\t\"downloadLimit\" : false,\n"
            "\t\"downloadSpeed\" : 4096,\n\t\"downloadWhilePlaying\" : \"pause\",\n\t\"gamePath\" : \"/games/zr\",\n"
            "\t\"languageType\" : 0,\n\t\"predlcLimit\" : false,\n\t\"predlcSpeed\" : 4096\n}");
}

TEST_F(SettingsStartupTest, DownloadWhilePlayingIsReadByName) {
  struct Case {
    const char* member;
    PlayingMode expected;
  };
  // Only the exact lowercase names are read; "Pause", a number and null are unusable and leave the
  // preset kFullSpeed in place.
  const Case cases[] = {
      {R"("fullSpeed")", PlayingMode::kFullSpeed},   {R"("background")", PlayingMode::kBackground},
      {R"("pause")", PlayingMode::kPause},           {R"("Pause")", PlayingMode::kFullSpeed},
      {"2", PlayingMode::kFullSpeed},                {"null", PlayingMode::kFullSpeed},
  };
  for (const Case& c : cases) {
    folder_.WriteFile("EnvConfig.json", std::string(R"({"downloadWhilePlaying": )") + c.member + "}");
    UserSettings read;
    read.downloadWhilePlaying = PlayingMode::kFullSpeed;  // what an unusable member leaves
    ASSERT_TRUE(read.Load(folder_.Join("EnvConfig.json"))) << c.member;
    EXPECT_EQ(read.downloadWhilePlaying, c.expected) << c.member;
  }
  // A default-constructed object starts at kBackground, the value the first-run file stores.
  UserSettings fresh;
  EXPECT_EQ(fresh.downloadWhilePlaying, PlayingMode::kBackground);
}

TEST_F(SettingsStartupTest, GameNextToTheLauncherIsTheDefaultGameFolder) {
  // A file of that name in the base folder makes the base folder itself the game path; its content
  // does not matter here.
  folder_.WriteFile("ZERATHYN.exe", "MZ");
  Run();
  EXPECT_EQ(settings_.gamePath, folder_.path());
}

TEST_F(SettingsStartupTest, AFolderNamedLikeTheGameDoesNotCount) {
  // A directory with the executable's name is not a file, so the subfolder default stays, and a
  // trailing slash on the input is not doubled in the result.
  folder_.WriteFile("ZERATHYN.exe/inside", "x");
  EXPECT_EQ(DefaultGamePath(folder_.path() + "/"), folder_.path() + "/Zerathyn Game");
}

TEST_F(SettingsStartupTest, ValidFileIsReadAndNotRewritten) {
  // Comments, a trailing comma and the whole-number float 256.0 are all accepted; since the file
  // is valid it must stay byte-identical.
  const std::string text =
      "{ // written by hand\n\"languageType\": 6, \"gamePath\": \"/games/zr\", \"closeToHide\": true,\n"
      "\"downloadLimit\": true, \"downloadSpeed\": 512, \"predlcLimit\": true, \"predlcSpeed\": 256.0,\n"
      "\"automaticStart\": true, }";
  folder_.WriteFile("save/EnvConfig.json", text);
  // Locale index 14 is ignored because the file already gives index 6, which runs as "fr".
  const SettingsStartupFlags flags = Run(14);
  EXPECT_FALSE(flags.firstRun);
  EXPECT_FALSE(flags.askCloseAction);
  EXPECT_EQ(settings_.languageType, 6);
  EXPECT_EQ(settings_.languageCode, "fr");
  EXPECT_EQ(settings_.gamePath, "/games/zr");
  EXPECT_TRUE(settings_.closeToHide && settings_.downloadLimit && settings_.predlcLimit && settings_.automaticStart);
  EXPECT_EQ(settings_.downloadSpeed, 512);
  EXPECT_EQ(settings_.predlcSpeed, 256);
  EXPECT_EQ(folder_.ReadFile("save/EnvConfig.json"), text);
}

TEST_F(SettingsStartupTest, MembersOfTheWrongTypeKeepTheirDefaults) {
  // Each member is known but has the wrong type or range: a string for a number, a fraction, a
  // value of 2^32, 1 for a bool, a number for a path, and null.
  const std::string text =
      R"({"downloadSpeed": "8000", "predlcSpeed": 12.5, "languageType": 4294967296, "closeToHide": 1,)"
      R"( "gamePath": 7, "downloadLimit": null})";
  folder_.WriteFile("save/EnvConfig.json", text);
  const SettingsStartupFlags flags = Run();
  EXPECT_FALSE(flags.firstRun);
  EXPECT_EQ(settings_.downloadSpeed, 4096);
  EXPECT_EQ(settings_.predlcSpeed, 4096);
  EXPECT_EQ(settings_.languageType, 0);
  EXPECT_FALSE(settings_.closeToHide);
  EXPECT_FALSE(settings_.downloadLimit);
  EXPECT_EQ(settings_.gamePath, folder_.path() + "/Zerathyn Game");  // empty, then the default
  // A file that parses is not rewritten, even when some of its members were rejected.
  EXPECT_EQ(folder_.ReadFile("save/EnvConfig.json"), text);
}

TEST_F(SettingsStartupTest, UnreadableFilesFallBackAndAreRewritten) {
  // Empty, cut short, an array, a bare string and bytes that do not parse: none gives an object,
  // so both files are treated as missing and written fresh.
  const char* broken[] = {"", "{\"languageType\": ", "[1, 2]", "\"text\"", "\xff\xfe{}"};
  for (const char* text : broken) {
    folder_.WriteFile("save/EnvConfig.json", text);
    folder_.WriteFile("save/Log.json", text);
    // Reset the outputs so a value left from the previous round cannot satisfy the checks.
    settings_ = {};
    record_ = {};
    const SettingsStartupFlags flags = Run(15);
    EXPECT_TRUE(flags.firstRun) << text;
    // Locale 15 becomes both the running index and the stored one, unlike index 2, which runs as
    // English.
    EXPECT_EQ(settings_.languageType, 15) << text;
    EXPECT_EQ(ReadJson("EnvConfig.json")["languageType"].asInt(), 15) << text;
    EXPECT_TRUE(ReadJson("Log.json")["firstInstall"].asBool()) << text;
  }
}

TEST_F(SettingsStartupTest, InstallRecordCarriesItsFields) {
  // downloadSize is the largest uint64 value and must come back intact; the negative downloadSpeed
  // must be read as 0.
  folder_.WriteFile("save/Log.json",
                    R"({"firstInstall": false, "downloadSize": 18446744073709551615, "downloadSpeed": -5,)"
                    R"( "downloadTime": 77, "downloadVersion": "1_2_3", "extra": 1})");
  Run();
  EXPECT_FALSE(record_.firstInstall);
  EXPECT_EQ(record_.downloadSize, 18446744073709551615u);
  EXPECT_EQ(record_.downloadSpeed, 0u);  // negative: ignored
  EXPECT_EQ(record_.downloadTime, 77u);
  EXPECT_EQ(record_.downloadVersion, "1_2_3");
  // Save followed by Load must give an equal record.
  ASSERT_TRUE(record_.Save(InstallRecordPath(Save())));
  InstallRecord again;
  ASSERT_TRUE(again.Load(InstallRecordPath(Save())));
  EXPECT_EQ(again, record_);
}

TEST_F(SettingsStartupTest, StoredSwitchedOffLanguageRunsInEnglishButStaysInTheFile) {
  folder_.WriteFile("save/EnvConfig.json", R"({"languageType": 2})");
  Run();
  EXPECT_EQ(settings_.languageType, 0);
  EXPECT_EQ(settings_.languageCode, "en");
  EXPECT_EQ(ReadJson("EnvConfig.json")["languageType"].asInt(), 2);
}

TEST_F(SettingsStartupTest, CommandLineLanguageAppliesForThisRunOnly) {
  const struct {
    const char* code;
    int index;
  } cases[] = {{"pt_BR", 12}, {"pt_br", 6}, {"", 6}, {"ja", 0}, {"zh_TW", 4}};
  // "pt_BR" must name index 12 exactly, while "pt_br" and an empty code keep the stored 6; "ja"
  // runs at 0 and "zh_TW" at 4. In every case the file keeps 6.
  for (const auto& c : cases) {
    folder_.WriteFile("save/EnvConfig.json", R"({"languageType": 6})");
    Run(0, c.code);
    EXPECT_EQ(settings_.languageType, c.index) << c.code;
    EXPECT_EQ(settings_.languageCode, LanguageCode(c.index)) << c.code;
    EXPECT_EQ(ReadJson("EnvConfig.json")["languageType"].asInt(), 6) << c.code;
  }
}

TEST_F(SettingsStartupTest, InstallIdComesFromTheSaveFolderFirst) {
  // gamePath points inside the temporary folder so the game's own save folder can be filled in
  // below.
  folder_.WriteFile("save/EnvConfig.json", R"({"gamePath": ")" + folder_.Join("game") + R"("})");
  Run();
  EXPECT_EQ(installId_, "");
  // With no id in the launcher's save folder, game/save/gid.txt is used as is, with no trimming.
  folder_.WriteFile("game/save/gid.txt", "game-id \n");
  Run();
  EXPECT_EQ(installId_, "game-id \n");  // byte for byte
  // A gid.txt in the launcher's save folder takes precedence over the game's.
  folder_.WriteFile("save/gid.txt", "launcher-id");
  Run();
  EXPECT_EQ(installId_, "launcher-id");
}

}  // namespace
}  // namespace zrn
