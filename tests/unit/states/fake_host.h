// A recording stand-in for the launcher around the states: a real
// StateMachine, scripted answers for requests into memory, recorded file
// downloads, messages, dialogs and game starts, and a clock the test sets.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "files/file_io.h"
#include "kit/base/plain_message_loop.h"
#include "kit/base/thread_manager.h"
#include "states/installed_game.h"
#include "states/state.h"
#include "states/state_host.h"
#include "states/state_machine.h"
#include "tests/support/temp_folder.h"

namespace zrn::states::test {

using zrn::test::TempFolder;

// A code of 0 means success and the body is read into the state's document. Any other code is
// passed on with its message.
struct Answer {
  int32_t code = 0;
  std::string body;
  std::string message;
};

struct FileRequest {
  std::string path;
  std::string file;
  std::string md5;
  int64_t size = 0;
  int32_t tag = 0;
  std::vector<std::string> mirrors;  // the list the file was queued with
};

struct Message {
  uint32_t message;
  int64_t wParam;
  int64_t lParam;
  bool operator==(const Message&) const = default;
};

// Requests into memory are answered at once, inside DownloadMemory, so the state gets its
// completion before that call returns. File downloads are only recorded.
class FakeTransfers : public TransferPort {
 public:
  explicit FakeTransfers(StateMachine& machine) : machine_(machine) {}

  // The mirror list is copied when the call is made, so later edits to gateAddresses or addresses
  // do not change it until the next call.
  void UseGateMirrors() override { mirrors = gateAddresses; }
  void UseDownloadMirrors() override { mirrors = addresses; }
  void SetDownloadAddresses(const std::vector<std::string>& list) override { addresses = list; }
  [[nodiscard]] std::vector<std::string> downloadAddresses() const override { return addresses; }
  [[nodiscard]] bool MirrorsLostToPlainHttp() const override { return lostToPlainHttp; }
  // No role refusal ever comes from this port, so role checks rest on the states' own documents.
  [[nodiscard]] std::string RoleRefusal(std::string_view, const DocumentRole&) const override { return {}; }
  void DownloadMemory(const std::string& path, int32_t tag, AnswerDocument& document,
                      const DocumentRole& expected) override {
    requests.push_back(path);
    roles.push_back(expected);
    // When no prefix matches, the request fails with code -2.
    Answer answer{-2, "", "no answer scripted"};
    // The longest scripted prefix of the path answers.
    size_t best = 0;
    for (const auto& [prefix, scripted] : answers) {
      // The `>=` lets an empty key match at length 0, as a fallback for every path. For example,
      // with answers {"": A, "game/": B}, the path "game/map" first takes A at length 0 and then B
      // at length 5.
      if (path.rfind(prefix, 0) == 0 && prefix.size() >= best) {
        best = prefix.size();
        answer = scripted;
      }
    }
    // The URL given to the state is "mirror/" followed by the path.
    Deliver(tag, answer, "mirror/" + path, document);
  }
  // Hands a scripted answer to the state as the port does: its body read by
  // the state's document first.
  void Deliver(int32_t tag, const Answer& answer, const std::string& url, AnswerDocument& document) {
    // A failed answer leaves the document unread, but its body still reaches the machine.
    if (answer.code == 0) document.Read(answer.body);
    machine_.DeliverRequestDone(tag, answer.code, url, answer.body, answer.message);
  }
  void DownloadFile(const std::string& path, const DownloadTarget& target, const std::string& md5, int64_t size,
                    int32_t tag) override {
    // The mirrors in force when the file is queued are stored with it. No completion is sent, so
    // the test must deliver it itself.
    files.push_back({path, target.Path(), md5, size, tag, mirrors});
  }
  void CancelAll(int32_t mode) override { cancels.push_back(mode); }
  void ResetSpeedStats() override {}
  void AddSpeedSample(double bytesPerSecond) override { samples.push_back(bytesPerSecond); }
  void SetTotalBytes(int64_t value) override { total = value; }
  // No bytes are ever counted as downloaded, and the port never reports itself busy.
  [[nodiscard]] int64_t downloadedBytes() const override { return 0; }
  void ReportSpeedAndSize(const std::string& tag) override { reports.push_back(tag); }
  void ReportTransferSummary(const std::string& actionId, const std::string& eventName) override {
    reports.push_back(actionId + " " + eventName);
  }
  void SendQueuedPost() override { ++queuedPostCalls; }
  [[nodiscard]] bool IsBusy() const override { return false; }

  std::vector<std::string> gateAddresses = {"https://gate/"};
  std::vector<std::string> addresses;
  std::vector<std::string> mirrors;
  bool lostToPlainHttp = false;
  std::vector<DocumentRole> roles;  // the role each request expected
  std::map<std::string, Answer> answers;
  std::vector<std::string> requests;
  std::vector<FileRequest> files;
  std::vector<int32_t> cancels;
  std::vector<double> samples;
  std::vector<std::string> reports;
  int64_t total = 0;
  int queuedPostCalls = 0;

 private:
  StateMachine& machine_;
};

// The test's thread stands in for the worker thread, which owns the states
// and their machine (checked by its thread assertions).
class WorkerThreadStandIn {
 public:
  // Registering the loop under the worker id makes the test's thread pass as the worker thread
  // until destruction.
  WorkerThreadStandIn() { kit::ThreadManager::RegisterThread(kit::kThreadWorker, &loop_); }
  ~WorkerThreadStandIn() { kit::ThreadManager::UnregisterThread(kit::kThreadWorker); }
  WorkerThreadStandIn(const WorkerThreadStandIn&) = delete;
  WorkerThreadStandIn& operator=(const WorkerThreadStandIn&) = delete;

 private:
  kit::PlainMessageLoop loop_;
};

class FakeHost : public StateHost {
 public:
  // transfers_ is declared after machine, so it holds a reference to an already-built machine.
  explicit FakeHost(const std::string& root) : transfers_(machine) {
    state.folders = StateFolders::Below(root);
    state.gamePath = root + "/game";
    state.deviceId = "DEVICE1";
    // The version maps are reset only after the folders and game path are set.
    state.ResetVersionMaps();
  }

  // Clearing in the destructor body drops the states while transfers_, state and the worker
  // registration still exist.
  ~FakeHost() override { machine.Clear(); }

  StateData& data() override { return state; }
  TransferPort& transfers() override { return transfers_; }
  void SetState(std::unique_ptr<State> next) override { machine.SetState(std::move(next)); }
  void NotifyUi(uint32_t message, int64_t wParam, int64_t lParam) override {
    ui.push_back({message, wParam, lParam});
  }
  void NotifyGame(uint32_t message, int64_t wParam, int64_t lParam) override {
    game.push_back({message, wParam, lParam});
  }
  void ShowMessageBox(DialogRequest request) override { dialogs.push_back(std::move(request)); }
  // Tests can match shown text against "text of " plus the id.
  std::string Text(const std::string& id) override { return "text of " + id; }
  void CheckGame(bool startGame) override { checks.push_back(startGame ? "game+start" : "game"); }
  void CheckLauncher() override { checks.push_back("launcher"); }
  // Tasks are kept and not run, so a test decides when resources "finish" reloading.
  void ReloadResourcesThen(std::function<void()> task) override { reloads.push_back(std::move(task)); }
  void ReadLauncherVersion() override {
    // A missing file reads as "", which UseLauncherVersion turns into "1.0.0".
    UseLauncherVersion(ReadVersionString(state.folders.work + "/launcher_version_map.txt", ""));
  }
  void ReadGameVersion() override { UseGameVersion(ReadVersionString(state.gamePath + "/version_map.txt", "")); }
  void UseLauncherVersion(const std::string& version) override {
    state.launcherVersion = version.empty() ? "1.0.0" : version;
  }
  void UseGameVersion(const std::string& version) override {
    state.localGameVersion = version;
    // The target version is always reset to the local one.
    state.targetGameVersion = state.localGameVersion;
  }
  bool LoadLocalGameMap() override {
    return ReadVersionMapFile(state.gamePath + "/version_map.txt", &state.Map(kLocalGameKey));
  }
  // Each start records the map digest and the executable's bytes, or "unreadable" when they cannot
  // be read. The start succeeds only when gameStartError is empty, and that text is always copied
  // out.
  bool StartGame(const InstalledGame& game, std::string* error) override {
    gameStarts.push_back(game.mapDigest());
    std::string executable;
    gameExecutables.push_back(ReadWholeDescriptor(game.executable(), &executable) ? executable : "unreadable");
    *error = gameStartError;
    return gameStartError.empty();
  }
  void RestartLauncher() override { ++restarts; }
  bool firstInstall() const override { return first; }
  void ClearFirstInstall() override { first = false; }
  void StartPreDownload() override { ++preDownloadStarts; }
  void StopPreDownload(bool now) override {
    // Only an immediate stop reaches the machine. A non-immediate stop does nothing.
    if (now) machine.StopPreDownload();
  }
  State* preDownloadState() override { return machine.preDownload(); }
  int32_t CheckPreDownloadFolder() override { return preDownloadFolderAnswer; }
  int32_t PruneOldPreDownloads() override { return 0; }
  void SendLauncherEvent(const std::string& printInfo, const std::string&, const std::string&,
                         const std::string& actionType, const std::string& step, bool) override {
    // Events are recorded as "actionType|step|printInfo".
    events.push_back(actionType + "|" + step + "|" + printInfo);
  }
  // The clock advances before onClock runs, and the new value is returned. With now 5000000 and
  // nowStep 100, the first call returns 5000100.
  uint32_t NowMs() override {
    now += nowStep;
    if (onClock) onClock();
    return now;
  }

  FakeTransfers& fake() { return transfers_; }
  [[nodiscard]] int32_t currentType() const { return machine.currentType(); }
  // All three values must match a recorded UI message.
  [[nodiscard]] bool Sent(uint32_t message, int64_t wParam, int64_t lParam) const {
    for (const Message& m : ui) {
      if (m == Message{message, wParam, lParam}) return true;
    }
    return false;
  }
  // Runs worker ticks until the current state's type stops changing or
  // `limit` ticks have passed.
  void RunTicks(int limit = 20) {
    // Each call runs `limit` updates in full.
    for (int i = 0; i < limit; ++i) machine.Update();
  }

  WorkerThreadStandIn workerThread;  // first in, last out: the machine is used from the ctor on
  StateMachine machine;
  StateData state;
  std::vector<Message> ui;
  std::vector<Message> game;
  std::vector<DialogRequest> dialogs;
  std::vector<std::string> checks;
  std::vector<std::function<void()>> reloads;
  std::vector<std::string> gameStarts;
  std::vector<std::string> gameExecutables;  // the bytes of each started executable
  std::string gameStartError;                // a failed start when not empty
  std::vector<std::string> events;
  int restarts = 0;
  int preDownloadStarts = 0;
  // CheckPreDownloadFolder returns this value as is.
  int32_t preDownloadFolderAnswer = 1;
  // This stays true until a state calls ClearFirstInstall.
  bool first = true;
  uint32_t now = 5000000;
  uint32_t nowStep = 0;  // milliseconds that pass at every look at the clock
  std::function<void()> onClock;  // runs at every look at the clock

 private:
  FakeTransfers transfers_;
};

}  // namespace zrn::states::test
