// The pre-download on the real worker thread with the launcher context, the
// Downloader and a real nginx (TLS, HTTP/2) serving releases made by the
// publishing tool: version N installed, N+1 announced as the next release.
// It is pre-downloaded (whole files and patches, capped and stopped midway,
// failing on a missing file), then published as current: the update moves
// the pre-downloaded files into place without fetching them again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <future>
#include <mutex>
#include <thread>

#include "app/launcher_context.h"
#include "kit/base/framework_thread.h"
#include "kit/base/thread_manager.h"
#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "files/path_util.h"
#include "states/pre_download_state.h"
#include "states/state_names.h"
#include "tests/support/launcher_worker/launcher_worker.h"
#include "tests/support/nginx_server.h"
#include "tests/support/publishing/test_release.h"
#include "tests/support/temp_folder.h"
#include "tools/publish/gate_writer.h"
#include "tools/publish/release_publisher.h"
#include "transfer/transfer_names.h"

namespace zrn::test {
namespace {

using publish::ReleaseKind;
using namespace std::chrono_literals;

// Spaces, letters beyond ASCII and URL-reserved characters.
constexpr char kNamedFile[] = "ZERATHYN_Data/voice pack/donn\xC3\xA9""es #1 [%41]+&;=?'.bytes";

std::map<std::string, std::string> ReleaseN() {
  return {{"ZERATHYN.exe", SeededBytes(20000, 1)},
          {"ZERATHYN_Data/level0", SeededBytes(300000, 2)},
          {"notes.txt", "first notes"}};
}

std::map<std::string, std::string> ReleaseNext() {
  auto files = ReleaseN();
  std::string& level = files["ZERATHYN_Data/level0"];
  for (size_t i = 0; i < level.size(); i += 5000) level[i] = 'X';
  files["notes.txt"] = "second notes, a little longer";
  // Large enough that a capped transfer cannot finish within one read.
  files["ZERATHYN_Data/level1"] = SeededBytes(3000000, 4);
  files["ZERATHYN_Data/level1_copy"] = files["ZERATHYN_Data/level1"];
  files[kNamedFile] = "a name as real games ship them";
  return files;
}

// Stands in for the UI thread: records the main window's messages and the
// dialogs the launcher asks for.
class UiStandIn : public kit::FrameworkThread {
 public:
  UiStandIn() : kit::FrameworkThread("ui stand-in") {}
  ~UiStandIn() override { Stop(); }

  struct Recorder : DialogPresenter {
    explicit Recorder(UiStandIn& ui) : ui_(ui) {}
    void ShowMessageBox(states::DialogRequest request) override { ui_.AddDialog(std::move(request)); }
    void ShowOptionsBox(const std::string&, const std::string&, const std::vector<std::string>&, const std::string&,
                        std::function<void(int32_t)>) override {}
    UiStandIn& ui_;
  };

  int64_t OnMessage(uint32_t message, int64_t wParam, int64_t lParam) {
    std::lock_guard<std::mutex> guard(mutex_);
    messages_.push_back({message, wParam, lParam});
    changed_.notify_all();
    return 0;
  }
  void AddDialog(states::DialogRequest request) {
    std::lock_guard<std::mutex> guard(mutex_);
    dialogs_.push_back(std::move(request));
    changed_.notify_all();
  }
  // Waits for the message; true when it came.
  bool WaitForMessage(uint32_t message, int64_t wParam, int64_t lParam) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 60s, [&] {
      for (const auto& m : messages_) {
        if (m[0] == message && m[1] == wParam && m[2] == lParam) return true;
      }
      return false;
    });
  }
  // Waits for the dialog with `content`; answers it on the UI thread when `answer` >= 0.
  std::optional<states::DialogRequest> WaitForDialog(const std::string& content) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<states::DialogRequest> found;
    changed_.wait_for(lock, 60s, [&] {
      for (const auto& d : dialogs_) {
        if (d.content == content) {
          found = d;
          return true;
        }
      }
      return false;
    });
    return found;
  }
  size_t DialogCount(const std::string& content) {
    std::lock_guard<std::mutex> guard(mutex_);
    return std::count_if(dialogs_.begin(), dialogs_.end(), [&](const auto& d) { return d.content == content; });
  }

 protected:
  void Init() override { kit::ThreadManager::RegisterThread(kit::kThreadUi, loop()); }
  void Cleanup() override { kit::ThreadManager::UnregisterThread(kit::kThreadUi); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::array<int64_t, 3>> messages_;
  std::vector<states::DialogRequest> dialogs_;
};

class PreDownloadChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nginx_ = std::make_unique<NginxServer>(NginxOptions{.documentRoot = served_.path()});
    Json::Value gate(Json::objectValue);
    gate["GateURLs"].append(nginx_->BaseUrl() + "gate/");
    gate["CaFile"] = nginx_->caFile();
    home_.WriteFile("launcher/save/setting.json", JsonToText(gate));
    game_ = home_.Join("launcher/game");
    preFolder_ = home_.Join("launcher/update/predownload/1_0_1");
  }

  void TearDown() override {
    launcher_.Stop();
    ui_.Stop();
  }

  void WriteSettings(bool capPreDownload) {
    Json::Value settings(Json::objectValue);
    settings["gamePath"] = game_;
    settings["predlcLimit"] = capPreDownload;
    settings["predlcSpeed"] = 1;  // 1024 bytes per second for all transfers
    home_.WriteFile("launcher/save/EnvConfig.json", JsonToText(settings));
  }

  void Publish(const std::string& version, const std::map<std::string, std::string>& files,
               std::vector<std::string> patchFrom = {}) {
    PublishRelease(served_.path(), version, files, std::move(patchFrom));
  }

  void WriteGate(const std::string& current, const std::string& next, int patchOption, bool includeMap = false) {
    publish::GateRequest request;
    request.root = served_.path();
    request.bases = {nginx_->BaseUrl()};
    request.game_version = current;
    request.next_version = next;
    request.patch_option = patchOption;
    request.include_map = includeMap;
    std::string path, error;
    ASSERT_TRUE(publish::GateWriter::Write(request, &path, &error)) << error;
  }

  // N installed by a game check, N+1 published and announced as next.
  void InstallNAndAnnounceNext(int patchOption, bool capPreDownload = false) {
    WriteSettings(capPreDownload);
    Publish("1_0_0", ReleaseN());
    InstallN(patchOption);
    ASSERT_EQ(GameFile("notes.txt"), "first notes");
    Publish("1_0_1", ReleaseNext(), {"1_0_0"});
    WriteGate("1_0_0", "1_0_1", patchOption);
  }

  // The published version 1_0_0 installed by a game check.
  void InstallN(int patchOption) {
    WriteGate("1_0_0", "", patchOption);
    ASSERT_TRUE(ui_.Start());
    launcher_.InitContext(home_.Join("launcher"));
    OnUi([this] {
      context_.SetMainWindow(1, [this](uint32_t m, int64_t w, int64_t l) { return ui_.OnMessage(m, w, l); });
      context_.SetDialogPresenter(&recorder_);
    });
    ASSERT_TRUE(launcher_.StartWorker());
    ASSERT_EQ(launcher_.WaitForChainEnd(), states::kTypeEnterGame);
    context_.CheckGame(false);
    launcher_.OnWorker<int>([] { return 0; });
    ASSERT_EQ(launcher_.WaitForChainEnd(), states::kTypeEnterGame) << launcher_.ErrorText();
  }

  void OnUi(std::function<void()> task) {
    std::promise<void> done;
    ASSERT_TRUE(kit::ThreadManager::PostTask(kit::kThreadUi, [&] {
      task();
      done.set_value();
    }));
    done.get_future().wait();
  }

  int32_t PreDownloadPhase() {
    return launcher_.OnWorker<int32_t>([this] {
      auto* state = dynamic_cast<states::PreDownloadState*>(context_.machine().preDownload());
      return state ? state->phase() : -1;
    });
  }

  // Starts the pre-download as the panel does and waits until the state is gone.
  bool PreDownloadAndWait() {
    context_.RequestPreDownload(false);
    launcher_.OnWorker<int>([] { return 0; });
    return launcher_.WaitOnWorker([this] { return context_.machine().preDownload() == nullptr; });
  }

  int32_t UpdateToNext(int patchOption) {
    WriteGate("1_0_1", "", patchOption, true);
    context_.CheckGame(false);
    launcher_.OnWorker<int>([] { return 0; });
    return launcher_.WaitForChainEnd();
  }

  std::string GameFile(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(game_ + "/" + name, &bytes)) << name;
    return bytes;
  }

  std::string Stored(const std::string& content) { return preFolder_ + "/" + Md5Hex(content); }

  size_t Requests(const std::string& part) {
    const std::string log = nginx_->AccessLog();
    size_t count = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++count;
    return count;
  }

  void ExpectNextInstalled() {
    for (const auto& [name, bytes] : ReleaseNext()) EXPECT_EQ(GameFile(name), bytes) << name;
    std::string published;
    EXPECT_TRUE(ReadWholeFile(served_.Join("game/1_0_1/version_map.txt"), &published));
    EXPECT_EQ(GameFile("version_map.txt"), published);
  }

  TempHome home_;
  TempFolder served_;
  std::unique_ptr<NginxServer> nginx_;
  UiStandIn ui_;
  UiStandIn::Recorder recorder_{ui_};
  LauncherWorker launcher_;
  LauncherContext& context_ = launcher_.context();
  std::string game_;
  std::string preFolder_;
};

TEST_F(PreDownloadChainTest, PreDownloadedPatchesAndFilesAreMovedIntoPlaceWithoutAnotherTransfer) {
  InstallNAndAnnounceNext(2);
  ASSERT_TRUE(PreDownloadAndWait());
  EXPECT_TRUE(ui_.WaitForMessage(kMsgPreDownloadPage, 3, 0));
  std::string published, stored;
  ASSERT_TRUE(ReadWholeFile(served_.Join("game/1_0_1/version_map.txt"), &published));
  ASSERT_TRUE(ReadWholeFile(preFolder_ + "/predownload_version_map.txt", &stored));
  EXPECT_EQ(stored, published);
  EXPECT_FALSE(FileExists(preFolder_ + "/tmp_predownload_version_map.txt"));
  // level0 came as a patch; level1 and its copy are one stored file.
  EXPECT_EQ(Requests("\"/game/1_0_1/patchs/1_0_0/ZERATHYN_Data/level0.patch\""), 1u);
  EXPECT_EQ(Requests("\"/game/1_0_1/ZERATHYN_Data/level0\""), 0u);
  EXPECT_EQ(Requests("/game/1_0_1/ZERATHYN_Data/level1"), 1u);
  EXPECT_TRUE(FileExists(Stored(ReleaseNext()["ZERATHYN_Data/level1"])));
  EXPECT_TRUE(FileExists(Stored(ReleaseNext()["notes.txt"])));
  EXPECT_TRUE(FileExists(Stored(ReleaseNext()[kNamedFile])));
  EXPECT_EQ(Requests("\"/game/1_0_1/ZERATHYN_Data/voice%20pack/"
                     "donn%C3%A9es%20%231%20%5B%2541%5D%2B%26%3B%3D%3F%27.bytes\""),
            1u);
  EXPECT_EQ(launcher_.OnWorker<std::vector<std::string>>([this] { return context_.data().preDownloadFolders; }),
            std::vector<std::string>{"1_0_1"});
  EXPECT_EQ(launcher_.OnWorker<int32_t>([this] { return context_.CheckPreDownloadFolder(); }), 0);

  auto fileRequests = [this] {
    return Requests("/game/1_0_1/ZERATHYN") + Requests("/game/1_0_1/notes") + Requests(".patch\"");
  };
  const size_t before = fileRequests();
  ASSERT_EQ(UpdateToNext(2), states::kTypeEnterGame);
  ExpectNextInstalled();
  // Every file came from the pre-download folder; only the patch list was asked for again.
  EXPECT_EQ(fileRequests(), before);
  EXPECT_EQ(Requests("/game/1_0_1/patchs/1_0_0/patch_list.txt"), 2u);
  EXPECT_EQ(ui_.DialogCount("STRING_ERROR_DLC_CLOSE"), 0u);
  // Reaching the version prunes its folder at the next poll.
  EXPECT_EQ(launcher_.OnWorker<int32_t>([this] { return context_.PruneOldPreDownloads(); }), 0);
  EXPECT_FALSE(IsDirectory(preFolder_));
}

// The gate's check flag is off: stored files are proven all the same, and a
// short one or one of other bytes is fetched again rather than installed.
TEST_F(PreDownloadChainTest, StoredFilesThatAreShortOrOfOtherBytesAreFetchedAgain) {
  InstallNAndAnnounceNext(2);
  ASSERT_TRUE(PreDownloadAndWait());
  const std::string level1 = ReleaseNext()["ZERATHYN_Data/level1"];
  const std::string notes = ReleaseNext()["notes.txt"];
  ASSERT_TRUE(WriteWholeFile(Stored(level1), level1.substr(0, 4096)));
  ASSERT_TRUE(WriteWholeFile(Stored(notes), std::string(notes.size(), '?')));
  const size_t levelBefore = Requests("/game/1_0_1/ZERATHYN_Data/level1");
  const size_t notesBefore = Requests("/game/1_0_1/notes.txt");
  ASSERT_EQ(UpdateToNext(2), states::kTypeEnterGame) << launcher_.ErrorText();
  ExpectNextInstalled();
  EXPECT_GT(Requests("/game/1_0_1/ZERATHYN_Data/level1"), levelBefore);
  EXPECT_GT(Requests("/game/1_0_1/notes.txt"), notesBefore);
}

TEST_F(PreDownloadChainTest, CappedPreDownloadStopsMidwayAndResumesIntoTheSameFiles) {
  InstallNAndAnnounceNext(0, true);
  context_.RequestPreDownload(false);
  const std::string level1 = Stored(ReleaseNext()["ZERATHYN_Data/level1"]);
  // The resume file exists from the queueing of the file until it completes.
  ASSERT_TRUE(launcher_.WaitOnWorker([&] { return FileExists(level1 + ".cfg"); }));
  EXPECT_EQ(PreDownloadPhase(), states::PreDownloadState::kDownloading);
  EXPECT_EQ(launcher_.downloader().mode(), transfer::kModePreDownload);
  EXPECT_EQ(launcher_.downloader().SpeedCap(), 1024);
  EXPECT_TRUE(ui_.WaitForMessage(kMsgPreDownloadPage, 2, 1));

  // A game check stops the pre-download; its files and the started map stay.
  context_.StopPreDownload(false);
  ASSERT_TRUE(launcher_.WaitOnWorker([this] { return context_.machine().preDownload() == nullptr; }));
  EXPECT_FALSE(launcher_.downloader().IsBusy());
  EXPECT_TRUE(FileExists(preFolder_ + "/tmp_predownload_version_map.txt"));
  EXPECT_TRUE(FileExists(level1 + ".cfg"));
  EXPECT_TRUE(launcher_.OnWorker<bool>([this] { return context_.PreDownloadUnfinished(); }));

  // Without the cap the next start completes the same files.
  UserSettings settings = context_.settings();
  settings.predlcLimit = false;
  context_.SetSettings(settings);
  ASSERT_TRUE(PreDownloadAndWait());
  EXPECT_TRUE(FileExists(preFolder_ + "/predownload_version_map.txt"));
  EXPECT_FALSE(FileExists(level1 + ".cfg"));
  EXPECT_TRUE(FileMd5Equals(level1, Md5Hex(ReleaseNext()["ZERATHYN_Data/level1"])));
  EXPECT_FALSE(launcher_.OnWorker<bool>([this] { return context_.PreDownloadUnfinished(); }));
}

TEST_F(PreDownloadChainTest, AnUnfinishedPreDownloadIsNoticedOnceAndItsFinishedFilesStillServeTheUpdate) {
  InstallNAndAnnounceNext(0);
  // notes.txt of N+1 is missing on the server: the pre-download fails on it.
  const std::string notes = served_.Join("game/1_0_1/notes.txt");
  std::filesystem::rename(notes, notes + ".away");
  context_.RequestPreDownload(false);
  auto failure = ui_.WaitForDialog("STRING_ERROR_UPDATE");
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->detail.find("notes.txt"), std::string::npos) << failure->detail;
  EXPECT_EQ(failure->yesButton, "STRING_CONFIRM");
  EXPECT_TRUE(ui_.WaitForMessage(kMsgPreDownloadPage, 0, 0));
  OnUi([&] { failure->callback(states::kAnswerYes); });
  ASSERT_TRUE(launcher_.WaitOnWorker([this] { return context_.machine().preDownload() == nullptr; }));
  EXPECT_TRUE(FileExists(preFolder_ + "/tmp_predownload_version_map.txt"));
  ASSERT_TRUE(FileExists(Stored(ReleaseNext()["ZERATHYN_Data/level1"])));

  // N+1 becomes current; what was pre-downloaded is no longer on the server.
  std::filesystem::rename(notes + ".away", notes);
  for (const char* name : {"ZERATHYN_Data/level0", "ZERATHYN_Data/level1", "ZERATHYN_Data/level1_copy"}) {
    ASSERT_TRUE(RemoveFile(served_.Join(std::string("game/1_0_1/") + name))) << name;
  }
  ASSERT_EQ(UpdateToNext(0), states::kTypeEnterGame);
  ExpectNextInstalled();
  EXPECT_TRUE(ui_.WaitForDialog("STRING_ERROR_DLC_CLOSE").has_value());
  EXPECT_EQ(ui_.DialogCount("STRING_ERROR_DLC_CLOSE"), 1u);
}

// A game archive just over 2 GiB (sparse on the server, so the test moves its
// bytes but stores little): installed, pre-downloaded whole when it changes
// (no patch can describe it) while a smaller file comes as a patch, moved into
// place by the update, and checked by a repair that fetches only what broke.
class LargeReleaseTest : public PreDownloadChainTest {
 protected:
  static constexpr char kArchive[] = "ZERATHYN_Data/StreamingAssets/big archive.pak";
  static constexpr int64_t kArchiveSize = (int64_t{1} << 31) + 4096;

  // `files` and the archive, all zeros but its last 4 KiB of `tail`, published as `version`.
  void PublishWithArchive(const std::string& version, const std::map<std::string, std::string>& files, char tail,
                          std::vector<std::string> patchFrom = {}) {
    TempFolder folder;
    for (const auto& [name, bytes] : files) folder.WriteFile(name, bytes);
    folder.WriteFile(kArchive, "");
    ASSERT_EQ(::truncate(folder.Join(kArchive).c_str(), kArchiveSize - 4096), 0);
    std::string archive = folder.Join(kArchive);
    FILE* file = fopen(archive.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(std::string(4096, tail).data(), 1, 4096, file), 4096u);
    fclose(file);
    PublishFolder(served_.path(), version, folder.path(), std::move(patchFrom));
  }

  // The archive's size and the byte its tail is made of ('\0' when unreadable).
  std::pair<int64_t, char> InstalledArchive() {
    std::ifstream in(game_ + "/" + kArchive, std::ios::binary | std::ios::ate);
    const int64_t size = in ? static_cast<int64_t>(in.tellg()) : -1;
    char last = '\0';
    if (size > 0 && in.seekg(-1, std::ios::end)) in.get(last);
    return {size, last};
  }

  size_t ArchiveRequests() { return Requests("/StreamingAssets/big%20archive.pak"); }
};

TEST_F(LargeReleaseTest, AFileOver2GiBInstallsPreDownloadsWholeUpdatesAndRepairs) {
  WriteSettings(false);
  PublishWithArchive("1_0_0", ReleaseN(), 'A');
  InstallN(2);
  ASSERT_EQ(InstalledArchive(), std::make_pair(kArchiveSize, 'A'));
  std::string published;
  ASSERT_TRUE(ReadWholeFile(served_.Join("game/1_0_0/version_map.txt"), &published));
  EXPECT_NE(published.find(std::to_string(kArchiveSize)), std::string::npos);
  EXPECT_EQ(GameFile("version_map.txt"), published);

  PublishWithArchive("1_0_1", ReleaseNext(), 'B', {"1_0_0"});
  std::string patches;
  ASSERT_TRUE(ReadWholeFile(served_.Join("game/1_0_1/patchs/1_0_0/patch_list.txt"), &patches));
  EXPECT_EQ(patches.find("big archive"), std::string::npos) << patches;
  EXPECT_NE(patches.find("ZERATHYN_Data/level0"), std::string::npos) << patches;
  WriteGate("1_0_0", "1_0_1", 2);
  const size_t installRequests = ArchiveRequests();
  ASSERT_TRUE(PreDownloadAndWait());
  EXPECT_EQ(launcher_.OnWorker<int32_t>([this] { return context_.CheckPreDownloadFolder(); }), 0);
  EXPECT_GT(ArchiveRequests(), installRequests);
  EXPECT_EQ(Requests("\"/game/1_0_1/patchs/1_0_0/ZERATHYN_Data/level0.patch\""), 1u);

  const size_t preDownloadRequests = ArchiveRequests();
  ASSERT_EQ(UpdateToNext(2), states::kTypeEnterGame) << launcher_.ErrorText();
  EXPECT_EQ(InstalledArchive(), std::make_pair(kArchiveSize, 'B'));
  EXPECT_EQ(GameFile("ZERATHYN_Data/level0"), ReleaseNext()["ZERATHYN_Data/level0"]);
  EXPECT_EQ(ArchiveRequests(), preDownloadRequests);

  ASSERT_TRUE(WriteWholeFile(game_ + "/notes.txt", "damaged"));
  context_.RepairGame();
  launcher_.OnWorker<int>([] { return 0; });
  ASSERT_EQ(launcher_.WaitForChainEnd(), states::kTypeEnterGame) << launcher_.ErrorText();
  EXPECT_EQ(GameFile("notes.txt"), ReleaseNext()["notes.txt"]);
  EXPECT_EQ(ArchiveRequests(), preDownloadRequests);
  ASSERT_TRUE(ReadWholeFile(served_.Join("game/1_0_1/version_map.txt"), &published));
  EXPECT_EQ(GameFile("version_map.txt"), published);
}

}  // namespace
}  // namespace zrn::test
