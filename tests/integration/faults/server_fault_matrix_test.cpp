// Server fault matrix: the real launcher context on a real worker thread,
// asked to install a release while a gate or content server misbehaves in
// one way per row. nginx (TLS, HTTP/2) is the good server, and also the
// untrusted one and the redirect loop; the in-process fault server answers
// wrongly on purpose. For each fault the launcher-mode check at start stays
// silent, the game check either recovers (same mirror or the next one) or
// ends in the exception state with its error box, and the game folder never
// holds a file that differs from the release, nor a version map before every
// file is in place.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "app/launcher_context.h"
#include "kit/base/framework_thread.h"
#include "kit/base/thread_manager.h"
#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "states/state.h"
#include "states/state_names.h"
#include "tests/support/fault_server.h"
#include "tests/support/launcher_worker/launcher_worker.h"
#include "tests/support/nginx_server.h"
#include "tests/support/publishing/test_release.h"
#include "tests/support/temp_folder.h"
#include "tools/publish/gate_writer.h"

namespace zrn::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kVersion[] = "1_0_0";
constexpr char kTarget[] = "ZERATHYN_Data/level0";  // the file the faults hit
constexpr char kTargetPath[] = "game/1_0_0/ZERATHYN_Data/level0";
constexpr char kGatePath[] = "gate/get/urls";
constexpr char kMapPath[] = "game/1_0_0/version_map.txt";

std::map<std::string, std::string> Release() {
  return {{"ZERATHYN.exe", SeededBytes(20000, 1)}, {kTarget, SeededBytes(300000, 2)}, {"notes.txt", "notes"}};
}

// Stands in for the UI thread: receives the main window's messages and
// records the dialogs the launcher asks for.
class UiStandIn : public kit::FrameworkThread, public DialogPresenter {
 public:
  UiStandIn() : kit::FrameworkThread("ui stand-in") {}
  ~UiStandIn() override { Stop(); }

  void ShowMessageBox(states::DialogRequest request) override {
    std::lock_guard<std::mutex> guard(mutex_);
    dialogs_.push_back(request.content);
  }
  void ShowOptionsBox(const std::string&, const std::string&, const std::vector<std::string>&, const std::string&,
                      std::function<void(int32_t)>) override {}
  [[nodiscard]] std::vector<std::string> dialogs() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return dialogs_;
  }

 protected:
  void Init() override { kit::ThreadManager::RegisterThread(kit::kThreadUi, loop()); }
  void Cleanup() override { kit::ThreadManager::UnregisterThread(kit::kThreadUi); }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> dialogs_;
};

// The servers every row may use.
struct Servers {
  NginxServer& good;
  NginxServer& untrusted;  // its authority is not trusted by the launcher
  FaultServer& faulty;
  std::string folder;      // the launcher folder of the row
};

// One row: how the servers misbehave, and where the launcher is sent.
struct Row {
  const char* fault;
  std::function<void(Servers&)> arrange;
  std::function<std::vector<std::string>(Servers&)> contentBases;
  std::function<std::string(Servers&)> gateBase;
  bool installs;              // the game check recovers and installs the release
  const char* errorText;      // otherwise: the start of the exception state's error text
  std::function<void(Servers&)> verify;  // extra checks of the row (may be empty)
  bool allowPlainHttp = true;            // some rows serve from the plain http fault server
  const char* notice = states::kStrErrorUpdate;  // the error box's text when the check fails
};

std::string FaultBase(Servers& s) { return s.faulty.BaseUrl(); }
std::string GoodBase(Servers& s) { return s.good.BaseUrl(); }
std::vector<std::string> FaultThenGood(Servers& s) { return {FaultBase(s), GoodBase(s)}; }
std::vector<std::string> FaultOnly(Servers& s) { return {FaultBase(s)}; }
std::string GoodGate(Servers& s) { return GoodBase(s) + "gate/"; }

Fault Always(Fault fault) {
  fault.times = -1;
  return fault;
}

size_t RequestsOf(FaultServer& server, const std::string& path) { return server.RequestsFor(path).size(); }

std::string Corrupted(std::string bytes) {
  for (size_t i = 0; i < bytes.size(); i += 1000) bytes[i] = static_cast<char>(bytes[i] ^ 0x20);
  return bytes;
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"connection reset mid-body, once",
       [](Servers& s) { s.faulty.AddFault(kTargetPath, {.kind = Fault::Kind::kCutAfter, .bytes = 100000, .times = 1}); },
       FaultOnly, GoodGate, true, "",
       [](Servers& s) { EXPECT_GE(RequestsOf(s.faulty, kTargetPath), 2u); }},
      {"500 on every request of the first mirror",
       [](Servers& s) { s.faulty.AddFault(kTargetPath, Always({.kind = Fault::Kind::kStatus, .status = 500})); },
       FaultThenGood, GoodGate, true, "",
       [](Servers& s) { EXPECT_EQ(RequestsOf(s.faulty, kTargetPath), 3u); }},
      {"404 on the only mirror",
       [](Servers& s) { s.faulty.AddFault(kTargetPath, Always({.kind = Fault::Kind::kStatus, .status = 404})); },
       FaultOnly, GoodGate, false, "0,404", {}},
      {"200 ignoring Range on a resumed download",
       [](Servers& s) {
         s.faulty.AddFault(kTargetPath, Always({.kind = Fault::Kind::kIgnoreRange}));
         // Half of the file is on disk with its resume file, as an interrupted run leaves it.
         const std::string bytes = Release()[kTarget];
         const std::string partial = s.folder + "/update/" + kTarget;
         fs::create_directories(fs::path(partial).parent_path());
         ASSERT_TRUE(WriteWholeFile(partial, bytes.substr(0, 150000)));
         Json::Value resume(Json::objectValue);
         resume["md5"] = Md5Hex(bytes);
         Json::Value segment(Json::objectValue);
         segment["index"] = 0;
         segment["begin"] = 150000;
         segment["end"] = static_cast<Json::Int64>(bytes.size() - 1);
         resume["infoList"].append(segment);
         ASSERT_TRUE(WriteWholeFile(partial + ".cfg", JsonToText(resume)));
       },
       FaultOnly, GoodGate, true, "",
       [](Servers& s) {
         auto asked = s.faulty.RequestsFor(kTargetPath);
         ASSERT_FALSE(asked.empty());
         EXPECT_EQ(asked.front().range, "bytes=150000-299999");
       }},
      {"206 with more bytes than the range",
       [](Servers& s) {
         s.faulty.AddFault(kTargetPath, Always({.kind = Fault::Kind::kStatus, .status = 206,
                                                .body = Release()[kTarget] + std::string(5000, 'Z')}));
       },
       FaultOnly, GoodGate, true, "", {}},
      {"body cut short, twice",
       [](Servers& s) { s.faulty.AddFault(kTargetPath, {.kind = Fault::Kind::kShortRange, .bytes = 50000, .times = 2}); },
       FaultOnly, GoodGate, true, "",
       [](Servers& s) {
         auto asked = s.faulty.RequestsFor(kTargetPath);
         ASSERT_EQ(asked.size(), 3u);
         EXPECT_EQ(asked[1].range, "bytes=50000-299999");
         EXPECT_EQ(asked[2].range, "bytes=100000-299999");
       }},
      {"wrong bytes on the first mirror",
       [](Servers& s) {
         s.faulty.AddFault(kTargetPath, Always({.kind = Fault::Kind::kStatus, .status = 200,
                                                .body = Corrupted(Release()[kTarget])}));
       },
       FaultThenGood, GoodGate, true, "", {}},
      {"wrong bytes on the only mirror",
       [](Servers& s) {
         s.faulty.AddFault(kTargetPath, Always({.kind = Fault::Kind::kStatus, .status = 200,
                                                .body = Corrupted(Release()[kTarget])}));
       },
       FaultOnly, GoodGate, false, "check md5 error", {}},
      {"slow drip",
       [](Servers& s) {
         s.faulty.AddFault(kTargetPath, {.kind = Fault::Kind::kSlow, .bytes = 8192, .delay = 3ms, .times = 1});
       },
       FaultOnly, GoodGate, true, "", {}},
      {"redirect loop on the first mirror",
       {}, [](Servers& s) { return std::vector<std::string>{GoodBase(s) + "loop/", GoodBase(s)}; }, GoodGate, true, "",
       [](Servers& s) {
         const std::string log = s.good.AccessLog();
         EXPECT_NE(log.find("\"/loop/game/1_0_0/ZERATHYN_Data/level0\""), std::string::npos);
       }},
      {"redirect loop on the only mirror",
       {}, [](Servers& s) { return std::vector<std::string>{GoodBase(s) + "loop/"}; }, GoodGate, false,
       "Request Failed:", {}},
      {"untrusted certificate on the first mirror",
       {}, [](Servers& s) { return std::vector<std::string>{s.untrusted.BaseUrl(), GoodBase(s)}; }, GoodGate, true,
       "", {}},
      {"untrusted certificate on the gate",
       {}, FaultThenGood, [](Servers& s) { return s.untrusted.BaseUrl() + "gate/"; }, false, "Request Failed:", {}},
      {"version map that is an HTML page on the first mirror",
       [](Servers& s) {
         s.faulty.AddFault(kMapPath, Always({.kind = Fault::Kind::kStatus, .status = 200,
                                             .body = "<html><body>Maintenance</body></html>"}));
       },
       FaultThenGood, GoodGate, true, "",
       [](Servers& s) { EXPECT_GE(RequestsOf(s.faulty, kMapPath), 3u); }},
      {"gate answer that is an HTML page",
       [](Servers& s) {
         s.faulty.AddFault(kGatePath, Always({.kind = Fault::Kind::kStatus, .status = 200,
                                              .body = "<html><body>Maintenance</body></html>"}));
       },
       FaultThenGood, [](Servers& s) { return FaultBase(s) + "gate/"; }, false, "Request Failed:200", {}},
      {"content servers on plain http, which the settings do not allow", {}, FaultOnly, GoodGate, false,
       "Request Failed:DownloadMemory URL is empty",
       [](Servers& s) { EXPECT_EQ(RequestsOf(s.faulty, "game/1_0_0/version_map.txt"), 0u); }, false,
       states::kStrErrorPlainHttp},
  };
  return rows;
}

class ServerFaultMatrix : public ::testing::Test {
 protected:
  void SetUp() override {
    NginxOptions options;
    options.documentRoot = served_.path();
    options.extraLocations = "location /loop/ { return 302 $request_uri; }";
    good_ = std::make_unique<NginxServer>(options);
    untrusted_ = std::make_unique<NginxServer>(NginxOptions{.documentRoot = served_.path()});
    Publish(kVersion, Release(), {});
    ASSERT_TRUE(ReadWholeFile(served_.Join("game/1_0_0/version_map.txt"), &publishedMap_));
  }

  // The published root, as the fault server serves it when it behaves.
  void LoadFaultServer(FaultServer& server) {
    for (const auto& entry : fs::recursive_directory_iterator(served_.path())) {
      if (!entry.is_regular_file()) continue;
      std::string bytes;
      ASSERT_TRUE(ReadWholeFile(entry.path().string(), &bytes));
      server.SetFile(fs::relative(entry.path(), served_.path()).string(), bytes);
    }
  }

  void WriteGate(const std::vector<std::string>& bases) {
    publish::GateRequest gate;
    gate.root = served_.path();
    gate.bases = bases;
    gate.game_version = kVersion;
    std::string path, error;
    ASSERT_TRUE(publish::GateWriter::Write(gate, &path, &error)) << error;
  }

  void RunRow(const Row& row, int index);

  void Publish(const std::string& version, const std::map<std::string, std::string>& files,
               std::vector<std::string> patchFrom) {
    PublishRelease(served_.path(), version, files, std::move(patchFrom));
  }

  TempHome home_;
  TempFolder served_;
  std::unique_ptr<NginxServer> good_;
  std::unique_ptr<NginxServer> untrusted_;
  std::string publishedMap_;
};

// One launcher (context, engine, worker, UI stand-in) for one row.
class Launcher : public LauncherWorker {
 public:
  explicit Launcher(const std::string& folder) {
    EXPECT_TRUE(ui_.Start());
    InitContext(folder);
    std::promise<void> done;
    EXPECT_TRUE(kit::ThreadManager::PostTask(kit::kThreadUi, [&] {
      context().SetMainWindow(1, [](uint32_t, int64_t, int64_t) -> int64_t { return 0; });
      context().SetDialogPresenter(&ui_);
      done.set_value();
    }));
    done.get_future().wait();
    EXPECT_TRUE(StartWorker());
  }
  ~Launcher() {
    Stop();
    ui_.Stop();
  }

  [[nodiscard]] std::vector<std::string> Dialogs() {
    // Dialog requests reach the UI thread through posted tasks; let them land.
    std::promise<void> done;
    EXPECT_TRUE(kit::ThreadManager::PostTask(kit::kThreadUi, [&] { done.set_value(); }));
    done.get_future().wait();
    return ui_.dialogs();
  }

 private:
  UiStandIn ui_;
};

void ServerFaultMatrix::RunRow(const Row& row, int index) {
  FaultServer faulty;
  LoadFaultServer(faulty);
  Servers servers{*good_, *untrusted_, faulty, home_.Join("row" + std::to_string(index))};
  const std::string game = servers.folder + "/game";
  fs::create_directories(servers.folder + "/save");
  if (row.arrange) row.arrange(servers);
  WriteGate(row.contentBases(servers));
  Json::Value settings(Json::objectValue);
  settings["GateURLs"].append(row.gateBase(servers));
  settings["CaFile"] = good_->caFile();
  settings["AllowPlainHttp"] = row.allowPlainHttp;
  ASSERT_TRUE(WriteWholeFile(servers.folder + "/save/setting.json", JsonToText(settings)));
  Json::Value env(Json::objectValue);
  env["gamePath"] = game;
  ASSERT_TRUE(WriteWholeFile(servers.folder + "/save/EnvConfig.json", JsonToText(env)));

  Launcher launcher(servers.folder);
  // The launcher's own check at start meets the same gate: silent whatever happens.
  ASSERT_EQ(launcher.WaitForChainEnd(), states::kTypeEnterGame);
  EXPECT_TRUE(launcher.Dialogs().empty()) << "launcher mode showed a dialog";

  const int32_t end = launcher.CheckGameAndWait();
  if (row.installs) {
    EXPECT_EQ(end, states::kTypeEnterGame) << launcher.ErrorText();
    EXPECT_TRUE(launcher.Dialogs().empty());
    std::string map;
    EXPECT_TRUE(ReadWholeFile(game + "/version_map.txt", &map) && map == publishedMap_);
  } else {
    EXPECT_EQ(end, states::kTypeException);
    EXPECT_EQ(launcher.ErrorText().rfind(row.errorText, 0), 0u) << launcher.ErrorText();
    EXPECT_EQ(launcher.Dialogs(), std::vector<std::string>{row.notice});
    EXPECT_FALSE(FileExists(game + "/version_map.txt"));
  }
  // Nothing in the game folder differs from the release.
  for (const auto& [name, bytes] : Release()) {
    std::string installed;
    if (ReadWholeFile(game + "/" + name, &installed)) {
      EXPECT_EQ(Md5Hex(installed), Md5Hex(bytes)) << name;
    }
  }
  if (row.verify) row.verify(servers);
}

TEST_F(ServerFaultMatrix, EachFaultEndsAsDescribedAndInstallsNothingCorrupt) {
  int index = 0;
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.fault);
    RunRow(row, index++);
  }
}

// A launcher killed in the middle of an apply slice has moved some patched
// files into place without listing them in "apply_list.txt" (written at the
// end of each slice). The next check fetches their patches again; the file
// already holds the new content, so the patch cannot apply - that must count
// as applied, not end in the error box.
TEST_F(ServerFaultMatrix, PatchedFilesAlreadyInPlaceAfterACrashCountAsApplied) {
  auto next = Release();
  std::string& level = next[kTarget];
  for (size_t i = 0; i < level.size(); i += 997) level[i] = static_cast<char>(level[i] ^ 0x11);
  next["notes.txt"] = "newer notes";
  Publish("1_0_1", next, {kVersion});
  std::string nextMap;
  ASSERT_TRUE(ReadWholeFile(served_.Join("game/1_0_1/version_map.txt"), &nextMap));
  publish::GateRequest gate;
  gate.root = served_.path();
  gate.bases = {good_->BaseUrl()};
  gate.game_version = "1_0_1";
  std::string path, error;
  ASSERT_TRUE(publish::GateWriter::Write(gate, &path, &error)) << error;

  const std::string folder = home_.Join("crashed");
  const std::string game = folder + "/game";
  for (const auto& [name, bytes] : Release()) {
    fs::create_directories(fs::path(game + "/" + name).parent_path());
    ASSERT_TRUE(WriteWholeFile(game + "/" + name, bytes));
  }
  ASSERT_TRUE(WriteWholeFile(game + "/version_map.txt", publishedMap_));
  // What the killed slice left: the patched file in place, the old map, no apply list.
  ASSERT_TRUE(WriteWholeFile(game + "/" + kTarget, next[kTarget]));
  fs::create_directories(folder + "/save");
  Json::Value settings(Json::objectValue);
  settings["GateURLs"].append(good_->BaseUrl() + "gate/");
  settings["CaFile"] = good_->caFile();
  ASSERT_TRUE(WriteWholeFile(folder + "/save/setting.json", JsonToText(settings)));
  Json::Value env(Json::objectValue);
  env["gamePath"] = game;
  ASSERT_TRUE(WriteWholeFile(folder + "/save/EnvConfig.json", JsonToText(env)));

  Launcher launcher(folder);
  ASSERT_EQ(launcher.WaitForChainEnd(), states::kTypeEnterGame);
  EXPECT_EQ(launcher.CheckGameAndWait(), states::kTypeEnterGame) << launcher.ErrorText();
  EXPECT_TRUE(launcher.Dialogs().empty());
  for (const auto& [name, bytes] : next) {
    std::string installed;
    EXPECT_TRUE(ReadWholeFile(game + "/" + name, &installed) && installed == bytes) << name;
  }
  std::string map;
  EXPECT_TRUE(ReadWholeFile(game + "/version_map.txt", &map) && map == nextMap);
  // The patch is not refused: the next update may patch this file again.
  EXPECT_FALSE(FileExists(folder + "/update/patch_refused.txt"));
}

}  // namespace
}  // namespace zrn::test
