// zrn-hashbench: times the launcher's repair hashing on a folder.
//   zrn-hashbench state  <game folder> <work folder>
//     a game-mode PrepareState over the folder without "version_map.txt", as
//     in a repair: Enter (lists the folder; the gate request is left
//     unanswered) and one Update, which hashes every file. The work folder
//     takes the launcher's working folders.
//   zrn-hashbench serial <game folder>
//     the same file list digested one file after another on one thread with
//     FileMd5 (the loop before the helper threads), for reference.
// Prints "<md5>  <path>" per file (md5sum's format), then on stderr the file
// count, bytes, seconds and, for "state", the progress messages it sent.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "files/md5.h"
#include "files/path_util.h"
#include "states/mode_files.h"
#include "states/prepare_state.h"
#include "states/installed_game.h"
#include "states/state_host.h"
#include "states/state_names.h"

namespace zrn::states {
namespace {

// A transfer engine that never answers: the state keeps waiting for the gate.
class SilentTransfers : public TransferPort {
 public:
  void UseGateMirrors() override {}
  void UseDownloadMirrors() override {}
  void SetDownloadAddresses(const std::vector<std::string>&) override {}
  [[nodiscard]] std::vector<std::string> downloadAddresses() const override { return {}; }
  [[nodiscard]] bool MirrorsLostToPlainHttp() const override { return false; }
  void DownloadMemory(const std::string&, int32_t, AnswerDocument&, const DocumentRole&) override {}
  [[nodiscard]] std::string RoleRefusal(std::string_view, const DocumentRole&) const override { return {}; }
  void DownloadFile(const std::string&, const DownloadTarget&, const std::string&, int64_t, int32_t) override {}
  void CancelAll(int32_t) override {}
  void ResetSpeedStats() override {}
  void AddSpeedSample(double) override {}
  void SetTotalBytes(int64_t) override {}
  [[nodiscard]] int64_t downloadedBytes() const override { return 0; }
  void ReportSpeedAndSize(const std::string&) override {}
  void ReportTransferSummary(const std::string&, const std::string&) override {}
  void SendQueuedPost() override {}
  [[nodiscard]] bool IsBusy() const override { return false; }
};

// Just enough launcher around one PrepareState; counts its progress messages
// and checks that they never go backwards.
class BenchHost : public StateHost {
 public:
  BenchHost(const std::string& game, const std::string& work) {
    data_.folders = StateFolders::Below(work);
    data_.gamePath = game;
    data_.ResetVersionMaps();
  }
  StateData& data() override { return data_; }
  TransferPort& transfers() override { return transfers_; }
  void SetState(std::unique_ptr<State>) override {}
  void NotifyUi(uint32_t message, int64_t, int64_t lParam) override {
    if (message != kMsgStateProgress) return;
    ++progressMessages;
    if (lParam < lastProgress) progressOrdered = false;
    lastProgress = lParam;
  }
  void NotifyGame(uint32_t, int64_t, int64_t) override {}
  void ShowMessageBox(DialogRequest) override {}
  std::string Text(const std::string& id) override { return id; }
  void CheckGame(bool) override {}
  void CheckLauncher() override {}
  void ReloadResourcesThen(std::function<void()>) override {}
  void ReadLauncherVersion() override {}
  void ReadGameVersion() override {}
  void UseLauncherVersion(const std::string&) override {}
  void UseGameVersion(const std::string&) override {}
  bool LoadLocalGameMap() override { return false; }
  bool StartGame(const InstalledGame&, std::string*) override { return false; }
  void RestartLauncher() override {}
  bool firstInstall() const override { return false; }
  void ClearFirstInstall() override {}
  void StartPreDownload() override {}
  void StopPreDownload(bool) override {}
  State* preDownloadState() override { return nullptr; }
  int32_t CheckPreDownloadFolder() override { return 1; }
  int32_t PruneOldPreDownloads() override { return 0; }
  void SendLauncherEvent(const std::string&, const std::string&, const std::string&, const std::string&,
                         const std::string&, bool) override {}
  uint32_t NowMs() override { return 0; }

  int64_t progressMessages = 0;
  int64_t lastProgress = 0;
  bool progressOrdered = true;

 private:
  StateData data_;
  SilentTransfers transfers_;
};

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PrintMap(const std::string& game, const VersionMap& map, double seconds) {
  int64_t bytes = 0;
  for (const auto& [name, entry] : map) {
    std::printf("%s  %s/%s\n", entry.md5.c_str(), game.c_str(), name.c_str());
    bytes += entry.size;
  }
  std::fprintf(stderr, "files %zu bytes %lld seconds %.3f\n", map.size(), static_cast<long long>(bytes), seconds);
}

int RunState(const std::string& game, const std::string& work) {
  if (FileExists(JoinPath(game, kGameMapFile))) {
    std::fprintf(stderr, "%s/%s exists: nothing would be hashed\n", game.c_str(), kGameMapFile);
    return 2;
  }
  BenchHost host(game, work);
  const auto start = std::chrono::steady_clock::now();
  {
    PrepareState state(host, kGameMode);
    state.Enter(nullptr);
    state.Update();
    state.Exit(nullptr);
  }
  const double seconds = Since(start);
  PrintMap(game, host.data().Map(kLocalGameKey), seconds);
  std::fprintf(stderr, "progress messages %lld, last %lld, %s\n", static_cast<long long>(host.progressMessages),
               static_cast<long long>(host.lastProgress), host.progressOrdered ? "in order" : "OUT OF ORDER");
  return host.progressOrdered ? 0 : 1;
}

int RunSerial(const std::string& game) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> files;
  ListFilesRecursive(game, {}, &files);
  VersionMap map;
  for (const std::string& path : files) {
    std::string md5;
    int64_t size = 0;
    if (FileMd5(path, &md5, &size)) map[path.substr(game.size() + 1)] = VersionEntry{md5, static_cast<int32_t>(size)};
  }
  PrintMap(game, map, Since(start));
  return 0;
}

}  // namespace
}  // namespace zrn::states

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "state") == 0) return zrn::states::RunState(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "serial") == 0) return zrn::states::RunSerial(argv[2]);
  std::fprintf(stderr, "usage: zrn-hashbench state <game folder> <work folder> | serial <game folder>\n");
  return 2;
}
