// The pre-download state and the game-entry poll's view of the pre-download
// on a recording host whose content servers answer by mirror: what is asked
// for, stored, shown to the player and told to the game.
#include <gtest/gtest.h>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "states/enter_game_state.h"
#include "states/pre_download_rules.h"
#include "states/pre_download_state.h"
#include "tests/unit/states/fake_host.h"
#include "transfer/transfer_names.h"

namespace zrn::states::test {
namespace {

// The gate answers get/urls. The current servers come from the gate answer's DlcAddr, and the next
// release's servers from PreDlcAddr inside its Others text.
constexpr char kGate[] = "https://gate/";
constexpr char kCurrent[] = "https://current/";
constexpr char kNext[] = "https://next/";

// Answers requests by the first mirror and the path, like separate servers.
class ServerTransfers : public FakeTransfers {
 public:
  explicit ServerTransfers(StateMachine& machine) : FakeTransfers(machine) {}

  void DownloadMemory(const std::string& path, int32_t tag, AnswerDocument& document,
                      const DocumentRole& /*expected*/) override {
    // With no mirrors set, the path alone is matched against the served keys.
    const std::string base = mirrors.empty() ? "" : mirrors.front();
    requests.push_back(base + path);
    for (const auto& [prefix, answer] : served) {
      // rfind from position 0 succeeds only when the text starts with `prefix`.
      if ((base + path).rfind(prefix, 0) == 0) {
        Deliver(tag, answer, base + path, document);
        return;
      }
    }
    Deliver(tag, {-3, "", "0,404"}, base + path, document);
  }

  std::map<std::string, Answer> served;  // by mirror + path prefix
};

class PreDownloadHost : public FakeHost {
 public:
  explicit PreDownloadHost(const std::string& root) : FakeHost(root), server(machine) {
    server.gateAddresses = {kGate};
  }
  // Every state that asks the host for transfers reaches this mirror-aware server.
  TransferPort& transfers() override { return server; }
  // A stop asked for now runs at once. A posted stop is only counted, so a test can see that one
  // was asked for from inside a dialog callback without running it there.
  void StopPreDownload(bool now) override {
    if (now) {
      machine.StopPreDownload();
    } else {
      ++postedStops;
    }
  }

  ServerTransfers server;
  int postedStops = 0;
};

// Each name gets the MD5 and size of its bytes (for example "new a" gives size 5). A "version"
// entry carries the version string in its md5 field and size 0.
std::string MapText(const std::string& version, const std::map<std::string, std::string>& files) {
  Json::Value map(Json::objectValue);
  for (const auto& [name, bytes] : files) {
    map[name]["md5"] = Md5Hex(bytes);
    map[name]["size"] = static_cast<int>(bytes.size());
  }
  map["version"]["md5"] = version;
  map["version"]["size"] = 0;
  return JsonToText(map);
}

// DlcAddr is an array holding kCurrent. Others is itself serialized JSON text, and it names
// PreDlcAddr only when `withNext` is set.
std::string GateAnswer(bool withNext) {
  Json::Value answer(Json::objectValue);
  answer["DlcAddr"].append(kCurrent);
  Json::Value others(Json::objectValue);
  if (withNext) others["PreDlcAddr"] = kNext;
  answer["Others"] = JsonToText(others);
  return JsonToText(answer);
}

// Against kInstalled, b.bin is unchanged, a.bin and c.bin change, and the new d.bin has the same
// content as the new a.bin. So three entries of 5 bytes each are needed, but only two distinct
// contents totalling 10 bytes.
const std::map<std::string, std::string> kInstalled = {{"a.bin", "old a"}, {"b.bin", "same b"}, {"c.bin", "old c"}};
const std::map<std::string, std::string> kNextFiles = {
    {"a.bin", "new a"}, {"b.bin", "same b"}, {"c.bin", "new c"}, {"d.bin", "new a"}};

// A launcher folder with game 1_0_0 installed, a gate that names the next
// release's servers, and those servers offering 1_0_1.
struct World {
  World() {
    folder.WriteFile("game/version_map.txt", MapText("1_0_0", kInstalled));
    // Installed and server-current versions agree, so the version checks pass for a next release
    // of 1_0_1.
    host.state.localGameVersion = host.state.targetGameVersion = "1_0_0";
    host.state.patchOption = 0;
    // The key is a prefix of the full request, which carries query parameters.
    host.server.served[std::string(kGate) + "get/urls"] = {0, GateAnswer(true), ""};
    ServeNext("1_0_1", kNextFiles);
  }
  void ServeNext(const std::string& version, const std::map<std::string, std::string>& files) {
    nextMap = MapText(version, files);
    host.server.served[std::string(kNext) + "version_map.txt"] = {0, nextMap, ""};
  }
  void Start() { host.machine.StartPreDownload(std::make_unique<PreDownloadState>(host)); }
  // Stops early once the pre-download state has removed itself.
  void Ticks(int count) {
    for (int i = 0; i < count && host.machine.preDownload() != nullptr; ++i) host.machine.Update();
  }

  TempFolder folder;
  // Declared after folder, so the folder exists when the host is built from its path.
  PreDownloadHost host{folder.path()};
  std::string nextMap;
};

class PreDownloadTest : public ::testing::Test {
 protected:
  StateData& data() { return w_.host.state; }
  ServerTransfers& net() { return w_.host.server; }
  void ServeNext(const std::string& version, const std::map<std::string, std::string>& files) {
    w_.ServeNext(version, files);
  }
  void Start() { w_.Start(); }
  // Returns null when no pre-download runs or when the running one is some other type.
  [[nodiscard]] PreDownloadState* state() { return dynamic_cast<PreDownloadState*>(host_.machine.preDownload()); }
  void Ticks(int count) { w_.Ticks(count); }
  // Ticks until the files are queued (gate, map, optional patch list, start).
  void RunToDownloads() {
    // At most six updates are run, stopping as soon as files are queued or the state is gone.
    for (int i = 0; i < 6 && state() != nullptr && net().files.empty(); ++i) host_.machine.Update();
  }
  // Completes every queued file with `code`, as the engine would.
  void FinishFiles(int32_t code = 0) {
    for (const FileRequest& file : net().files) host_.machine.DeliverFileDone(kTypePreDownload, code, file.path, "");
  }
  bool Exists(const std::string& relative) { return FileExists(folder_.Join(relative)); }

  World w_;
  // These references bind into w_, which is declared first and so is already built.
  TempFolder& folder_ = w_.folder;
  PreDownloadHost& host_ = w_.host;
  const std::string& nextMap_ = w_.nextMap;
};

TEST_F(PreDownloadTest, WantedDownloadStoresEachContentOnceUnderItsMd5AndCompletes) {
  data().preDownloadWanted = true;
  Start();
  EXPECT_TRUE(host_.Sent(kMsgPreDownloadPage, 2, 0));
  RunToDownloads();
  ASSERT_NE(state(), nullptr);
  EXPECT_EQ(state()->phase(), PreDownloadState::kDownloading);
  // No patch list is asked for, because patchOption is 0.
  EXPECT_EQ(net().requests, (std::vector<std::string>{"https://gate/get/urls?key=WIN10_1_0_0&udid=DEVICE1",
                                                      "https://next/version_map.txt"}));
  // The pre-download mode is cancelled once before anything is queued.
  EXPECT_EQ(net().cancels, std::vector<int32_t>{transfer::kModePreDownload});
  // The server's map is kept verbatim under a temporary name until every file is done.
  EXPECT_EQ(folder_.ReadFile("update/predownload/1_0_1/tmp_predownload_version_map.txt"), nextMap_);
  // "a.bin" and "d.bin" share their content: one stored file.
  const std::string folder = folder_.Join("update/predownload/1_0_1/");
  // b.bin is already installed, and d.bin takes the same content as a.bin, so only two contents
  // are fetched, each named by its MD5.
  ASSERT_EQ(net().files.size(), 2u);
  EXPECT_EQ(net().files[0].path, "a.bin");
  EXPECT_EQ(net().files[0].file, folder + Md5Hex("new a"));
  EXPECT_EQ(net().files[1].path, "c.bin");
  EXPECT_EQ(net().files[1].file, folder + Md5Hex("new c"));
  for (const FileRequest& file : net().files) {
    EXPECT_EQ(file.tag, kTypePreDownload);
    EXPECT_EQ(file.mirrors, std::vector<std::string>{kNext});
  }
  // 10 = 5 bytes of "new a" + 5 bytes of "new c"; d.bin adds nothing because it shares a.bin's
  // content.
  EXPECT_EQ(net().total, 10);
  EXPECT_TRUE(host_.Sent(kMsgDownloadProgress, 10, 0));
  EXPECT_TRUE(host_.Sent(kMsgPreDownloadPage, 2, 1));
  EXPECT_EQ(host_.game, (std::vector<Message>{{kMsgPreDownloadStatus, 0, 3}}));
  EXPECT_TRUE(state()->IsDownloading());
  // While downloading, the state asks to be updated at once.
  EXPECT_EQ(host_.machine.NextUpdateDue(0), State::kDueNow);

  // Speed samples reach the engine whatever is current.
  EXPECT_FALSE(host_.machine.DeliverSpeedSample(kTypePreDownload, 2048.0));
  EXPECT_EQ(net().samples, std::vector<double>{2048.0});

  // A poll of the resting state may leave other mirrors behind: the queued
  // files keep the list they were queued with, and the state leaves it alone.
  net().addresses = {kCurrent};
  net().mirrors = {kGate};
  host_.machine.DeliverFileDone(kTypePreDownload, 0, "a.bin", "");
  Ticks(1);
  EXPECT_EQ(state()->pending(), 1);
  EXPECT_EQ(net().mirrors, std::vector<std::string>{kGate});
  host_.machine.DeliverFileDone(kTypePreDownload, 0, "c.bin", "");
  // Completion renames the temporary map to its final name and reports "done".
  Ticks(1);  // completion check
  EXPECT_TRUE(Exists("update/predownload/1_0_1/predownload_version_map.txt"));
  EXPECT_FALSE(Exists("update/predownload/1_0_1/tmp_predownload_version_map.txt"));
  EXPECT_EQ(net().reports, std::vector<std::string>{"done"});
  Ticks(1);  // finishing removes the state
  EXPECT_EQ(host_.machine.preDownload(), nullptr);
  EXPECT_TRUE(host_.Sent(kMsgPreDownloadPage, 3, 0));
  EXPECT_EQ(host_.game.back(), (Message{kMsgPreDownloadStatus, 0, 4}));
  // The finished version is listed among the pre-download folders, and the wish is cleared.
  EXPECT_EQ(data().preDownloadFolders, std::vector<std::string>{"1_0_1"});
  EXPECT_FALSE(data().preDownloadWanted);
  EXPECT_TRUE(host_.dialogs.empty());
  // Leaving after completion cancels nothing more.
  EXPECT_EQ(net().cancels.size(), 1u);
}

// a.bin is listed as a 7-byte patch from 1_0_0, so it comes as a patch stored under the patch's
// MD5. d.bin still needs the whole "new a" content, which a.bin no longer brings.
TEST_F(PreDownloadTest, PatchesAreFetchedForListedNamesAndWholeFilesWithoutAList) {
  data().preDownloadWanted = true;
  data().patchOption = 2;
  const std::string patchList = R"({"a.bin": {"md5": ")" + Md5Hex("patch a") + R"(", "size": 7}})";
  net().served[std::string(kNext) + "patchs/1_0_0/patch_list.txt"] = {0, patchList, ""};
  Start();
  RunToDownloads();
  ASSERT_EQ(net().files.size(), 3u);
  EXPECT_EQ(net().files[0].path, "patchs/1_0_0/a.bin.patch");
  EXPECT_EQ(net().files[0].md5, Md5Hex("patch a"));
  EXPECT_EQ(net().files[0].file, folder_.Join("update/predownload/1_0_1/" + Md5Hex("patch a")));
  EXPECT_EQ(net().files[0].size, 7);
  EXPECT_EQ(net().files[1].path, "c.bin");
  // "d.bin" is no patch: its whole content is fetched under its own MD5.
  EXPECT_EQ(net().files[2].path, "d.bin");
  EXPECT_EQ(net().files[2].md5, Md5Hex("new a"));

  // The same run without a patch list on the server: every file whole.
  World other;
  other.host.state.patchOption = 2;
  other.host.state.preDownloadWanted = true;
  other.Start();
  for (int i = 0; i < 5 && other.host.server.files.empty(); ++i) other.host.machine.Update();
  EXPECT_EQ(other.host.server.requests.back(), "https://next/patchs/1_0_0/patch_list.txt");
  ASSERT_EQ(other.host.server.files.size(), 2u);
  EXPECT_EQ(other.host.server.files[0].path, "a.bin");
  EXPECT_TRUE(other.host.dialogs.empty());
}

// Without the wish, the state only measures and offers: it reads the map, then leaves without
// files or a temporary map.
TEST_F(PreDownloadTest, NotWantedOffersTheDownloadWithoutFetchingOrMarkingAnything) {
  Start();
  Ticks(4);
  EXPECT_EQ(host_.machine.preDownload(), nullptr);
  EXPECT_TRUE(net().files.empty());
  EXPECT_FALSE(Exists("update/predownload/1_0_1/tmp_predownload_version_map.txt"));
  EXPECT_TRUE(host_.Sent(kMsgPreDownloadPage, 1, 0));
  EXPECT_FALSE(host_.Sent(kMsgPreDownloadPage, 3, 0));
  // Every entry counts, even one whose content is stored once: the update needs each in place.
  EXPECT_EQ(data().preDownloadBytes, 15);
  EXPECT_TRUE(data().preDownloadFolders.empty());
  EXPECT_TRUE(host_.game.empty());
}

// The next map lists only installed content, so there is nothing to fetch and the release is
// recorded as complete right away.
TEST_F(PreDownloadTest, NothingMissingFinishesAsComplete) {
  data().preDownloadWanted = true;
  ServeNext("1_0_1", kInstalled);
  Start();
  Ticks(4);
  EXPECT_EQ(host_.machine.preDownload(), nullptr);
  EXPECT_TRUE(net().files.empty());
  EXPECT_TRUE(host_.Sent(kMsgPreDownloadPage, 3, 0));
  EXPECT_EQ(host_.game, (std::vector<Message>{{kMsgPreDownloadStatus, 0, 4}}));
  EXPECT_EQ(data().preDownloadFolders, std::vector<std::string>{"1_0_1"});
}

// A gate answer without PreDlcAddr ends the state with no dialog and no event, and clears the
// wish.
TEST_F(PreDownloadTest, NoNextReleaseStopsSilently) {
  data().preDownloadWanted = true;
  net().served[std::string(kGate) + "get/urls"] = {0, GateAnswer(false), ""};
  Start();
  Ticks(3);
  EXPECT_EQ(host_.machine.preDownload(), nullptr);
  EXPECT_TRUE(host_.dialogs.empty());
  EXPECT_TRUE(host_.Sent(kMsgPreDownloadPage, 0, 0));
  EXPECT_FALSE(data().preDownloadWanted);
  EXPECT_TRUE(host_.events.empty());
}

TEST(PreDownloadFailure, ShowsOneConfirmBoxAndLeavesOnlyWhenItCloses) {
  // Returns a reference into the served table, so a case can overwrite the gate's answer.
  auto gate = [](World& w) -> Answer& { return w.host.server.served[std::string(kGate) + "get/urls"]; };
  struct Case {
    const char* name;
    std::function<void(World&)> arrange;
    std::string text;
    int32_t code;
    std::string detail;
  };
  // Some texts end in a parser or host message, so only the prefix is compared. The version cases
  // vary the next map's version and the server's current one (targetGameVersion) against the
  // installed 1_0_0.
  const std::vector<Case> cases = {
      {"gate unreachable", [&](World& w) { gate(w) = {-2, "", "Couldn't connect"}; },
       "PreDlc Request:1 Failed:Couldn't connect", -2, "https://gate/get/urls?key=WIN10_1_0_0&udid=DEVICE1"},
      {"gate not JSON", [&](World& w) { gate(w) = {0, "<html>", ""}; }, "PreDlc parse gate dlcAddr Failed:", 0,
       "<html>"},
      {"gate without DlcAddr", [&](World& w) { gate(w) = {0, R"({"CDN": ""})", ""}; },
       "PreDlc parse gate dlcAddr Failed:Get DlcAddr failed", 0, R"({"CDN": ""})"},
      {"map missing", [](World& w) { w.host.server.served.erase(std::string(kNext) + "version_map.txt"); },
       "PreDlc Request:2 Failed:0,404", -3, "https://next/version_map.txt"},
      {"map not JSON", [](World& w) { w.host.server.served[std::string(kNext) + "version_map.txt"] = {0, "{]", ""}; },
       "PreDlc parse remote Failed: :* Line 1", 0, "{]"},
      {"map without a version", [](World& w) { w.ServeNext("", kNextFiles); }, "PreDlc check failed:0", 0, ""},
      {"next equals installed", [](World& w) { w.ServeNext("1_0_0", kNextFiles); }, "text of STRING_ERROR_DLC_LAST",
       0, ""},
      {"next older than the server's current",
       [](World& w) {
         w.host.state.targetGameVersion = "1_0_2";
         w.ServeNext("1_0_1", kNextFiles);
       },
       "text of STRING_ERROR_DLC_OUTDATED", 0, ""},
      {"installed lags the server's current",
       [](World& w) {
         w.host.state.targetGameVersion = "1_0_1";
         w.ServeNext("1_0_2", kNextFiles);
       },
       "text of STRING_ERROR_DLC_FIRST", 0, ""},
      {"malformed version", [](World& w) { w.ServeNext("1_0", kNextFiles); }, "PreDlc check failed:-2", 0, ""},
      {"version with a sign", [](World& w) { w.ServeNext("1_-0_1", kNextFiles); }, "PreDlc invalid version:1_-0_1",
       0, "version_map.txt"},
      {"installed map unreadable", [](World& w) { w.folder.WriteFile("game/version_map.txt", "garbage"); },
       "PreDlc load local map failed:", 0, ""},
  };
  // Each case gets a fresh world. After four ticks the failed state is still present, waiting for
  // its notice to close.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    PreDownloadHost& host = w.host;
    host.state.preDownloadWanted = true;
    c.arrange(w);
    w.Start();
    w.Ticks(4);
    ASSERT_NE(host.machine.preDownload(), nullptr);
    const State& failed = *host.machine.preDownload();
    EXPECT_EQ(failed.errorText().substr(0, c.text.size()), c.text);
    EXPECT_EQ(failed.errorCode(), c.code);
    EXPECT_EQ(failed.errorDetail(), c.detail);
    EXPECT_TRUE(host.server.files.empty());
    EXPECT_FALSE(FileExists(w.folder.Join("update/predownload/1_0_1/tmp_predownload_version_map.txt")));
    EXPECT_EQ(host.ui.back(), (Message{kMsgPreDownloadPage, 0, 0}));
    EXPECT_FALSE(host.state.preDownloadWanted);
    // A failed state asks for no more updates.
    EXPECT_EQ(host.machine.NextUpdateDue(0), State::kDueNever);
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].title, "STRING_ERROR_NOTICE");
    EXPECT_EQ(host.dialogs[0].noButton, "");
    EXPECT_EQ(host.dialogs[0].yesButton, "STRING_CONFIRM");
    EXPECT_EQ(host.events.size(), 1u);  // the exception record
    // Closing the box asks for a posted stop instead of stopping inside the callback.
    host.dialogs[0].callback(kAnswerClosed);
    EXPECT_EQ(host.postedStops, 1);
  }
}

TEST_F(PreDownloadTest, AnMd5ThatIsNoFileNameIsRefusedBeforeAnyDownload) {
  data().preDownloadWanted = true;
  std::string map = MapText("1_0_1", kNextFiles);
  const std::string good = Md5Hex("new c");
  // Only c.bin has the MD5 of "new c", so the first match is its md5 field. IsMd5FileName accepts
  // only 32 lowercase hex digits, so this value is refused, naming c.bin.
  map.replace(map.find(good), good.size(), "../../../../escape");
  net().served[std::string(kNext) + "version_map.txt"] = {0, map, ""};
  Start();
  Ticks(5);
  ASSERT_NE(state(), nullptr);
  EXPECT_EQ(state()->errorText(), "PreDlc invalid md5:../../../../escape");
  EXPECT_EQ(state()->errorDetail(), "c.bin");
  EXPECT_TRUE(net().files.empty());
  EXPECT_EQ(host_.dialogs.size(), 1u);
}

TEST_F(PreDownloadTest, AFailedFileCancelsTheOthersAndReportsTheFirstFailureOnly) {
  data().preDownloadWanted = true;
  Start();
  RunToDownloads();
  ASSERT_EQ(net().files.size(), 2u);
  // The first failure is kept. The second, arriving after it, changes neither the text, the code
  // nor the detail.
  host_.machine.DeliverFileDone(kTypePreDownload, -4, "c.bin", "check md5 error");
  host_.machine.DeliverFileDone(kTypePreDownload, -3, "a.bin", "28,0");
  Ticks(1);
  ASSERT_NE(state(), nullptr);
  EXPECT_EQ(state()->errorText(), "check md5 error");
  EXPECT_EQ(state()->errorCode(), -4);
  EXPECT_EQ(state()->errorDetail(), "c.bin");
  // The first cancel came before queueing; the second comes from the failure.
  EXPECT_EQ(net().cancels, (std::vector<int32_t>{1, 1}));
  EXPECT_TRUE(host_.Sent(kMsgPreDownloadPage, 0, 0));
  // The started map stays: the next start resumes.
  EXPECT_TRUE(Exists("update/predownload/1_0_1/tmp_predownload_version_map.txt"));
  // Answering yes also posts a stop. The explicit stop afterwards adds no third cancel.
  host_.dialogs.at(0).callback(kAnswerYes);
  EXPECT_EQ(host_.postedStops, 1);
  host_.machine.StopPreDownload();
  EXPECT_EQ(net().cancels.size(), 2u);
}

TEST_F(PreDownloadTest, StopWhileDownloadingCancelsAndALaterStartResumesFromTheGate) {
  data().preDownloadWanted = true;
  // Three of the 5 bytes of "new a", stored with a .cfg side file, make a partial content.
  folder_.WriteFile("update/predownload/1_0_1/" + Md5Hex("new a"), "new");
  folder_.WriteFile("update/predownload/1_0_1/" + Md5Hex("new a") + ".cfg", "{}");
  Start();
  RunToDownloads();
  ASSERT_EQ(net().files.size(), 2u);
  // Stopping keeps the temporary map and the partial file's .cfg for a later run.
  host_.machine.StopPreDownload();
  EXPECT_EQ(net().cancels, (std::vector<int32_t>{1, 1}));
  EXPECT_TRUE(Exists("update/predownload/1_0_1/tmp_predownload_version_map.txt"));
  EXPECT_TRUE(Exists("update/predownload/1_0_1/" + Md5Hex("new a") + ".cfg"));
  // A late result of a cancelled transfer finds no state.
  host_.machine.DeliverFileDone(kTypePreDownload, 0, "a.bin", "");

  // Clears the records so only the restarted run's traffic is checked.
  net().files.clear();
  net().requests.clear();
  Start();
  // A new start begins again at the gate, not where the stopped run left off.
  EXPECT_EQ(state()->phase(), PreDownloadState::kAskGate);
  RunToDownloads();
  EXPECT_EQ(net().requests.front(), "https://gate/get/urls?key=WIN10_1_0_0&udid=DEVICE1");
  ASSERT_EQ(net().files.size(), 2u);
  // a.bin is queued to the same partial file, so the engine can carry on from it.
  EXPECT_EQ(net().files[0].file, folder_.Join("update/predownload/1_0_1/" + Md5Hex("new a")));
  FinishFiles();
  Ticks(2);
  EXPECT_EQ(host_.machine.preDownload(), nullptr);
  EXPECT_TRUE(Exists("update/predownload/1_0_1/predownload_version_map.txt"));
}

TEST_F(PreDownloadTest, FilesAlreadyCompleteFinishOnTheNextTick) {
  data().preDownloadWanted = true;
  Start();
  RunToDownloads();
  // The engine answers files it finds complete at once.
  FinishFiles();
  EXPECT_EQ(state()->pending(), 0);
  Ticks(1);
  EXPECT_EQ(state()->phase(), PreDownloadState::kFinishing);
  EXPECT_TRUE(Exists("update/predownload/1_0_1/predownload_version_map.txt"));
}

// The game-entry poll's view: offer with the bytes needed, finished, or a
// restart of the pre-download the player asked for.
class PreDownloadPollTest : public PreDownloadTest {
 protected:
  // The current servers serve the installed map, and the game-entry state becomes current so that
  // its polls run.
  PreDownloadPollTest() {
    net().served[std::string(kCurrent) + "version_map.txt"] = {0, MapText("1_0_0", kInstalled), ""};
    host_.machine.SetState(std::make_unique<EnterGameState>(host_));
  }
  // Clears the UI record, resets lastPoll and moves the clock ahead, so the next Update runs a
  // poll.
  void Poll() {
    host_.ui.clear();
    data().lastPoll = 0;
    host_.now += 10000000;
    host_.machine.Update();
  }
};

TEST_F(PreDownloadPollTest, OffersTheNextReleaseWithTheBytesItNeeds) {
  data().patchOption = 2;
  const std::string patchList = R"({"a.bin": {"md5": ")" + Md5Hex("patch a") + R"(", "size": 2}})";
  net().served[std::string(kNext) + "patchs/1_0_0/patch_list.txt"] = {0, patchList, ""};
  Poll();
  EXPECT_EQ(data().preDownloadVersion, "1_0_1");
  // a.bin as its 2-byte patch, c.bin and d.bin whole.
  EXPECT_EQ(data().preDownloadBytes, 2 + 5 + 5);
  EXPECT_EQ(host_.ui.back(), (Message{kMsgPreDownloadPage, 1, 0}));
  EXPECT_EQ(host_.preDownloadStarts, 0);
  // With 0 as the last argument, the same two maps count 15: every entry whole.
  EXPECT_EQ(PreDownloadBytes(data().Map(kUpdatePreDownloadKey), data().Map(kPreDownloadPatchKey), 0), 15);
}

TEST_F(PreDownloadPollTest, FolderStateDecidesBetweenFinishedAndRestart) {
  // The folder answers steer the poll: 0 gives the finished page; 1 with the wish set restarts the
  // pre-download and shows no offer. A next map equal to the installed content gives the finished
  // page again.
  host_.preDownloadFolderAnswer = 0;
  Poll();
  EXPECT_EQ(host_.ui.back(), (Message{kMsgPreDownloadPage, 3, 0}));
  host_.preDownloadFolderAnswer = 1;
  data().preDownloadWanted = true;
  Poll();
  EXPECT_EQ(host_.preDownloadStarts, 1);
  EXPECT_FALSE(host_.Sent(kMsgPreDownloadPage, 1, 0));
  data().preDownloadWanted = false;
  ServeNext("1_0_1", kInstalled);
  Poll();
  EXPECT_EQ(host_.ui.back(), (Message{kMsgPreDownloadPage, 3, 0}));
}

TEST_F(PreDownloadPollTest, NoPreDownloadEvaluationWhileOneRunsOrIsPaused) {
  data().preDownloadPaused = true;
  Poll();
  // While paused, the next release's map is never asked for.
  EXPECT_EQ(net().requests.size(), 2u);  // gate and the server's game map only
  EXPECT_FALSE(host_.Sent(kMsgPreDownloadPage, 1, 0));
}

TEST(PreDownloadRules, FolderAndFileNames) {
  struct Case {
    const char* text;
    bool version;
    bool md5;
  };
  // A version folder name needs exactly three non-empty digit groups joined by underscores, with
  // no sign or other characters. An MD5 name needs exactly 32 lowercase hex digits.
  const Case cases[] = {
      {"1_2_3", true, false},
      {"10_0_200", true, false},
      {"1_2", false, false},
      {"1_2_3_4", false, false},
      {"1__3", false, false},
      {"1_2_", false, false},
      {"-1_2_3", false, false},
      {"+1_2_3", false, false},
      {"1_2_3/..", false, false},
      {"..", false, false},
      {"", false, false},
      {"0123456789abcdef0123456789abcdef", false, true},
      {"0123456789ABCDEF0123456789abcdef", false, false},
      {"0123456789abcdef0123456789abcde", false, false},
      {"0123456789abcdef0123456789abcdeg", false, false},
      {"../23456789abcdef0123456789abcdef", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsVersionFolderName(c.text), c.version) << c.text;
    EXPECT_EQ(IsMd5FileName(c.text), c.md5) << c.text;
  }
}

// The gate answer `text`, read as it arrives and then for the pre-download.
bool ParsePreDownloadGateAnswer(const std::string& text, std::vector<std::string>* download,
                                std::vector<std::string>* next, std::string* errors) {
  GateDocument answer;
  answer.Read(text);
  return ReadPreDownloadGateAnswer(answer, download, next, errors);
}

TEST(PreDownloadRules, GateAnswer) {
  std::vector<std::string> download, next;
  std::string errors;
  // A trailing comma and a comment are accepted, and the Others string is parsed as JSON in turn.
  EXPECT_TRUE(ParsePreDownloadGateAnswer(
      R"({"DlcAddr": ["https://a/", "https://b/"], "Others": "{\"PreDlcAddr\": \"https://n/\",}", /* note */})",
      &download, &next, &errors));
  EXPECT_EQ(download, (std::vector<std::string>{"https://a/", "https://b/"}));
  EXPECT_EQ(next, std::vector<std::string>{"https://n/"});
  // DlcAddr may be a single string. When Others is not JSON, reading still succeeds and the next
  // list comes back empty.
  EXPECT_TRUE(ParsePreDownloadGateAnswer(R"({"DlcAddr": "https://a/", "Others": "not json"})", &download, &next,
                                         &errors));
  EXPECT_TRUE(next.empty());
  // An empty DlcAddr array fails with a fixed message.
  EXPECT_FALSE(ParsePreDownloadGateAnswer(R"({"DlcAddr": []})", &download, &next, &errors));
  EXPECT_EQ(errors, "Get DlcAddr failed");
  EXPECT_FALSE(ParsePreDownloadGateAnswer("{", &download, &next, &errors));
  EXPECT_FALSE(errors.empty());
  // Empty text gets its own message, distinct from the parse error for "{".
  EXPECT_FALSE(ParsePreDownloadGateAnswer("", &download, &next, &errors));
  EXPECT_EQ(errors, "empty answer");
}

}  // namespace
}  // namespace zrn::states::test
