// Whole chains on the real worker thread with the launcher context, the
// Downloader and a real nginx (TLS, HTTP/2) serving releases that the
// publishing tool made: install from nothing, update by patches and whole
// files, repair, refusal of hostile names, a patch on a changed old file,
// a launcher update that stages what the replace run finishes, and the map of
// a game of 200,000 files.
#include <gtest/gtest.h>


#include "app/launcher_context.h"
#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "selfupdate/make_version.h"
#include "files/path_util.h"
#include "states/state_names.h"
#include "tests/support/launcher_worker/launcher_worker.h"
#include "tests/support/nginx_server.h"
#include "tests/support/publishing/test_release.h"
#include "tests/support/temp_folder.h"
#include "tools/publish/gate_writer.h"
#include "tools/publish/published_map.h"
#include "tools/publish/release_publisher.h"
#include "tools/publish/release_verifier.h"
#include "transfer/transfer_names.h"

namespace zrn::test {
namespace {

using publish::ReleaseKind;

class StateChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nginx_ = std::make_unique<NginxServer>(NginxOptions{.documentRoot = served_.path()});
    Json::Value gate(Json::objectValue);
    gate["GateURLs"].append(nginx_->BaseUrl() + "gate/");
    gate["CaFile"] = nginx_->caFile();
    home_.WriteFile("launcher/save/setting.json", JsonToText(gate));
    game_ = home_.Join("launcher/game");
    Json::Value settings(Json::objectValue);
    settings["gamePath"] = game_;
    home_.WriteFile("launcher/save/EnvConfig.json", JsonToText(settings));
  }

  void TearDown() override { launcher_.Stop(); }

  // Publishes `files` (relative name -> bytes) as a release.
  void PublishRelease(ReleaseKind kind, const std::string& version, const std::map<std::string, std::string>& files,
                      std::vector<std::string> patchFrom = {}) {
    zrn::test::PublishRelease(served_.path(), version, files, std::move(patchFrom), kind);
  }

  void WriteGate(const std::string& gameVersion, const std::string& launcherVersion = "", bool includeMap = false) {
    publish::GateRequest request;
    request.root = served_.path();
    request.bases = {nginx_->BaseUrl()};
    request.game_version = gameVersion;
    request.launcher_version = launcherVersion;
    request.include_map = includeMap;
    std::string path, error;
    ASSERT_TRUE(publish::GateWriter::Write(request, &path, &error)) << error;
  }

  void StartLauncher() { ASSERT_TRUE(launcher_.Start(home_.Join("launcher"))); }

  std::string GameFile(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(game_ + "/" + name, &bytes)) << name;
    return bytes;
  }

  std::string PublishedMap(const std::string& version) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(served_.Join("game/" + version + "/version_map.txt"), &bytes));
    return bytes;
  }

  size_t Requests(const std::string& part) {
    const std::string log = nginx_->AccessLog();
    size_t count = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++count;
    return count;
  }

  TempHome home_;
  TempFolder served_;
  std::unique_ptr<NginxServer> nginx_;
  LauncherWorker launcher_;
  LauncherContext& context_ = launcher_.context();
  std::string game_;
};

std::map<std::string, std::string> FirstRelease() {
  return {{"ZERATHYN.exe", SeededBytes(20000, 1)},
          {"ZERATHYN_Data/level0", SeededBytes(300000, 2)},
          {"ZERATHYN_Data/Resources/unity_default_resources", SeededBytes(5000, 3)},
          {"notes.txt", "first notes"}};
}

std::map<std::string, std::string> SecondRelease() {
  auto files = FirstRelease();
  std::string& level = files["ZERATHYN_Data/level0"];
  for (size_t i = 0; i < level.size(); i += 5000) level[i] = 'X';
  files["notes.txt"] = "second notes, a little longer";
  files["ZERATHYN_Data/level1"] = SeededBytes(40000, 4);
  return files;
}

TEST_F(StateChainTest, InstallsFromNothingThenUpdatesByPatchesAndWholeFiles) {
  PublishRelease(ReleaseKind::kGame, "1_0_0", FirstRelease());
  WriteGate("1_0_0");
  StartLauncher();
  ASSERT_EQ(launcher_.WaitForChainEnd(), states::kTypeEnterGame);  // the launcher's own check
  // Resting without an installed game: the tick sleeps until the next timer. The game-entry timers count
  // from the machine's start (tick milliseconds), so how far away it is depends on the uptime; once the
  // state's first update has run the timers that were due, nothing is due within a second.
  EXPECT_TRUE(launcher_.WaitOnWorker([this] { return context_.NextTickDue() > kit::Micros(1000000); }));
  ASSERT_EQ(launcher_.CheckGameAndWait(), states::kTypeEnterGame) << launcher_.ErrorText();
  for (const auto& [name, bytes] : FirstRelease()) EXPECT_EQ(GameFile(name), bytes) << name;
  EXPECT_EQ(GameFile("ZERATHYN_Data/Resources/unity default resources"),
            FirstRelease()["ZERATHYN_Data/Resources/unity_default_resources"]);
  EXPECT_EQ(GameFile("version_map.txt"), PublishedMap("1_0_0"));
  EXPECT_FALSE(FileExists(game_ + "/tmp_version_map.txt"));

  PublishRelease(ReleaseKind::kGame, "1_0_1", SecondRelease(), {"1_0_0"});
  WriteGate("1_0_1");
  ASSERT_EQ(launcher_.CheckGameAndWait(), states::kTypeEnterGame) << launcher_.ErrorText();
  for (const auto& [name, bytes] : SecondRelease()) EXPECT_EQ(GameFile(name), bytes) << name;
  EXPECT_EQ(GameFile("version_map.txt"), PublishedMap("1_0_1"));
  EXPECT_EQ(launcher_.OnWorker<std::string>([this] { return context_.data().localGameVersion; }), "1_0_1");
  EXPECT_GE(Requests("patchs/1_0_0/ZERATHYN_Data/level0.patch"), 1u);
  EXPECT_EQ(Requests("\"/game/1_0_1/ZERATHYN_Data/level0\""), 0u);
  // Applied patches are cleaned up.
  EXPECT_FALSE(FileExists(home_.Join("launcher/update/ZERATHYN_Data/level0.patch")));
}

// Names as real games ship them: spaces, letters beyond ASCII and every
// character a URL reserves; the patched file is one of them.
std::map<std::string, std::string> NamedRelease() {
  return {{"ZERATHYN.exe", SeededBytes(20000, 1)},
          {"ZERATHYN_Data/StreamingAssets/voice pack/intro voice.bytes", SeededBytes(300000, 5)},
          {"ZERATHYN_Data/StreamingAssets/donn\xC3\xA9""es/r\xC3\xA9sum\xC3\xA9.txt", "r\xC3\xA9sum\xC3\xA9"},
          {"ZERATHYN_Data/\xE8\xAF\xAD\xE9\x9F\xB3/\xE6\x96\x87\xE4\xBB\xB6.pak", SeededBytes(7000, 6)},
          {"ZERATHYN_Data/100% #1 a+b&c;d=e?f [g] 'h'.dat", SeededBytes(9000, 7)},
          {"ZERATHYN_Data/%41/..dots..", "percent-looking folder"}};
}

TEST_F(StateChainTest, InstallsAndPatchesNamesWithSpacesLettersAndReservedCharacters) {
  PublishRelease(ReleaseKind::kGame, "1_0_0", NamedRelease());
  WriteGate("1_0_0");
  StartLauncher();
  ASSERT_EQ(launcher_.WaitForChainEnd(), states::kTypeEnterGame);
  ASSERT_EQ(launcher_.CheckGameAndWait(), states::kTypeEnterGame) << launcher_.ErrorText();
  for (const auto& [name, bytes] : NamedRelease()) EXPECT_EQ(GameFile(name), bytes) << name;
  EXPECT_EQ(GameFile("version_map.txt"), PublishedMap("1_0_0"));

  auto second = NamedRelease();
  const std::string patched = "ZERATHYN_Data/StreamingAssets/voice pack/intro voice.bytes";
  for (size_t i = 0; i < second[patched].size(); i += 5000) second[patched][i] = 'X';
  second["ZERATHYN_Data/100% #1 a+b&c;d=e?f [g] 'h'.dat"] = "changed whole";
  PublishRelease(ReleaseKind::kGame, "1_0_1", second, {"1_0_0"});
  WriteGate("1_0_1");
  ASSERT_EQ(launcher_.CheckGameAndWait(), states::kTypeEnterGame) << launcher_.ErrorText();
  for (const auto& [name, bytes] : second) EXPECT_EQ(GameFile(name), bytes) << name;
  EXPECT_EQ(GameFile("version_map.txt"), PublishedMap("1_0_1"));
  // Each request names its file percent-encoded, segment by segment.
  EXPECT_EQ(Requests("\"/game/1_0_1/patchs/1_0_0/ZERATHYN_Data/StreamingAssets/voice%20pack/"
                     "intro%20voice.bytes.patch\""),
            1u);
  EXPECT_EQ(Requests("\"/game/1_0_1/ZERATHYN_Data/100%25%20%231%20a%2Bb%26c%3Bd%3De%3Ff%20%5Bg%5D%20%27h%27.dat\""),
            1u);
}

// A release named like real games: config files ending in ".cfg" (also one
// beside a file of the same name), the launcher's working-file names below
// and at the top, and a "launcher.exe" the game never gets.
TEST_F(StateChainTest, ReleasesNamedLikeTheLaunchersWorkingFilesInstallAndUpdate) {
  std::map<std::string, std::string> first = {{"ZERATHYN.exe", SeededBytes(20000, 1)},
                                              {"launcher.exe", "a game's own launcher"},
                                              {"data/settings.cfg", "fov=90"},
                                              {"x", SeededBytes(60000, 5)},
                                              {"x.cfg", "x settings"},
                                              {"apply_list.txt", "the game's list"},
                                              {"ZERATHYN_Data/apply_list.txt", "the data's list"}};
  PublishRelease(ReleaseKind::kGame, "1_0_0", first);
  publish::VerifyReport report;
  std::string error;
  ASSERT_TRUE(publish::ReleaseVerifier::Verify(served_.path(), ReleaseKind::kGame, "1_0_0", nullptr, &report, &error));
  EXPECT_TRUE(report.problems.empty());
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("launcher.exe"), std::string::npos);
  WriteGate("1_0_0");
  StartLauncher();
  ASSERT_EQ(launcher_.WaitForChainEnd(), states::kTypeEnterGame);
  ASSERT_EQ(launcher_.CheckGameAndWait(), states::kTypeEnterGame) << launcher_.ErrorText();
  for (const auto& [name, bytes] : first) {
    if (name != "launcher.exe") EXPECT_EQ(GameFile(name), bytes) << name;
  }
  EXPECT_FALSE(FileExists(game_ + "/launcher.exe"));
  EXPECT_FALSE(FileExists(home_.Join("launcher/launcher.exe")));
  EXPECT_FALSE(FileExists(home_.Join("launcher/update/apply_list.txt")));

  // launcher.exe changes, x changes as a patch beside its unchanged x.cfg.
  auto second = first;
  second["launcher.exe"] = "a newer launcher";
  for (size_t i = 0; i < second["x"].size(); i += 3000) second["x"][i] = 'X';
  second["data/settings.cfg"] = "fov=100";
  PublishRelease(ReleaseKind::kGame, "1_0_1", second, {"1_0_0"});
  WriteGate("1_0_1");
  ASSERT_EQ(launcher_.CheckGameAndWait(), states::kTypeEnterGame) << launcher_.ErrorText();
  for (const auto& [name, bytes] : second) {
    if (name != "launcher.exe") EXPECT_EQ(GameFile(name), bytes) << name;
  }
  EXPECT_FALSE(FileExists(game_ + "/launcher.exe"));
  EXPECT_EQ(Requests("\"/game/1_0_1/patchs/1_0_0/x.patch\""), 1u);
  EXPECT_EQ(GameFile("version_map.txt"), PublishedMap("1_0_1"));
}

TEST_F(StateChainTest, RepairFetchesOnlyTheDamagedFile) {
  PublishRelease(ReleaseKind::kGame, "1_0_0", FirstRelease());
  WriteGate("1_0_0");
  StartLauncher();
  ASSERT_EQ(launcher_.WaitForChainEnd(), states::kTypeEnterGame);
  ASSERT_EQ(launcher_.CheckGameAndWait(), states::kTypeEnterGame) << launcher_.ErrorText();
  const size_t before = Requests("notes.txt");
  ASSERT_TRUE(WriteWholeFile(game_ + "/notes.txt", "damaged"));
  context_.RepairGame();
  launcher_.OnWorker<int>([] { return 0; });
  ASSERT_EQ(launcher_.WaitForChainEnd(), states::kTypeEnterGame) << launcher_.ErrorText();
  EXPECT_EQ(GameFile("notes.txt"), "first notes");
  EXPECT_EQ(Requests("notes.txt"), before + 1);
  EXPECT_EQ(Requests("level0"), 1u);
  EXPECT_EQ(GameFile("version_map.txt"), PublishedMap("1_0_0"));
}

TEST_F(StateChainTest, HostileNamesInTheServerMapAreRefused) {
  PublishRelease(ReleaseKind::kGame, "1_0_0", FirstRelease());
  WriteGate("1_0_0");
  served_.WriteFile("game/1_0_0/version_map.txt",
                    R"({"../escaped.txt": {"md5": "0123456789abcdef0123456789abcdef", "size": 4},)"
                    R"( "version": {"md5": "1_0_0", "size": 0}})");
  served_.WriteFile("game/escaped.txt", "evil");
  StartLauncher();
  ASSERT_EQ(launcher_.WaitForChainEnd(), states::kTypeEnterGame);
  ASSERT_EQ(launcher_.CheckGameAndWait(), states::kTypeException);
  EXPECT_EQ(launcher_.ErrorText(), "Unsafe file name:../escaped.txt");
  EXPECT_FALSE(FileExists(home_.Join("launcher/escaped.txt")));
  EXPECT_FALSE(FileExists(home_.Join("launcher/update/../escaped.txt")));
  EXPECT_FALSE(FileExists(game_ + "/version_map.txt"));
}

TEST_F(StateChainTest, APatchOnAChangedOldFileIsNotInstalledAndHealsOnTheNextCheck) {
  PublishRelease(ReleaseKind::kGame, "1_0_0", FirstRelease());
  WriteGate("1_0_0");
  StartLauncher();
  ASSERT_EQ(launcher_.WaitForChainEnd(), states::kTypeEnterGame);
  ASSERT_EQ(launcher_.CheckGameAndWait(), states::kTypeEnterGame) << launcher_.ErrorText();
  std::string changed = FirstRelease()["ZERATHYN_Data/level0"];
  changed.replace(1000, 20000, SeededBytes(20000, 77));
  ASSERT_TRUE(WriteWholeFile(game_ + "/ZERATHYN_Data/level0", changed));

  PublishRelease(ReleaseKind::kGame, "1_0_1", SecondRelease(), {"1_0_0"});
  WriteGate("1_0_1");
  ASSERT_EQ(launcher_.CheckGameAndWait(), states::kTypeException) << nginx_->AccessLog();
  EXPECT_EQ(launcher_.ErrorText(), "Apply Failed");
  EXPECT_EQ(GameFile("ZERATHYN_Data/level0"), changed);
  EXPECT_EQ(GameFile("notes.txt"), SecondRelease()["notes.txt"]);

  ASSERT_EQ(launcher_.CheckGameAndWait(), states::kTypeEnterGame) << launcher_.ErrorText();
  EXPECT_EQ(GameFile("ZERATHYN_Data/level0"), SecondRelease()["ZERATHYN_Data/level0"]);
  EXPECT_EQ(GameFile("version_map.txt"), PublishedMap("1_0_1"));
  EXPECT_EQ(Requests("\"/game/1_0_1/ZERATHYN_Data/level0\""), 1u);
}

TEST_F(StateChainTest, LauncherUpdateStagesExecutableBrowserFilesAndFonts) {
  const std::string launcher = home_.Join("launcher");
  const std::map<std::string, std::string> installed = {{"launcher.exe", "old launcher"},
                                                        {"resources.zip", "old skin"}};
  for (const auto& [name, bytes] : installed) home_.WriteFile("launcher/" + name, bytes);
  ASSERT_TRUE(MakeVersion(launcher, "1.0.0"));
  const std::map<std::string, std::string> release = {{"launcher.exe", "new launcher"},
                                                      {"resources.zip", "new skin"},
                                                      {"cef/libcef.so", "browser"},
                                                      {"SourceHanSansCNBold.ttf", "font"}};
  PublishRelease(ReleaseKind::kLauncher, "1.0.1", release);
  PublishRelease(ReleaseKind::kGame, "1_0_0", FirstRelease());
  WriteGate("1_0_0", "1.0.1");
  StartLauncher();
  ASSERT_EQ(launcher_.WaitForChainEnd(), states::kTypeEnterGame);
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(launcher + "/update/launcher.exe", &bytes));
  EXPECT_EQ(bytes, "new launcher");
  EXPECT_TRUE(ReadWholeFile(launcher + "/launcher.exe", &bytes));
  EXPECT_EQ(bytes, "old launcher");
  EXPECT_TRUE(ReadWholeFile(launcher + "/resources.zip", &bytes));
  EXPECT_EQ(bytes, "new skin");
  std::vector<std::string> cef, fonts;
  EXPECT_TRUE(ReadJsonStringList(launcher + "/update/cef_update.txt", &cef));
  EXPECT_TRUE(ReadJsonStringList(launcher + "/update/font_update.txt", &fonts));
  EXPECT_EQ(cef, std::vector<std::string>{"cef/libcef.so"});
  EXPECT_EQ(fonts, std::vector<std::string>{"SourceHanSansCNBold.ttf"});
  auto flags = launcher_.OnWorker<std::vector<bool>>([this] {
    const states::StateData& d = context_.data();
    return std::vector<bool>{d.launcherExeUpdatePending, d.browserUpdatePending, d.fontUpdatePending};
  });
  EXPECT_EQ(flags, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(launcher_.OnWorker<std::string>([this] { return context_.data().launcherVersion; }), "1.0.1");
}

// A game of 200,000 files: its map (23 MiB, where one answer once stopped at
// 8) comes as its own file or inside the gate answer, is read, compared with
// the installed map of the same size and installed byte for byte once the
// files that changed are in place. The other files are the release's empty
// ones, installed already.
class HugeMapTest : public StateChainTest, public ::testing::WithParamInterface<bool> {
 protected:
  static constexpr int kEmptyFiles = 200000;

  // Publishes the release, then lists the game's empty files in its map as
  // the publishing tool writes maps.
  void PublishWithEmptyFiles(const std::string& version, const std::map<std::string, std::string>& files) {
    PublishRelease(ReleaseKind::kGame, version, files);
    const std::string path = served_.Join("game/" + version + "/version_map.txt");
    publish::PublishedMap map;
    std::string error;
    ASSERT_TRUE(map.ReadFile(path, &error)) << error;
    for (int i = 0; i < kEmptyFiles; ++i) {
      map.entries()["ZERATHYN_Data/StreamingAssets/b" + std::to_string(i / 1000) + "/f" + std::to_string(i) +
                    ".bytes"] = {Md5Hex(""), 0};
    }
    ASSERT_TRUE(WriteWholeFile(path, map.ToText(publish::PublishedMap::Form::kTopLevel)));
  }

  // What the game check asked for, from its gate request up to its patch
  // list (the resting state polls the gate and the map on its own).
  std::string CheckRequests() {
    const std::string log = nginx_->AccessLog();
    const size_t patches = log.rfind("/patchs/1_0_0/patch_list.txt");
    const size_t gate = patches == std::string::npos ? patches : log.rfind("/gate/get/urls", patches);
    EXPECT_NE(gate, std::string::npos) << log;
    return gate == std::string::npos ? "" : log.substr(gate, patches - gate);
  }
};

TEST_P(HugeMapTest, InstallsTheMapOfAGameOfTwoHundredThousandFiles) {
  const bool inGateAnswer = GetParam();
  PublishWithEmptyFiles("1_0_0", FirstRelease());
  PublishWithEmptyFiles("1_0_1", SecondRelease());
  // The installed game: its files and its map, as the last update left them.
  for (const auto& [name, bytes] : FirstRelease()) home_.WriteFile("launcher/game/" + name, bytes);
  home_.WriteFile("launcher/game/version_map.txt", PublishedMap("1_0_0"));
  WriteGate("1_0_1", "", inGateAnswer);
  ASSERT_GT(PublishedMap("1_0_1").size(), size_t{16} << 20);
  ASSERT_LT(served_.ReadFile("gate/get/urls").size(), transfer::kMaxGateAnswer);

  StartLauncher();
  ASSERT_EQ(launcher_.WaitForChainEnd(), states::kTypeEnterGame);  // the launcher's own check
  ASSERT_EQ(launcher_.CheckGameAndWait(), states::kTypeEnterGame) << launcher_.ErrorText();
  for (const auto& [name, bytes] : SecondRelease()) EXPECT_EQ(GameFile(name), bytes) << name;
  EXPECT_EQ(GameFile("version_map.txt"), PublishedMap("1_0_1"));
  EXPECT_FALSE(FileExists(game_ + "/tmp_version_map.txt"));
  EXPECT_EQ(launcher_.OnWorker<std::string>([this] { return context_.data().localGameVersion; }), "1_0_1");
  // Only what changed was fetched; the map came from where the gate put it.
  const std::string check = CheckRequests();
  EXPECT_EQ(check.find("/game/1_0_1/version_map.txt") == std::string::npos, inGateAnswer) << check;
  EXPECT_EQ(Requests("StreamingAssets"), 0u);
  EXPECT_EQ(Requests("/game/1_0_1/ZERATHYN.exe"), 0u);
  EXPECT_GE(Requests("/game/1_0_1/ZERATHYN_Data/level1"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Forms, HugeMapTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "InsideTheGateAnswer" : "AsItsOwnFile";
});

}  // namespace
}  // namespace zrn::test
