// The chain states on a recording host: what each state reads, writes, asks
// for and hands over to, for the branches of the transition graph.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "files/path_util.h"
#include "kit/base/exit_flag.h"
#include "states/apply_update_state.h"
#include "states/check_version_state.h"
#include "states/download_files_state.h"
#include "states/enter_game_state.h"
#include "states/gate_answer.h"
#include "states/prepare_state.h"
#include "tests/unit/states/fake_host.h"
#include "tools/publish/patch_generator.h"

namespace zrn::states::test {
namespace {

// Builds the JSON object a version map holds for one file, its MD5 hex digest and byte count;
// Entry("game") gives the digest of "game" and size 4.
std::string Entry(const std::string& content) {
  return "{\"md5\": \"" + Md5Hex(content) + "\", \"size\": " + std::to_string(content.size()) + "}";
}

// A game gate answer; `cdn` is a map text or empty.
std::string GameGate(const std::string& cdn = "") {
  // DlcAddr is set in every answer, and a non-empty cdn adds a CDN field carrying a whole map as
  // text. The prepare state then takes that map instead of fetching it, as
  // CdnInTheGateAnswerSkipsTheRemoteRequest shows.
  Json::Value answer(Json::objectValue);
  answer["DlcAddr"] = "https://cdn/";
  if (!cdn.empty()) answer["CDN"] = cdn;
  return JsonToText(answer);
}

// Caps the size of every file this process writes, as a full disk would
// stop the writes (EFBIG in place of the signal), for the life of the object.
class CappedFileSize {
 public:
  // SIGXFSZ is ignored first, so a write past the limit fails with EFBIG instead of ending the
  // test process. The old handler and limit are saved for the destructor, and only the soft limit
  // is lowered, so restoring it stays within the hard limit.
  explicit CappedFileSize(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit capped = previous_;
    capped.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &capped);
  }
  // The limit is restored before the handler, so no write between the two calls can raise the
  // signal while it still has its default action.
  ~CappedFileSize() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  // One object owns the saved limit and handler; a copy would restore them twice.
  CappedFileSize(const CappedFileSize&) = delete;
  CappedFileSize& operator=(const CappedFileSize&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

// Deterministic for a given seed, so the files and the patches built from them are the same on
// every run; each byte is the low eight bits of one generator output.
std::string RandomBytes(size_t length, uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(length, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

// The maps of an update that came as patches.
struct PatchedUpdate {
  // The three maps are held by reference and must outlive the struct, which holds because callers
  // pass locals of the running test.
  const VersionMap& update;   // the new files
  const VersionMap& patches;  // their patches
  const VersionMap& local;    // the old files
};

// The start after an apply that kept its patches: the check, the download
// (asking again for the `requests` patches still waiting, each answered as
// done) and the apply install every new file without fetching one whole.
void ExpectNextStartAppliesTheKeptPatches(const TempFolder& root, const std::function<void(FakeHost&)>& prepare,
                                          const PatchedUpdate& maps, int requests) {
  // A fresh host on the same root stands for the next launcher start, with no in-memory state
  // carried over from the run that exited.
  FakeHost next(root.path());
  prepare(next);
  next.state.Map(kLocalGameKey) = maps.local;
  next.state.Map(kRemoteGameKey) = maps.update;
  // The check runs while the patch map is still empty, computing the update set from the old local
  // map and the new remote one; the patch list is filled in just before the download, as the
  // server answer would arrive.
  next.machine.SetState(std::make_unique<CheckVersionState>(next, kGameMode));
  next.machine.Update();
  next.state.Map(kGamePatchKey) = maps.patches;  // the patch list, as the server answers it
  next.machine.SetState(std::make_unique<DownloadFilesState>(next, kGameMode));
  // Only patches still on disk are asked for again. Each request is answered as finished at once,
  // so nothing is transferred and the patches already on disk are used.
  ASSERT_EQ(next.fake().files.size(), static_cast<size_t>(requests));
  for (const FileRequest& request : next.fake().files) {
    EXPECT_NE(request.file.find(".patch"), std::string::npos) << request.file << " is fetched whole";
    next.machine.DeliverFileDone(kTypeDownloadFiles, 0, request.path, "");
  }
  // Three ticks carry the chain through the apply to EnterGame, after which every new file must
  // hash to the digest the update map names for it.
  next.RunTicks(3);
  EXPECT_EQ(next.currentType(), kTypeEnterGame);
  for (const auto& [name, entry] : maps.update) {
    EXPECT_EQ(Md5Hex(root.ReadFile("game/" + name)), entry.md5) << name;
  }
}

class ChainTest : public ::testing::Test {
 protected:
  void Write(const std::string& relative, const std::string& bytes) { folder_.WriteFile(relative, bytes); }
  std::string Read(const std::string& relative) { return folder_.ReadFile(relative); }
  bool Exists(const std::string& relative) { return FileExists(folder_.Join(relative)); }
  FakeTransfers& net() { return host_.fake(); }
  // The game executable and the installed map naming it; the map's text.
  std::string WriteInstalledGame() {
    // The map uses the list form with one entry, and the executable's bytes are those the entry's
    // digest was made from, so the installed map vouches for the file.
    const std::string map = "{\"list\": {\"ZERATHYN.exe\": " + Entry("game") + "}}";
    Write("game/ZERATHYN.exe", "game");
    Write("game/version_map.txt", map);
    return map;
  }
  void Start(std::unique_ptr<State> state) { host_.machine.SetState(std::move(state)); }
  // Runs the game apply until the player quits at the `look`-th reading of the clock.
  void ApplyUntilTheExitAt(int look) {
    // looks is a local of this call and the lambda refers to it, so onClock is set back to null
    // before returning. The exit flag is raised on the chosen reading of the clock.
    int looks = 0;
    host_.onClock = [&looks, look] {
      if (++looks == look) SetExitRequested(true);
    };
    Start(std::make_unique<ApplyUpdateState>(host_, kGameMode));
    host_.RunTicks(3);
    // Clear drops the apply state as a closing launcher would, and the exit flag is lowered again
    // so later hosts in the same test run normally.
    host_.machine.Clear();
    SetExitRequested(false);
    host_.onClock = nullptr;
  }

  // folder_ is declared before host_ because members are built in declaration order and host_ is
  // built from folder_'s path.
  TempFolder folder_;
  FakeHost host_{folder_.path()};
};

TEST_F(ChainTest, GatePathForms) {
  // With no local game version the key ends right after WIN10_; once 1_0_0 is set it is appended
  // to the key.
  EXPECT_EQ(GatePath(host_.state), "get/urls?key=WIN10_&udid=DEVICE1");
  host_.state.localGameVersion = "1_0_0";
  EXPECT_EQ(GatePath(host_.state), "get/urls?key=WIN10_1_0_0&udid=DEVICE1");
  // Spaces and the tab inside a custom gate key are stripped, and the QA flag adds is_qa=true
  // after the device id.
  host_.state.gate.gateKey = " my key\t";
  host_.state.gate.qaGate = true;
  EXPECT_EQ(GatePath(host_.state), "get/urls?key=mykey&udid=DEVICE1&is_qa=true");
}

TEST_F(ChainTest, GateFailureEndsInTheErrorBoxInGameModeAndSilentlyInLauncherMode) {
  // The gate request fails with a connection message. Game mode ends in the exception state, with
  // the message in its error text and one dialog, while launcher mode moves on to EnterGame
  // without any dialog.
  net().answers["get/urls"] = {-2, "", "Couldn't connect"};
  Start(std::make_unique<PrepareState>(host_, kGameMode));
  host_.RunTicks(1);
  ASSERT_EQ(host_.currentType(), kTypeException);
  EXPECT_EQ(host_.machine.current()->errorText(), "Request Failed:Couldn't connect");
  EXPECT_EQ(host_.dialogs.size(), 1u);

  // A second host on a sibling folder keeps the launcher-mode files apart from the game-mode run
  // above.
  FakeHost launcher(folder_.Join("other"));
  launcher.fake().answers["get/urls"] = {-2, "", "Couldn't connect"};
  launcher.machine.SetState(std::make_unique<PrepareState>(launcher, kLauncherMode));
  launcher.RunTicks(1);
  EXPECT_EQ(launcher.currentType(), kTypeEnterGame);
  EXPECT_TRUE(launcher.dialogs.empty());
}

TEST_F(ChainTest, GameAnswersThatCannotBeUsed) {
  struct Case {
    const char* name;
    std::string body;
    std::string errorText;
    bool savedToFile;
  };
  // At over 200 characters this body is long enough to be saved to exception/response.txt, with
  // the detail naming that file; the short bodies are quoted in the detail instead.
  const std::string longBody = "<html>" + std::string(200, 'x') + "</html>";
  const Case cases[] = {
      {"short unparsable", "oops", "Parse Failed:", false},
      {"long unparsable", longBody, "Parse Failed:", true},
      {"no DlcAddr", R"({"Other": 1})", "Invalid DlcAddr", false},
  };
  for (const Case& c : cases) {
    TempFolder root;
    FakeHost host(root.path());
    host.fake().answers["get/urls"] = {0, c.body, ""};
    host.machine.SetState(std::make_unique<PrepareState>(host, kGameMode));
    host.RunTicks(1);
    ASSERT_EQ(host.currentType(), kTypeException) << c.name;
    const State& failed = *host.machine.current();
    // rfind from position 0 is a prefix check: the parse error text may carry more after its
    // colon.
    EXPECT_EQ(failed.errorText().rfind(c.errorText, 0), 0u) << c.name << ": " << failed.errorText();
    if (c.savedToFile) {
      EXPECT_EQ(failed.errorDetail(), "The information has been saved to file:exception/response.txt");
      EXPECT_EQ(root.ReadFile("exception/response.txt"), c.body);
    } else {
      EXPECT_EQ(failed.errorDetail(), c.body) << c.name;
    }
  }
}

// The Unity resources' copy under their spaced name is made inside the game
// folder only: through a link planted on the way it is not made at all.
TEST_F(ChainTest, TheSpacedUnityResourcesCopyStaysInTheGameFolder) {
  // The gate is offline, so the prepare state does only its local work. The game's data folder is
  // a link to a folder outside, and no spaced copy may appear through it.
  net().answers["get/urls"] = {-2, "", "offline"};
  Write("outside/Resources/unity_default_resources", "unity");
  std::filesystem::create_directories(folder_.Join("game"));
  std::filesystem::create_directory_symlink(folder_.Join("outside"), folder_.Join("game/ZERATHYN_Data"));
  Start(std::make_unique<PrepareState>(host_, kGameMode));
  EXPECT_FALSE(Exists("outside/Resources/unity default resources"));

  // The same state on an ordinary folder does make the copy, which shows that the first half
  // passes because of the link and not because the step never ran.
  FakeHost plain(folder_.Join("plain"));
  plain.fake().answers["get/urls"] = {-2, "", "offline"};
  Write("plain/game/ZERATHYN_Data/Resources/unity_default_resources", "unity");
  plain.machine.SetState(std::make_unique<PrepareState>(plain, kGameMode));
  EXPECT_EQ(Read("plain/game/ZERATHYN_Data/Resources/unity default resources"), "unity");
}

TEST_F(ChainTest, CdnInTheGateAnswerSkipsTheRemoteRequest) {
  // One file plus a version entry whose md5 field carries the version string 1_0_1, the form the
  // game map uses for its version.
  const std::string map = R"({"a.bin": )" + Entry("A") + R"(, "version": {"md5": "1_0_1", "size": 0}})";
  net().answers["get/urls"] = {0, GameGate(map), ""};
  Start(std::make_unique<PrepareState>(host_, kGameMode));
  // Building the state alone sends the gate request and records the DlcAddr. One tick later the
  // CDN map is written as tmp_version_map.txt and the chain goes straight to CheckVersion, with
  // the gate request the only request made.
  EXPECT_EQ(net().addresses, std::vector<std::string>{"https://cdn/"});
  host_.RunTicks(1);
  EXPECT_EQ(host_.currentType(), kTypeCheckVersion);
  EXPECT_EQ(Read("game/tmp_version_map.txt"), map);
  EXPECT_EQ(net().requests.size(), 1u);
}

TEST_F(ChainTest, WithoutCdnTheRemoteMapIsFetched) {
  // Without a CDN field the chain passes through RequestRemote and fetches version_map.txt. Both
  // the target and the remote version come from the map's version entry, and progress 95 is
  // reported on the way.
  const std::string map = R"({"a.bin": )" + Entry("A") + R"(, "version": {"md5": "1_0_1", "size": 0}})";
  net().answers["get/urls"] = {0, GameGate(), ""};
  net().answers["version_map.txt"] = {0, map, ""};
  Start(std::make_unique<PrepareState>(host_, kGameMode));
  host_.RunTicks(1);
  EXPECT_EQ(host_.currentType(), kTypeRequestRemote);
  host_.RunTicks(1);
  EXPECT_EQ(host_.currentType(), kTypeCheckVersion);
  EXPECT_EQ(net().requests.back(), "version_map.txt");
  EXPECT_EQ(host_.state.targetGameVersion, "1_0_1");
  EXPECT_EQ(host_.state.remoteVersion, "1_0_1");
  EXPECT_TRUE(host_.Sent(kMsgStateProgress, 0, 95));
}

TEST_F(ChainTest, AnInvalidLocalMapMakesTheGameFolderHashedWithoutWorkingFolders) {
  // The local map is not JSON, so the whole game folder is hashed instead. The save, update and
  // cef_temp working folders are left out, while the broken map file itself is listed as an
  // ordinary file.
  Write("game/version_map.txt", "{ not json");
  Write("game/a.bin", "A");
  Write("game/sub/b.bin", "BB");
  Write("game/save/gid.txt", "id");
  Write("game/update/x", "x");
  Write("game/cef_temp/y", "y");
  net().answers["get/urls"] = {0, GameGate(), ""};
  net().answers["version_map.txt"] = {0, R"({"version": {"md5": "1_0_1"}})", ""};
  Start(std::make_unique<PrepareState>(host_, kGameMode));
  host_.RunTicks(2);
  // The local map was consumed by the comparison: everything it held is stale.
  auto* check = dynamic_cast<CheckVersionState*>(host_.machine.current());
  ASSERT_NE(check, nullptr);
  // The expected list is sorted by name and holds exactly the three files outside the working
  // folders.
  EXPECT_EQ(check->stale(), (std::vector<std::string>{"a.bin", "sub/b.bin", "version_map.txt"}));
  EXPECT_TRUE(host_.Sent(kMsgStateProgress, 0, 90));
}

TEST_F(ChainTest, LauncherModeReadsOthersAndWritesTransToGame) {
  // Launcher mode reads its settings from the Others field, which is JSON text inside the answer.
  // DlcAddr may be an array of several addresses, the string "yes" turns ForceUpdateLauncher on,
  // and TransToGame is written to save/ for the game.
  Json::Value others(Json::objectValue);
  others["DlcAddr"].append("https://l1/");
  others["DlcAddr"].append("https://l2/");
  others["PatchOption"] = 0;
  others["PreDlcCheck"] = true;
  others["TransToGame"]["server"] = 7;
  others["ForceUpdateLauncher"] = "yes";
  others["ActivityAddr"] = "https://activity/";
  Json::Value answer(Json::objectValue);
  answer["Others"] = JsonToText(others);
  net().answers["get/urls"] = {0, JsonToText(answer), ""};
  Write("launcher.exe", "ELF");
  Start(std::make_unique<PrepareState>(host_, kLauncherMode));
  EXPECT_EQ(net().addresses, (std::vector<std::string>{"https://l1/", "https://l2/"}));
  EXPECT_EQ(host_.state.patchOption, 0);
  EXPECT_TRUE(host_.state.preDownloadCheck);
  EXPECT_TRUE(host_.state.forceUpdateLauncher);
  EXPECT_EQ(host_.state.activityAddr, "https://activity/");
  Json::Value written;
  ASSERT_TRUE(ParseJson(Read("save/TransToGame"), &written));
  EXPECT_EQ(written["server"].asInt(), 7);
  // The local launcher map comes from hashing the files on disk, here the three bytes of
  // launcher.exe.
  EXPECT_EQ(host_.state.Map(kLocalLauncherKey).at("launcher.exe").md5, Md5Hex("ELF"));
}

TEST_F(ChainTest, CheckVersionChoosesPatchesOnlyWithAnOptionAndAVersion) {
  struct Case {
    int32_t patchOption;
    const char* version;
    int32_t next;
  };
  // Patches are asked for only with option 2 and a known local version. Option 0, or an empty
  // version, leads to whole downloads even though a patch map is already held from earlier.
  for (const Case& c : {Case{2, "1_0_0", kTypeRequestPatch}, Case{0, "1_0_0", kTypeDownloadFiles},
                        Case{2, "", kTypeDownloadFiles}}) {
    TempFolder root;
    FakeHost host(root.path());
    host.state.patchOption = c.patchOption;
    host.state.localGameVersion = c.version;
    host.state.Map(kRemoteGameKey) = {{"a", {"1", 1}}};
    host.state.Map(kGamePatchKey) = {{"stale patch", {"1", 1}}};
    host.machine.SetState(std::make_unique<CheckVersionState>(host, kGameMode));
    host.machine.Update();
    EXPECT_EQ(host.currentType(), c.next) << c.patchOption << " " << c.version;
  }
}

TEST_F(ChainTest, UnsafeServerNamesFailTheChainBeforeAnythingIsWritten) {
  // One unsafe name among safe ones fails the whole check before any download is queued, and the
  // error names the offending entry.
  host_.state.Map(kRemoteGameKey) = {{"ok.bin", {"1", 1}}, {"../escape.bin", {"2", 1}}};
  Start(std::make_unique<CheckVersionState>(host_, kGameMode));
  host_.machine.Update();
  ASSERT_EQ(host_.currentType(), kTypeException);
  EXPECT_EQ(host_.machine.current()->errorText(), "Unsafe file name:../escape.bin");
  EXPECT_TRUE(net().files.empty());
}

// The error box and the log show a hostile name's bytes, never act on them.
TEST_F(ChainTest, AnUnsafeNameIsShownWithItsControlBytesSpelledOut) {
  // Nine bytes, built with an explicit length so the embedded NUL is kept. Newline, escape and NUL
  // appear as \x0a, \x1b and \x00 in the error text, while the printable [2J passes as it is.
  host_.state.Map(kRemoteGameKey) = {{"ok.bin", {"1", 1}}, {std::string("a\nb\x1b[2J\0c", 9), {"2", 1}}};
  Start(std::make_unique<CheckVersionState>(host_, kGameMode));
  host_.machine.Update();
  ASSERT_EQ(host_.currentType(), kTypeException);
  EXPECT_EQ(host_.machine.current()->errorText(), "Unsafe file name:a\\x0ab\\x1b[2J\\x00c");
}

// The update folder is shared with the launcher's own update and holds a
// resume file beside each download: a game release that names those places
// installs all the same, each file staged where nothing else of the
// launcher's lies, and the launcher's own files stay as they are.
TEST_F(ChainTest, GameFilesNamedLikeTheLaunchersOwnInstallBesideThemAndTheLauncherExeIsSkipped) {
  // A launcher update already waits in the update folder, and its executable and browser list must
  // survive the game release untouched.
  Write("update/launcher.exe", "waiting launcher");
  Write("update/cef_update.txt", "[\"cef/a.pak\"]");
  // Names that clash with the launcher's own files and lists in update/, with the predownload
  // area, and with resume files: x has x.cfg beside it, and so does data/settings.
  const std::vector<std::string> names = {"launcher.exe", "cef_update.txt", "font_update.txt", "apply_list.txt",
                                          "patch_refused.txt", "predownload/1_0_1/abc", "x", "x.cfg",
                                          "data/settings.cfg", "ZERATHYN_Data/apply_list.txt"};
  VersionMap remote;
  // Each size is 4 plus the name length, the length of "new " followed by the name, which is
  // exactly what each staged file receives below.
  for (const std::string& name : names) remote[name] = {Md5Hex("new " + name), 4 + static_cast<int64_t>(name.size())};
  host_.state.targetGameVersion = "1_0_1";
  host_.state.patchOption = 0;
  host_.state.Map(kRemoteGameKey) = remote;
  Start(std::make_unique<CheckVersionState>(host_, kGameMode));
  host_.machine.Update();
  ASSERT_EQ(host_.currentType(), kTypeDownloadFiles);
  // Ten names give nine requests, because launcher.exe is dropped from the game's set.
  ASSERT_EQ(net().files.size(), names.size() - 1) << "launcher.exe is not fetched for the game";
  std::set<std::string> staged;
  for (const FileRequest& request : net().files) {
    // insert fails for a name already in the set, so every request must stage to its own file.
    EXPECT_TRUE(staged.insert(request.file).second) << request.file;
    // request.file is an absolute path under the root; cutting the root and its slash gives the
    // relative path Write takes, and the content matches what the size above allows.
    Write(request.file.substr(folder_.path().size() + 1), "new " + request.path);
    host_.machine.DeliverFileDone(kTypeDownloadFiles, 0, request.path, "");
  }
  // A staged file may not equal another staged file plus .cfg, or it would be read as that file's
  // resume record; x and x.cfg are the pair this catches.
  for (const std::string& file : staged) EXPECT_EQ(staged.count(file + ".cfg"), 0u) << file << " meets a resume file";
  // The map to install is written only now, after the downloads, and then four ticks run the apply
  // through to EnterGame.
  Write("game/tmp_version_map.txt", R"({"version": {"md5": "1_0_1"}})");
  host_.RunTicks(4);
  ASSERT_EQ(host_.currentType(), kTypeEnterGame);
  for (const std::string& name : names) {
    if (name != "launcher.exe") EXPECT_EQ(Read("game/" + name), "new " + name);
  }
  EXPECT_FALSE(Exists("game/launcher.exe"));
  EXPECT_EQ(Read("update/launcher.exe"), "waiting launcher");
  EXPECT_EQ(Read("update/cef_update.txt"), "[\"cef/a.pak\"]");
}

TEST_F(ChainTest, AnEntryWithoutProofIsAMapErrorNamingIt) {
  struct Case {
    VersionEntry entry;
    const char* error;
  };
  // An empty MD5, with a positive or a zero size, and a negative size beside an MD5 all count as
  // an entry without proof. The error is set as soon as the state is built, before any Update.
  for (const Case& c : {Case{{"", 4}, "Map entry without MD5:b.bin"}, Case{{"", 0}, "Map entry without MD5:b.bin"},
                        Case{{"bb", -1}, "Map entry without MD5:b.bin"}}) {
    for (int32_t mode : {kGameMode, kLauncherMode}) {
      FakeHost host(folder_.path());
      host.state.Map(mode == kGameMode ? kRemoteGameKey : kRemoteLauncherKey) = {{"a.bin", {"aa", 1}},
                                                                                 {"b.bin", c.entry}};
      host.machine.SetState(std::make_unique<CheckVersionState>(host, mode));
      EXPECT_EQ(host.machine.current()->errorText(), c.error) << mode;
      host.machine.Update();
      EXPECT_TRUE(host.fake().files.empty());
    }
  }
}

// A launcher release replaces only the launcher's own files, never its
// settings, records or working files.
TEST_F(ChainTest, LauncherMapsNameOnlyLauncherFiles) {
  std::filesystem::create_directories(folder_.Join("update"));
  struct Case {
    const char* name;
    bool taken;
  };
  // The false cases are refused as launcher files: settings, the update folder, the map, other
  // top-level names, and the fonts and cefsharp folders. The skin archive, a top-level font and
  // browser files are accepted.
  for (const Case& c : {Case{"save/setting.json", false}, Case{"update/tmp_resources.zip", false},
                        Case{"launcher_version_map.txt", false}, Case{"zerathyn-launcher", false},
                        Case{"fonts/Extra.ttf", false}, Case{"cefsharp/x.dll", false}, Case{"resources.zip", true},
                        Case{"NewFont.ttf", true}, Case{"cef/locales/en.pak", true}}) {
    FakeHost host(folder_.path());
    host.state.patchOption = 0;
    host.state.Map(kRemoteLauncherKey) = {{"launcher.exe", {"e", 3}}, {c.name, {"n", 1}}};
    host.machine.SetState(std::make_unique<CheckVersionState>(host, kLauncherMode));
    // A refused name sets the error when the state is built and then ends quietly at EnterGame
    // with no downloads. An accepted name is fetched alongside launcher.exe, which gives two
    // requests.
    if (!c.taken) EXPECT_EQ(host.machine.current()->errorText(), std::string("Not a launcher file:") + c.name);
    host.machine.Update();
    if (c.taken) {
      EXPECT_EQ(host.fake().files.size(), 2u) << c.name;
    } else {
      EXPECT_EQ(host.currentType(), kTypeEnterGame) << c.name;
      EXPECT_TRUE(host.fake().files.empty()) << c.name;
    }
  }
}

TEST_F(ChainTest, ApplyListOfTheSameTargetSkipsInstalledFiles) {
  struct Case {
    const char* listVersion;
    const char* listMapMd5;  // a list written before the map digest was recorded has none
    size_t remaining;
    bool listKept;
  };
  // A version published again has a map of other bytes: its list vouches for nothing.
  for (const Case& c : {Case{"2_0_0", "", 1, true}, Case{"1_9_0", "", 2, false},
                        Case{"2_0_0", "this map", 1, true}, Case{"2_0_0", "an earlier publication", 2, false}}) {
    TempFolder root;
    FakeHost host(root.path());
    host.state.targetGameVersion = "2_0_0";
    host.state.remoteGameMapMd5 = "this map";
    host.state.patchOption = 0;
    host.state.Map(kRemoteGameKey) = {{"a", {"1", 1}}, {"b", {"2", 1}}};
    // Adds the mapMd5 field only when the case gives one, e.g. {"version": "2_0_0", "mapMd5":
    // "this map", "fileList": ["a"]}.
    const std::string digest = *c.listMapMd5 == '\0' ? "" : std::string(R"("mapMd5": ")") + c.listMapMd5 + "\", ";
    root.WriteFile("update/apply_list.txt",
                   std::string(R"({"version": ")") + c.listVersion + "\", " + digest + R"("fileList": ["a"]})");
    host.machine.SetState(std::make_unique<CheckVersionState>(host, kGameMode));
    host.machine.Update();
    EXPECT_EQ(host.state.Map(kUpdateGameKey).size(), c.remaining) << c.listVersion << " " << c.listMapMd5;
    EXPECT_EQ(FileExists(root.Join("update/apply_list.txt")), c.listKept) << c.listVersion << " " << c.listMapMd5;
  }
}

TEST_F(ChainTest, NothingToFetchInstallsTheServerMapAndRests) {
  // Local and remote agree on a, so nothing is fetched. The temporary map is consumed and the
  // local version becomes 1_0_1 without passing through a download.
  host_.state.Map(kLocalGameKey) = {{"a", {"1", 1}}};
  host_.state.Map(kRemoteGameKey) = {{"a", {"1", 1}}, {"version", {"1_0_1", 0}}};
  host_.state.remoteMapVersions[kRemoteGameKey] = "1_0_1";
  Write("game/tmp_version_map.txt", R"({"a": {"md5": "1", "size": 1}, "version": {"md5": "1_0_1"}})");
  Start(std::make_unique<CheckVersionState>(host_, kGameMode));
  host_.machine.Update();
  EXPECT_EQ(host_.currentType(), kTypeEnterGame);
  EXPECT_FALSE(Exists("game/tmp_version_map.txt"));
  EXPECT_EQ(host_.state.localGameVersion, "1_0_1");
}

TEST_F(ChainTest, LauncherSkinNoLongerListedIsRemovedAndReloadedBeforeResting) {
  // The skin archive is no longer in the remote launcher map. It is deleted, resourcesChanged
  // becomes -1 and the UI is asked to reload once.
  Write("resources.zip", "skin");
  host_.state.Map(kLocalLauncherKey) = {{"resources.zip", {"s", 4}}, {"launcher.exe", {"e", 3}}};
  host_.state.Map(kRemoteLauncherKey) = {{"launcher.exe", {"e", 3}}};
  Start(std::make_unique<CheckVersionState>(host_, kLauncherMode));
  host_.machine.Update();
  EXPECT_FALSE(Exists("resources.zip"));
  EXPECT_EQ(host_.state.resourcesChanged, -1);
  ASSERT_EQ(host_.reloads.size(), 1u);
  // The state stays in CheckVersion through later updates until the reload callback runs; that
  // callback then hands over to EnterGame.
  EXPECT_EQ(host_.currentType(), kTypeCheckVersion);
  host_.machine.Update();  // waits for the UI
  EXPECT_EQ(host_.currentType(), kTypeCheckVersion);
  host_.reloads[0]();
  EXPECT_EQ(host_.currentType(), kTypeEnterGame);
}

TEST_F(ChainTest, DownloadsPatchesForListedNamesAndWholeFilesOtherwise) {
  // a.bin has a patch, b.bin has none, and c.bin has one but is in the refusal list, so only a.bin
  // is fetched as a patch.
  host_.state.localGameVersion = "1_0_0";
  host_.state.Map(kUpdateGameKey) = {{"a.bin", {"ma", 10}}, {"b.bin", {"mb", 20}}, {"c.bin", {"mc", 30}}};
  host_.state.Map(kGamePatchKey) = {{"a.bin", {"pa", 3}}, {"c.bin", {"pc", 4}}};
  Write("update/patch_refused.txt", R"(["c.bin"])");
  Start(std::make_unique<DownloadFilesState>(host_, kGameMode));
  ASSERT_EQ(net().files.size(), 3u);
  // Patch paths sit under patchs/<local version>/, and the patch is staged beside its target as
  // name.patch and checked against the patch's own MD5.
  EXPECT_EQ(net().files[0].path, "patchs/1_0_0/a.bin.patch");
  EXPECT_EQ(net().files[0].file, folder_.Join("update/a.bin.patch"));
  EXPECT_EQ(net().files[0].md5, "pa");
  EXPECT_EQ(net().files[1].path, "b.bin");
  EXPECT_EQ(net().files[2].path, "c.bin");  // its patch failed before: whole
  // The total counts the patch size for a.bin and the whole sizes for the others: 3 + 20 + 30 =
  // 53.
  EXPECT_EQ(net().total, 3 + 20 + 30);
  EXPECT_EQ(net().cancels, std::vector<int32_t>{0});
  // Two of the three completions keep the state waiting; the third moves it to ApplyUpdate and
  // sends both reports.
  host_.machine.DeliverFileDone(kTypeDownloadFiles, 0, "u", "");
  host_.machine.DeliverFileDone(kTypeDownloadFiles, 0, "u", "");
  host_.machine.Update();
  EXPECT_EQ(host_.currentType(), kTypeDownloadFiles);
  host_.machine.DeliverFileDone(kTypeDownloadFiles, 0, "u", "");
  host_.machine.Update();
  EXPECT_EQ(host_.currentType(), kTypeApplyUpdate);
  EXPECT_EQ(net().reports, (std::vector<std::string>{"done", "17 download_game_finish"}));
}

TEST_F(ChainTest, AFailedDownloadEndsTheChainByMode) {
  // Game mode shows the failure in the exception state, while launcher mode ends quietly at
  // EnterGame.
  for (int32_t mode : {kGameMode, kLauncherMode}) {
    TempFolder root;
    FakeHost host(root.path());
    host.state.Map(mode == kGameMode ? kUpdateGameKey : kUpdateLauncherKey) = {{"a", {"m", 1}}};
    host.machine.SetState(std::make_unique<DownloadFilesState>(host, mode));
    // The completion carries result -4 and an MD5 message, which fails the download in both modes.
    host.machine.DeliverFileDone(kTypeDownloadFiles, -4, "https://cdn/a", "check md5 error");
    host.machine.Update();
    EXPECT_EQ(host.currentType(), mode == kGameMode ? kTypeException : kTypeEnterGame);
  }
}

// Stored files are staged in place for the engine, which proves a whole one
// without a transfer and resumes a partial one.
// A map may name sizes up to 2^53 - 1: one that cannot fit beside the free
// space and the file it replaces ends the chain before any range is planned.
TEST_F(ChainTest, AnEntryLargerThanTheDiskCanHoldIsRefusedBeforeAnythingIsQueued) {
  // a.bin is small and comes first in the map, yet nothing is queued for it, because the space
  // check covers the whole set before any transfer is planned.
  host_.state.Map(kUpdateGameKey) = {{"a.bin", {Md5Hex("a"), 1}}, {"huge.pak", {"0123", (int64_t{1} << 53) - 1}}};
  Write("update/.keep", "");
  Start(std::make_unique<DownloadFilesState>(host_, kGameMode));
  ASSERT_EQ(host_.machine.current()->result(), kFailed);
  EXPECT_EQ(host_.machine.current()->errorText(), "text of STRING_ERROR_NEED_DISKSPACE");
  EXPECT_EQ(host_.machine.current()->errorDetail(), "huge.pak");
  EXPECT_TRUE(net().files.empty());
}

TEST_F(ChainTest, PreDownloadedFilesAreStagedForTheEngine) {
  host_.state.targetGameVersion = "2_0_0";
  host_.state.Map(kUpdateGameKey) = {{"a.bin", {Md5Hex("AAA"), 3}}, {"b.bin", {Md5Hex("BBB"), 3}}};
  // Pre-downloaded files are stored by their MD5 under predownload/<target version>/. a.bin's copy
  // is complete, while b.bin's has two of its three bytes and a resume file.
  Write("update/predownload/2_0_0/" + Md5Hex("AAA"), "AAA");
  Write("update/predownload/2_0_0/" + Md5Hex("BBB"), "BB");  // incomplete: resumes
  Write("update/predownload/2_0_0/" + Md5Hex("BBB") + ".cfg", "{}");
  Write("update/predownload/2_0_0/tmp_predownload_version_map.txt", "{}");
  Start(std::make_unique<DownloadFilesState>(host_, kGameMode));
  // Both are staged under their real names in update/, and only the partial copy takes its resume
  // file along. Both are still handed to the engine, and a dialog about the predownload is shown.
  EXPECT_EQ(Read("update/a.bin"), "AAA");
  EXPECT_EQ(Read("update/b.bin"), "BB");
  EXPECT_FALSE(Exists("update/a.bin.cfg"));
  EXPECT_TRUE(Exists("update/b.bin.cfg"));
  ASSERT_EQ(net().files.size(), 2u);
  EXPECT_EQ(net().files[0].path, "a.bin");
  EXPECT_EQ(net().files[1].path, "b.bin");
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(host_.dialogs[0].content, "STRING_ERROR_DLC_CLOSE");
}

TEST_F(ChainTest, GameApplyInstallsFilesThenTheMap) {
  host_.state.targetGameVersion = "1_0_1";
  host_.state.patchOption = 0;
  // The Unity resources file must end up under its spaced name, and a launcher.exe inside a game
  // update must not be installed into the game folder.
  host_.state.Map(kUpdateGameKey) = {{"a.bin", {Md5Hex("new a"), 5}},
                                     {"ZERATHYN_Data/Resources/unity_default_resources", {"u", 1}},
                                     {"launcher.exe", {"l", 1}}};
  Write("game/a.bin", "old a");
  Write("update/a.bin", "new a");
  Write("update/ZERATHYN_Data/Resources/unity_default_resources", "unity");
  Write("update/launcher.exe", "not for the game");
  Write("game/tmp_version_map.txt", R"({"version": {"md5": "1_0_1"}})");
  host_.state.remoteMapVersions[kRemoteGameKey] = "1_0_1";
  Start(std::make_unique<ApplyUpdateState>(host_, kGameMode));
  host_.machine.Update();
  EXPECT_EQ(Read("game/a.bin"), "new a");
  EXPECT_EQ(Read("game/ZERATHYN_Data/Resources/unity default resources"), "unity");
  EXPECT_FALSE(Exists("game/launcher.exe"));
  // After the files the temporary map is installed, the apply list is removed and the local
  // version is set; a second Update then leaves for EnterGame.
  EXPECT_FALSE(Exists("game/tmp_version_map.txt"));
  EXPECT_FALSE(Exists("update/apply_list.txt"));
  EXPECT_EQ(host_.state.localGameVersion, "1_0_1");
  host_.machine.Update();
  EXPECT_EQ(host_.currentType(), kTypeEnterGame);
}

TEST_F(ChainTest, AnInterruptedGameApplyResumesWithoutFetchingAppliedFiles) {
  host_.state.targetGameVersion = "1_0_1";
  host_.state.patchOption = 0;
  const VersionMap update = {{"a", {"ma", 1}}, {"b", {"mb", 1}}, {"c", {"mc", 1}}};
  host_.state.Map(kUpdateGameKey) = update;
  for (const char* name : {"a", "b", "c"}) Write(std::string("update/") + name, name);
  Write("game/tmp_version_map.txt", R"({"version": {"md5": "1_0_1"}})");
  host_.nowStep = 600;  // every file takes longer than half a slice
  Start(std::make_unique<ApplyUpdateState>(host_, kGameMode));
  // The first Update installs a alone before its time runs out, so b and c are still to do when
  // the launcher closes.
  host_.machine.Update();
  EXPECT_EQ(Read("game/a"), "a");
  EXPECT_FALSE(Exists("game/b"));
  host_.machine.Clear();  // the launcher closes

  // The next start's local map still has old digests for all three files, yet the apply list left
  // by the cut-off run marks a as done, so b and c are the only files fetched.
  FakeHost next(folder_.path());
  next.state.targetGameVersion = "1_0_1";
  next.state.patchOption = 0;
  next.state.Map(kLocalGameKey) = {{"a", {"old", 1}}, {"b", {"old", 1}}, {"c", {"old", 1}}};
  next.state.Map(kRemoteGameKey) = update;
  next.state.remoteMapVersions[kRemoteGameKey] = "1_0_1";
  next.machine.SetState(std::make_unique<CheckVersionState>(next, kGameMode));
  next.machine.Update();
  ASSERT_EQ(next.currentType(), kTypeDownloadFiles);
  ASSERT_EQ(next.fake().files.size(), 2u);
  EXPECT_EQ(next.fake().files[0].path, "b");
  EXPECT_EQ(next.fake().files[1].path, "c");
  next.machine.DeliverFileDone(kTypeDownloadFiles, 0, "b", "");
  next.machine.DeliverFileDone(kTypeDownloadFiles, 0, "c", "");
  next.RunTicks(3);
  EXPECT_EQ(next.currentType(), kTypeEnterGame);
  EXPECT_EQ(Read("game/c"), "c");
  EXPECT_EQ(next.state.localGameVersion, "1_0_1");
  EXPECT_FALSE(Exists("update/apply_list.txt"));
}

TEST_F(ChainTest, AMapThatCannotBeInstalledFailsTheApplyAndTheNextCheckInstallsOnlyTheMap) {
  host_.state.targetGameVersion = "1_0_1";
  host_.state.patchOption = 0;
  const VersionMap update = {{"a", {Md5Hex("new a"), 5}}};
  host_.state.Map(kUpdateGameKey) = update;
  Write("update/a", "new a");
  const std::string map = R"({"version": {"md5": "1_0_1"}, "a": )" + Entry("new a") + "}";
  Write("game/tmp_version_map.txt", map);
  // A folder in the map's place: the copy into place fails, as on a full disk.
  ASSERT_TRUE(CreateFolders(folder_.Join("game/version_map.txt/x")));
  Start(std::make_unique<ApplyUpdateState>(host_, kGameMode));
  // The first Update installs the files and the second tries the map, whose copy fails. a is
  // already in place, and the temporary map and the apply list stay as the record of the
  // unfinished install.
  host_.machine.Update();
  host_.machine.Update();
  EXPECT_EQ(host_.currentType(), kTypeException);
  EXPECT_EQ(Read("game/a"), "new a");
  EXPECT_TRUE(Exists("game/tmp_version_map.txt"));
  EXPECT_TRUE(Exists("update/apply_list.txt"));

  // With the blocking folder gone, a new start's check finds a installed through the apply list.
  // With nothing to fetch, it installs the kept map and goes to EnterGame.
  ASSERT_TRUE(DeleteFolderTree(folder_.Join("game/version_map.txt")));
  FakeHost next(folder_.path());
  next.state.targetGameVersion = "1_0_1";
  next.state.Map(kLocalGameKey) = {{"a", {"old", 1}}};
  next.state.Map(kRemoteGameKey) = update;
  next.machine.SetState(std::make_unique<CheckVersionState>(next, kGameMode));
  next.RunTicks(2);
  EXPECT_TRUE(next.fake().files.empty());
  EXPECT_EQ(next.currentType(), kTypeEnterGame);
  EXPECT_EQ(Read("game/version_map.txt"), map);
  EXPECT_FALSE(Exists("game/tmp_version_map.txt"));
}

TEST_F(ChainTest, AFailingPatchKeepsTheOldFileAndIsFetchedWholeNextTime) {
  host_.state.targetGameVersion = "1_0_1";
  host_.state.patchOption = 2;
  host_.state.Map(kUpdateGameKey) = {{"a.bin", {Md5Hex("new a"), 5}}, {"b.bin", {Md5Hex("new b"), 5}}};
  host_.state.Map(kGamePatchKey) = {{"a.bin", {"p", 9}}};
  Write("game/a.bin", "old a");
  // The patch is junk, so applying it fails: a.bin keeps its old bytes and is recorded as refused,
  // while b.bin, a whole file, installs.
  Write("update/a.bin.patch", "not a patch");
  Write("update/b.bin", "new b");
  Write("game/tmp_version_map.txt", R"({"version": {"md5": "1_0_1"}})");
  Start(std::make_unique<ApplyUpdateState>(host_, kGameMode));
  host_.machine.Update();
  EXPECT_EQ(Read("game/a.bin"), "old a");
  EXPECT_EQ(Read("game/b.bin"), "new b");
  EXPECT_TRUE(Exists("game/tmp_version_map.txt"));
  std::vector<std::string> refused;
  ASSERT_TRUE(ReadJsonStringList(folder_.Join("update/patch_refused.txt"), &refused));
  EXPECT_EQ(refused, std::vector<std::string>{"a.bin"});
  auto* apply = host_.machine.current();
  EXPECT_EQ(apply->errorText(), "Apply Failed");
  // The detail begins with a space, then the failed name and an opening parenthesis.
  EXPECT_EQ(apply->errorDetail().rfind(" a.bin(", 0), 0u) << apply->errorDetail();
  ApplyList list;
  ASSERT_TRUE(list.Read(folder_.Join("update/apply_list.txt")));
  // The apply list names only what was installed, with the game folder it went into, which is how
  // a later check can tell another folder apart.
  EXPECT_EQ(list.fileList, std::vector<std::string>{"b.bin"});
  EXPECT_EQ(list.gameFolder, host_.state.gamePath);
  host_.machine.Update();
  EXPECT_EQ(host_.currentType(), kTypeException);
}

// An apply cut off in one game folder vouches for nothing in another: once
// the player has picked a new folder, every file of the release goes there.
TEST_F(ChainTest, AnInterruptedApplyDoesNotCountForAnotherGameFolder) {
  VersionMap update;
  // Four files with distinct contents, so each one has its own digest.
  for (int i = 0; i < 4; ++i) {
    const std::string name = "f" + std::to_string(i) + ".bin", bytes = "new bytes of " + name;
    Write("update/" + name, bytes);
    update[name] = {Md5Hex(bytes), static_cast<int32_t>(bytes.size())};
  }
  Write("game/tmp_version_map.txt", R"({"version": {"md5": "1_0_1"}})");
  host_.state.targetGameVersion = "1_0_1";
  host_.state.Map(kUpdateGameKey) = update;
  ApplyUntilTheExitAt(4);  // the player quits after the first files
  ApplyList list;
  ASSERT_TRUE(list.Read(folder_.Join("update/apply_list.txt")));
  // Some of the files, but not all of them, were applied when the exit came.
  ASSERT_FALSE(list.fileList.empty());
  ASSERT_LT(list.fileList.size(), update.size());

  // For the same folder the check drops the listed files from the update set, and for a moved game
  // path it drops none. The list file does not survive the two checks.
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "another folder" : "the same folder");
    FakeHost next(folder_.path());
    if (moved) next.state.gamePath = folder_.Join("elsewhere");
    next.state.targetGameVersion = "1_0_1";
    next.state.Map(kRemoteGameKey) = update;
    next.machine.SetState(std::make_unique<CheckVersionState>(next, kGameMode));
    next.machine.Update();
    EXPECT_EQ(next.state.Map(kUpdateGameKey).size(), moved ? update.size() : update.size() - list.fileList.size());
  }
  EXPECT_FALSE(Exists("update/apply_list.txt"));
}

// Quitting in the middle of the patches is no refusal: the cut-off patch and
// every later one stay beside their old files, only the partial output goes,
// and the next start applies them without fetching anything whole.
TEST_F(ChainTest, AnExitDuringThePatchesKeepsThemForTheNextStart) {
  constexpr int kFiles = 20;
  VersionMap update, patches, local;
  for (int i = 0; i < kFiles; ++i) {
    // Names f10 to f29 all have two digits, so the map's string order matches their numeric order;
    // each new file adds text to the old one, so every file gets a real patch.
    const std::string name = "f" + std::to_string(i + 10) + ".bin";
    const std::string oldBytes = "old contents of " + name, newBytes = "new contents of " + name + " and more";
    std::string patch, error;
    ASSERT_TRUE(publish::CreatePatchBytes(oldBytes, newBytes, &patch, &error)) << error;
    Write("game/" + name, oldBytes);
    Write("update/" + name + ".patch", patch);
    update[name] = {Md5Hex(newBytes), static_cast<int32_t>(newBytes.size())};
    patches[name] = {Md5Hex(patch), static_cast<int32_t>(patch.size())};
    local[name] = {Md5Hex(oldBytes), static_cast<int32_t>(oldBytes.size())};
  }
  Write("game/tmp_version_map.txt", R"({"version": {"md5": "1_0_1"}})");
  // The settings that both starts share. The update map is set only for the first start, since the
  // next start computes its own through the check.
  auto prepare = [&](FakeHost& host) {
    host.state.targetGameVersion = "1_0_1";
    host.state.localGameVersion = "1_0_0";
    host.state.patchOption = 2;
    host.state.Map(kGamePatchKey) = patches;
  };
  prepare(host_);
  host_.state.Map(kUpdateGameKey) = update;
  ApplyUntilTheExitAt(10);  // the player quits during the ninth patch
  EXPECT_FALSE(Exists("update/patch_refused.txt"));
  int applied = 0;
  // A file whose patch is still on disk must hold its old bytes and have no partial output, and a
  // file whose patch is gone must hold the new bytes.
  for (const auto& [name, entry] : update) {
    if (Exists("update/" + name + ".patch")) {
      EXPECT_EQ(Md5Hex(Read("game/" + name)), local[name].md5) << name;
      EXPECT_FALSE(Exists("update/" + name)) << "no partial output of " << name;
    } else {
      EXPECT_EQ(Md5Hex(Read("game/" + name)), entry.md5) << name;
      ++applied;
    }
  }
  // Eight patches were applied before the exit, leaving 20 - 8 = 12 to be asked for again.
  ASSERT_EQ(applied, 8);

  ExpectNextStartAppliesTheKeptPatches(folder_, prepare, {update, patches, local}, kFiles - applied);
}

// A disk that fills while the new files are written is no refusal either:
// the apply stops at the first file it cannot write with the write error,
// every patch stays, and once there is room the next start applies them
// without fetching anything whole. For both appliers.
TEST_F(ChainTest, AFullDiskDuringThePatchesKeepsThemForTheNextStart) {
  constexpr int kFiles = 4;
  // 64 KiB of random bytes per file, with one byte flipped in the middle and a short tail added.
  // Each patch stays under a quarter of the file, while every new file is larger than the cap of
  // half a file.
  constexpr size_t kFileSize = 64 * 1024;
  for (const int32_t patchOption : {1, 2}) {
    SCOPED_TRACE(patchOption);
    TempFolder root;
    VersionMap update, patches, local;
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "f" + std::to_string(i + 10) + ".bin";
      const std::string oldBytes = RandomBytes(kFileSize, i);
      std::string newBytes = oldBytes + "and more";
      newBytes[kFileSize / 2] ^= 0x5a;
      std::string patch, error;
      ASSERT_TRUE(publish::CreatePatchBytes(oldBytes, newBytes, &patch, &error)) << error;
      // The patch must fit under the cap, so that the failure comes from writing the new file and
      // not from reading or copying the patch.
      ASSERT_LT(patch.size(), kFileSize / 4);
      root.WriteFile("game/" + name, oldBytes);
      root.WriteFile("update/" + name + ".patch", patch);
      update[name] = {Md5Hex(newBytes), static_cast<int32_t>(newBytes.size())};
      patches[name] = {Md5Hex(patch), static_cast<int32_t>(patch.size())};
      local[name] = {Md5Hex(oldBytes), static_cast<int32_t>(oldBytes.size())};
    }
    root.WriteFile("game/tmp_version_map.txt", R"({"version": {"md5": "1_0_1"}})");
    auto prepare = [&](FakeHost& host) {
      host.state.targetGameVersion = "1_0_1";
      host.state.localGameVersion = "1_0_0";
      host.state.patchOption = patchOption;
      host.state.Map(kGamePatchKey) = patches;
    };
    {
      FakeHost full(root.path());
      prepare(full);
      full.state.Map(kUpdateGameKey) = update;
      {
        const CappedFileSize capped(kFileSize / 2);  // the lists fit, no new file does
        full.machine.SetState(std::make_unique<ApplyUpdateState>(full, kGameMode));
        // The cap is lifted when this inner block ends, before the checks and before the next
        // start writes anything.
        full.RunTicks(3);
      }
      // The failure is reported as a write error, kWriteFailed, and not as a refused patch.
      ASSERT_EQ(full.currentType(), kTypeException);
      EXPECT_EQ(full.machine.current()->errorText(), kWriteFailed);
    }
    EXPECT_FALSE(FileExists(root.Join("update/patch_refused.txt")));
    // Every patch stays, no new file is left half written, and every old file is intact.
    for (const auto& [name, entry] : update) {
      EXPECT_TRUE(FileExists(root.Join("update/" + name + ".patch"))) << name;
      EXPECT_FALSE(FileExists(root.Join("update/" + name))) << "no partial output of " << name;
      EXPECT_EQ(Md5Hex(root.ReadFile("game/" + name)), local[name].md5) << name;
    }

    // All four patches are asked for again and applied at the next start.
    ExpectNextStartAppliesTheKeptPatches(root, prepare, {update, patches, local}, kFiles);
  }
}

// Game and launcher chains share the update folder: each keeps its own list
// of refused patches, read only by its own downloads and cleared only by its
// own successful apply.
TEST_F(ChainTest, EachModeKeepsItsOwnRefusalList) {
  struct Case {
    int32_t mode;
    const char* ownList;
    const char* otherList;
  };
  // Each mode's own list names own.bin and the other mode's list names x.bin. The mode downloads
  // x.bin, so its patch is taken only if the other list is ignored.
  for (const Case& c : {Case{kGameMode, "update/patch_refused.txt", "update/launcher_patch_refused.txt"},
                        Case{kLauncherMode, "update/launcher_patch_refused.txt", "update/patch_refused.txt"}}) {
    Write("update/.keep", "");
    ASSERT_TRUE(WriteJsonStringList(folder_.Join(c.ownList), {"own.bin"}));
    ASSERT_TRUE(WriteJsonStringList(folder_.Join(c.otherList), {"x.bin"}));
    const char* updateKey = c.mode == kGameMode ? kUpdateGameKey : kUpdateLauncherKey;
    const char* patchKey = c.mode == kGameMode ? kGamePatchKey : kLauncherPatchKey;
    FakeHost host(folder_.path());
    host.state.targetGameVersion = "1_0_1";
    host.state.localGameVersion = "1_0_0";
    host.state.launcherVersion = "1.0.0";
    host.state.patchOption = 2;
    host.state.Map(updateKey) = {{"x.bin", {Md5Hex("x"), 1}}};
    host.state.Map(patchKey) = {{"x.bin", {"px", 2}}};
    host.machine.SetState(std::make_unique<DownloadFilesState>(host, c.mode));
    ASSERT_EQ(host.fake().files.size(), 1u);
    EXPECT_EQ(host.fake().files[0].md5, "px") << "the other mode's refusal does not apply: " << c.mode;

    // A successful apply of this mode clears its own list only.
    host.state.Map(patchKey).clear();
    Write("update/x.bin", "x");
    // Game mode keeps its pending map under game/, and the launcher keeps its map at the root.
    Write(c.mode == kGameMode ? "game/tmp_version_map.txt" : "tmp_launcher_version_map.txt",
          R"({"version": {"md5": "1_0_1"}})");
    host.machine.SetState(std::make_unique<ApplyUpdateState>(host, c.mode));
    host.RunTicks(2);
    EXPECT_FALSE(Exists(c.ownList)) << c.mode;
    std::vector<std::string> other;
    ASSERT_TRUE(ReadJsonStringList(folder_.Join(c.otherList), &other)) << c.mode;
    EXPECT_EQ(other, std::vector<std::string>{"x.bin"});
  }
}

// A link planted in the game folder or in the update folder, to a file or a
// folder outside, is neither read through, written through nor installed.
TEST_F(ChainTest, LinksPlantedInTheGameOrUpdateFolderAreNeitherFollowedNorWrittenThrough) {
  struct Case {
    const char* link;
    const char* target;  // below "outside"
  };
  Write("outside/victim.bin", "victim");
  Write("outside/data/a.bin", "victim");
  // Four plants: a link to a file or a link to a folder, in the update folder or in the game
  // folder, each pointing outside.
  for (const Case& c : {Case{"update/data/a.bin", "victim.bin"}, Case{"game/data/a.bin", "victim.bin"},
                        Case{"update/data", "data"}, Case{"game/data", "data"}}) {
    Write("update/.keep", "");
    Write("game/.keep", "");
    const std::string link = folder_.Join(c.link);
    ASSERT_TRUE(CreateFolders(folder_.Join(c.link).substr(0, link.rfind('/'))));
    ASSERT_EQ(symlink(folder_.Join(std::string("outside/") + c.target).c_str(), link.c_str()), 0) << c.link;
    // For a link in the game folder, the new file is staged normally in update/, so the apply has
    // something to write through the link.
    if (std::string(c.link).rfind("game", 0) == 0) Write("update/data/a.bin", "new a");

    FakeHost fetch(folder_.path());
    fetch.state.patchOption = 0;
    fetch.state.Map(kUpdateGameKey) = {{"data/a.bin", {Md5Hex("new a"), 5}}};
    fetch.machine.SetState(std::make_unique<DownloadFilesState>(fetch, kGameMode));
    // The download state is only started, not run; an empty request list means it refused to queue
    // the file.
    const bool fetchRefused = fetch.fake().files.empty();

    FakeHost apply(folder_.path());
    apply.state.targetGameVersion = "1_0_1";
    apply.state.patchOption = 0;
    apply.state.Map(kUpdateGameKey) = {{"data/a.bin", {Md5Hex("new a"), 5}}};
    Write("game/tmp_version_map.txt", R"({"version": {"md5": "1_0_1"}})");
    apply.machine.SetState(std::make_unique<ApplyUpdateState>(apply, kGameMode));
    apply.RunTicks(2);
    // Each case ends in the exception state with both outside files untouched, and a link in the
    // update folder also keeps the download from queuing.
    EXPECT_EQ(apply.currentType(), kTypeException) << c.link;
    EXPECT_EQ(Read("outside/victim.bin"), "victim") << c.link;
    EXPECT_EQ(Read("outside/data/a.bin"), "victim") << c.link;
    const bool inUpdate = std::string(c.link).rfind("update", 0) == 0;
    EXPECT_TRUE(fetchRefused || !inUpdate) << c.link;
    // Both folders are removed between cases, so each plant starts from empty folders.
    ASSERT_TRUE(DeleteFolderTree(folder_.Join("update")));
    ASSERT_TRUE(DeleteFolderTree(folder_.Join("game")));
  }
}

TEST_F(ChainTest, LauncherApplyStagesWhatCannotBeReplacedWhileRunning) {
  host_.state.patchOption = 0;
  // The executable and the browser file stay in update/ for a later run, with pending flags set;
  // the browser file and the font are named in their lists, and the skin and other files install
  // at once.
  host_.state.Map(kUpdateLauncherKey) = {{"launcher.exe", {"e", 1}}, {"cef/lib.so", {"c", 1}},
                                         {"Font.ttf", {"f", 1}}, {"resources.zip", {"r", 1}},
                                         {"notes/readme.txt", {"n", 1}}};
  for (const char* name : {"launcher.exe", "cef/lib.so", "Font.ttf", "resources.zip", "notes/readme.txt"}) {
    Write(std::string("update/") + name, name);
  }
  // The launcher map's version is a plain string, unlike the game map's version entry, and it
  // becomes launcherVersion.
  Write("tmp_launcher_version_map.txt", R"({"list": {}, "version": "1.0.1"})");
  host_.state.remoteMapVersions[kRemoteLauncherKey] = "1.0.1";
  Start(std::make_unique<ApplyUpdateState>(host_, kLauncherMode));
  EXPECT_EQ(Read("resources.zip"), "resources.zip");
  EXPECT_EQ(Read("notes/readme.txt"), "notes/readme.txt");
  EXPECT_TRUE(Exists("update/launcher.exe"));
  EXPECT_TRUE(Exists("update/cef/lib.so"));
  EXPECT_FALSE(Exists("cef/lib.so"));
  std::vector<std::string> cef, fonts;
  ASSERT_TRUE(ReadJsonStringList(folder_.Join("update/cef_update.txt"), &cef));
  ASSERT_TRUE(ReadJsonStringList(folder_.Join("update/font_update.txt"), &fonts));
  EXPECT_EQ(cef, std::vector<std::string>{"cef/lib.so"});
  EXPECT_EQ(fonts, std::vector<std::string>{"Font.ttf"});
  EXPECT_TRUE(host_.state.launcherExeUpdatePending && host_.state.browserUpdatePending &&
              host_.state.fontUpdatePending);
  EXPECT_EQ(host_.state.resourcesChanged, 1);
  EXPECT_EQ(host_.state.launcherVersion, "1.0.1");
  // The skin changed, so one UI reload is requested, and the chain reaches EnterGame only once
  // that reload's callback has run.
  host_.machine.Update();
  ASSERT_EQ(host_.reloads.size(), 1u);
  host_.reloads[0]();
  EXPECT_EQ(host_.currentType(), kTypeEnterGame);
}

// After the launcher apply the installed map already names the new
// executable while it waits in the update folder for the replace run; the
// later checks must see it as installed instead of fetching a patch from the
// new version to itself and asking about the restart again.
TEST_F(ChainTest, LauncherChecksTakeTheStagedExecutableAsInstalled) {
  struct Case {
    const char* name;
    const char* running;  // content of the running "launcher.exe"
    bool pendingBefore;   // the apply ran earlier in this run
    bool askBefore;
    bool pendingAfter;
    size_t questions;
  };
  const std::string map = std::string(R"({"list": {"launcher.exe": )") + Entry("NEW") + R"(}, "version": "1.0.1"})";
  Json::Value others(Json::objectValue);
  others["DlcAddr"] = "https://l1/";
  others["PatchOption"] = 2;
  Json::Value answer(Json::objectValue);
  answer["Others"] = JsonToText(others);
  // All three starts use the same map. The apply ran earlier in this run, so nothing is asked; an
  // earlier run ended with the copy still waiting, so the question comes once; or the replace
  // already ran and launcher.exe is the new build, so nothing is pending.
  for (const Case& c : {Case{"answered later in this run", "OLD", true, false, true, 0},
                        Case{"run ended without the replace", "OLD", false, true, true, 1},
                        Case{"replace run already done", "NEW", false, true, false, 0}}) {
    TempFolder folder;
    FakeHost host(folder.path());
    folder.WriteFile("launcher_version_map.txt", map);
    folder.WriteFile("launcher.exe", c.running);
    folder.WriteFile("update/launcher.exe", "NEW");
    host.state.launcherVersion = "1.0.1";  // read at start-up
    host.state.launcherExeUpdatePending = c.pendingBefore;
    host.state.askLauncherRestart = c.askBefore;
    host.fake().answers["get/urls"] = {0, JsonToText(answer), ""};
    host.fake().answers["launcher_version_map.txt"] = {0, map, ""};
    host.machine.SetState(std::make_unique<PrepareState>(host, kLauncherMode));
    host.RunTicks();
    EXPECT_EQ(host.currentType(), kTypeEnterGame) << c.name;
    // The requests are exactly the gate and the launcher map, with no file transfer, so in every
    // case the waiting copy counts as installed.
    EXPECT_EQ(host.fake().requests, (std::vector<std::string>{"get/urls?key=WIN10_&udid=DEVICE1",
                                                             "launcher_version_map.txt"}))
        << c.name;
    EXPECT_TRUE(host.fake().files.empty()) << c.name;
    EXPECT_EQ(host.state.launcherExeUpdatePending, c.pendingAfter) << c.name;
    EXPECT_EQ(host.dialogs.size(), c.questions) << c.name;
  }
}

// A partly downloaded copy in the update folder is not a staged update.
TEST_F(ChainTest, LauncherCheckHashesTheRunningExecutableBesideAnIncompleteCopy) {
  Write("launcher_version_map.txt", std::string(R"({"list": {"launcher.exe": )") + Entry("NEW") +
                                        R"(}, "version": "1.0.1"})");
  Write("launcher.exe", "OLD");
  Write("update/launcher.exe", "NEW");
  // The .cfg beside the copy marks it as partly downloaded, so the check hashes the running
  // launcher.exe instead and sets nothing pending.
  Write("update/launcher.exe.cfg", "{}");
  Start(std::make_unique<PrepareState>(host_, kLauncherMode));
  EXPECT_EQ(host_.state.Map(kLocalLauncherKey).at("launcher.exe").md5, Md5Hex("OLD"));
  EXPECT_FALSE(host_.state.launcherExeUpdatePending);
}

// A newer launcher published while an earlier update still waits for the
// replace run: the installed map names the waiting copy, so the patch builds
// on it, and a patch that does not fit leaves it waiting.
TEST_F(ChainTest, LauncherPatchBuildsOnTheExecutableWaitingForTheReplaceRun) {
  // Builds that share most of their bytes, so the patches really copy from
  // their base rather than carry the whole new file.
  std::string base(8192, '\0');
  // A fixed-seed generator fills 8 KiB, and each build overwrites 16 bytes at one offset with a
  // mark: waiting at 100, next adds 4000 on top of waiting, and other has its mark at 6000.
  uint32_t seed = 12345;
  for (char& byte : base) byte = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  auto build = [&base](size_t at, char mark) { return std::string(base).replace(at, 16, 16, mark); };
  const std::string waiting = build(100, 'W');
  const std::string next = std::string(waiting).replace(4000, 16, 16, 'N');
  const std::string other = build(6000, 'O');
  struct Case {
    const char* name;
    std::string patchedFrom;
    std::string waitingAfter;
    const char* error;
  };
  // A patch made from the waiting copy turns it into next. One made from another build does not
  // match the waiting copy, which stays as it was while the apply fails.
  for (const Case& c : {Case{"patch from the waiting copy", waiting, next, ""},
                        Case{"patch from another build", other, waiting, "Apply Failed"}}) {
    TempFolder folder;
    FakeHost host(folder.path());
    std::string patch, error;
    ASSERT_TRUE(publish::CreatePatchBytes(c.patchedFrom, next, &patch, &error)) << error;
    folder.WriteFile("launcher.exe", "launcher build 1.0.0, running");
    folder.WriteFile("update/launcher.exe", waiting);
    folder.WriteFile("update/launcher.exe.patch", patch);
    folder.WriteFile("tmp_launcher_version_map.txt", R"({"list": {}, "version": "1.0.2"})");
    host.state.patchOption = 2;
    host.state.launcherExeUpdatePending = true;
    host.state.Map(kUpdateLauncherKey) = {{"launcher.exe", {Md5Hex(next), static_cast<int32_t>(next.size())}}};
    host.state.Map(kLauncherPatchKey) = {{"launcher.exe", {Md5Hex(patch), static_cast<int32_t>(patch.size())}}};
    host.machine.SetState(std::make_unique<ApplyUpdateState>(host, kLauncherMode));
    EXPECT_EQ(Md5Hex(folder.ReadFile("update/launcher.exe")), Md5Hex(c.waitingAfter)) << c.name;
    EXPECT_EQ(folder.ReadFile("launcher.exe"), "launcher build 1.0.0, running") << c.name;
    // No file named launcher.exe.waiting is left behind in either case, and an empty error text is
    // expected on success.
    EXPECT_FALSE(FileExists(folder.Join("update/launcher.exe.waiting"))) << c.name;
    EXPECT_TRUE(host.state.launcherExeUpdatePending) << c.name;
    EXPECT_EQ(host.machine.current()->errorText(), c.error) << c.name;
  }
}

// A second launcher update in the same run: what the first one left waiting
// for the replace run (the executable, browser and font files that this
// update's map no longer lists) stays handed over beside what it brings.
TEST_F(ChainTest, ALauncherUpdateKeepsWhatAnEarlierOneLeftWaiting) {
  host_.state.patchOption = 0;
  host_.state.launcherExeUpdatePending = true;
  host_.state.askLauncherRestart = false;
  // This update's map lists only the readme and a new browser file. The earlier update left the
  // executable, lib.so and a font waiting, and its browser list also names gone.so, which has no
  // file.
  host_.state.Map(kUpdateLauncherKey) = {{"notes/readme.txt", {"n", 1}}, {"cef/new.so", {"c", 1}}};
  Write("update/launcher.exe", "waiting");
  Write("update/cef/lib.so", "waiting browser");
  Write("update/Font.ttf", "waiting font");
  WriteJsonStringList(folder_.Join("update/cef_update.txt"), {"cef/lib.so", "cef/gone.so"});
  WriteJsonStringList(folder_.Join("update/font_update.txt"), {"Font.ttf"});
  Write("update/cef/new.so", "new browser");
  Write("update/notes/readme.txt", "notes");
  Write("tmp_launcher_version_map.txt", R"({"list": {}, "version": "1.0.2"})");
  Start(std::make_unique<ApplyUpdateState>(host_, kLauncherMode));
  EXPECT_EQ(Read("notes/readme.txt"), "notes");
  EXPECT_EQ(Read("update/launcher.exe"), "waiting");
  EXPECT_TRUE(host_.state.launcherExeUpdatePending);
  EXPECT_FALSE(host_.state.askLauncherRestart);
  std::vector<std::string> cef, fonts;
  ASSERT_TRUE(ReadJsonStringList(folder_.Join("update/cef_update.txt"), &cef));
  ASSERT_TRUE(ReadJsonStringList(folder_.Join("update/font_update.txt"), &fonts));
  // The merged browser list keeps lib.so, adds new.so and drops gone.so, which has no file in
  // update/.
  EXPECT_EQ(cef, (std::vector<std::string>{"cef/lib.so", "cef/new.so"}));
  EXPECT_EQ(fonts, std::vector<std::string>{"Font.ttf"});
  EXPECT_TRUE(host_.state.browserUpdatePending && host_.state.fontUpdatePending);
}

TEST_F(ChainTest, EnterGameStartsTheGameWithTheMapDigestAndHandOverFiles) {
  // Hand-over files in save/ are moved into the game's save folder, so gid.txt is gone from the
  // root, and the game is started with the MD5 of the installed map text.
  const std::string map = WriteInstalledGame();
  Write("save/gid.txt", "install-1");
  Write("save/TransToGame", "{\"a\": 1}");
  host_.state.startGameAfterCheck = true;
  Start(std::make_unique<EnterGameState>(host_));
  EXPECT_EQ(host_.gameStarts, std::vector<std::string>{Md5Hex(map)});
  EXPECT_EQ(host_.gameExecutables, std::vector<std::string>{"game"}) << "the proven file is started";
  EXPECT_EQ(Read("game/save/gid.txt"), "install-1");
  EXPECT_EQ(Read("game/save/TransToGame"), "{\"a\": 1}");
  EXPECT_FALSE(Exists("save/gid.txt"));
  EXPECT_TRUE(host_.Sent(kMsgHideMainWindow, 0, 0));
  EXPECT_FALSE(host_.first);
}

TEST_F(ChainTest, EnterGameWithoutAMapShowsTheCheckNotice) {
  // Without an installed map there is nothing to start, so the check-failed notice is shown
  // instead.
  host_.state.startGameAfterCheck = true;
  Start(std::make_unique<EnterGameState>(host_));
  EXPECT_TRUE(host_.gameStarts.empty());
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(host_.dialogs[0].content, "STRING_ERROR_CHECK_GAME_FAILED");
}

TEST_F(ChainTest, RestartQuestionComesOnceAndBlocksTheGameStart) {
  WriteInstalledGame();
  // A pending launcher replace asks first, and a No answer neither restarts nor starts the game.
  // After passing through CheckVersion, EnterGame does not ask again and starts the game.
  host_.state.launcherExeUpdatePending = true;
  host_.state.startGameAfterCheck = true;
  Start(std::make_unique<EnterGameState>(host_));
  ASSERT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(host_.dialogs[0].noButton, "STRING_CANCEL");
  EXPECT_TRUE(host_.gameStarts.empty());
  host_.dialogs[0].callback(kAnswerNo);
  EXPECT_EQ(host_.restarts, 0);
  host_.machine.SetState(std::make_unique<CheckVersionState>(host_, kGameMode));
  host_.machine.SetState(std::make_unique<EnterGameState>(host_));
  EXPECT_EQ(host_.dialogs.size(), 1u);
  EXPECT_EQ(host_.gameStarts.size(), 1u);
}

TEST_F(ChainTest, GameEntryPeriodsFollowTheGateSettings) {
  struct Case {
    int32_t update;
    int32_t recheck;
    int32_t poll;
  };
  // Intervals 0 and 100 both yield the first pair of periods, while 5 yields a recheck period of
  // 300000, five times 60000, and a poll period 60000 longer.
  for (const Case& c : {Case{0, 43200000, 1860000}, Case{100, 43200000, 1860000}, Case{5, 300000, 360000}}) {
    host_.state.gate.updateInterval = c.update;
    EnterGameState state(host_);
    state.Enter(nullptr);
    EXPECT_EQ(state.recheckPeriod(), c.recheck) << c.update;
    EXPECT_EQ(state.pollPeriod(), c.poll) << c.update;
  }
}

TEST_F(ChainTest, PollFindsANewGameVersionAndNoNextRelease) {
  // The first poll comes at the first update whatever the tick count: long up,
  // just booted (below the poll period), about to wrap.
  for (const uint32_t start : {uint32_t{5000000}, uint32_t{1000}, kTickModulus - 10}) {
    TempFolder root;
    FakeHost host(root.path());
    host.now = start;
    host.state.localGameVersion = "1_0_0";
    host.fake().answers["get/urls"] = {0, GameGate(), ""};
    host.fake().answers["version_map.txt"] = {0, R"({"version": {"md5": "1_0_1"}})", ""};
    host.machine.SetState(std::make_unique<EnterGameState>(host));
    host.machine.Update();
    EXPECT_EQ(host.fake().requests,
              (std::vector<std::string>{"get/urls?key=WIN10_1_0_0&udid=DEVICE1", "version_map.txt"}))
        << start;
    EXPECT_EQ(host.state.targetGameVersion, "1_0_1") << start;
    EXPECT_TRUE(host.Sent(kMsgGameUpdateAvailable, 0, 0)) << start;
    EXPECT_TRUE(host.Sent(kMsgPreDownloadPage, 0, 0)) << start;
    // The next poll waits for its period.
    host.now = static_cast<uint32_t>((int64_t{start} + 1000) % kTickModulus);
    host.machine.Update();
    EXPECT_EQ(host.fake().requests.size(), 2u) << start;
    // A positive delay until the next update means the next poll is still pending.
    EXPECT_GT(host.machine.NextUpdateDue(host.now), 0) << start;
  }
}

TEST_F(ChainTest, NoPollWithoutAnInstalledGame) {
  // With no installed game no request is sent; exactly one call is posted to the queue instead.
  Start(std::make_unique<EnterGameState>(host_));
  host_.machine.Update();
  EXPECT_TRUE(net().requests.empty());
  EXPECT_EQ(net().queuedPostCalls, 1);
}

}  // namespace
}  // namespace zrn::states::test
