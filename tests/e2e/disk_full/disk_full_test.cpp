// Disk full: launcher.exe, as a real process, updates a game whose folder
// lies on a small tmpfs that this test mounts (root only; the test is
// skipped where mounting is not allowed). The file system fills once while
// the update downloads (the whole launcher folder on the tmpfs, as in the
// default layout where the game sits inside it) and once while it is applied
// (only the game folder on the tmpfs, so every move into place is a copy).
// Each time the launcher reports the failure (the error box's telemetry
// record), leaves the installed game playable - every file the old or the
// new content, never a cut one, and the old "version_map.txt" - and
// completes once the file system has grown.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "files/path_util.h"
#include "tests/support/eventually.h"
#include "tests/support/fault_server.h"
#include "tests/support/launcher_process.h"
#include "tests/support/nginx_server.h"
#include "tests/support/publishing/test_release.h"
#include "tests/support/temp_folder.h"
#include "tools/publish/gate_writer.h"

namespace zrn::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::map<std::string, std::string> OldRelease() {
  return {{"ZERATHYN.exe", SeededBytes(100000, 1)},
          {"ZERATHYN_Data/level0", SeededBytes(600000, 2)},
          {"ZERATHYN_Data/sharedassets0.assets", SeededBytes(500000, 3)}};
}

std::map<std::string, std::string> NewRelease() {
  auto files = OldRelease();
  std::string& level = files["ZERATHYN_Data/level0"];
  for (size_t i = 0; i < level.size(); i += 4999) level[i] = static_cast<char>(level[i] ^ 0x5a);
  files["ZERATHYN_Data/sharedassets1.assets"] = SeededBytes(1000000, 30);
  files["ZERATHYN_Data/level1"] = SeededBytes(300000, 31);
  return files;
}

// A tmpfs mounted on a folder for the life of the object.
class SmallFileSystem {
 public:
  // False with the reason when the kernel refuses the mount.
  bool Mount(const std::string& folder, int64_t bytes, std::string* reason) {
    fs::create_directories(folder);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("zrn-disk-full", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      *reason = std::string("mount -t tmpfs: ") + std::strerror(errno);
      return false;
    }
    folder_ = folder;
    return true;
  }
  // Gives the file system `bytes` in all (it keeps its files).
  bool Resize(int64_t bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT, options.c_str()) == 0;
  }
  [[nodiscard]] int64_t Used() const {
    struct statvfs info {};
    if (::statvfs(folder_.c_str(), &info) != 0) return 0;
    return static_cast<int64_t>(info.f_blocks - info.f_bfree) * static_cast<int64_t>(info.f_frsize);
  }
  ~SmallFileSystem() {
    if (!folder_.empty()) ::umount2(folder_.c_str(), MNT_DETACH);
  }

 private:
  std::string folder_;
};

class DiskFull : public ::testing::Test {
 protected:
  void SetUp() override {
    nginx_ = std::make_unique<NginxServer>(NginxOptions{.documentRoot = served_.path()});
    Publish("1_0_0", OldRelease(), {});
    Publish("1_0_1", NewRelease(), {"1_0_0"});
    publish::GateRequest gate;
    gate.root = served_.path();
    gate.bases = {nginx_->BaseUrl()};
    gate.game_version = "1_0_1";
    std::string path, error;
    ASSERT_TRUE(publish::GateWriter::Write(gate, &path, &error)) << error;
    ASSERT_TRUE(ReadWholeFile(served_.Join("game/1_0_0/version_map.txt"), &oldMap_));
    ASSERT_TRUE(ReadWholeFile(served_.Join("game/1_0_1/version_map.txt"), &newMap_));
    launcher_ = home_.Join("launcher");
  }

  void Publish(const std::string& version, const std::map<std::string, std::string>& files,
               std::vector<std::string> patchFrom) {
    PublishRelease(served_.path(), version, files, std::move(patchFrom));
  }

  // launcher.exe and its settings in the launcher folder, the old release
  // installed in `game`.
  void Install(const std::string& game) {
    game_ = game;
    fs::create_directories(launcher_ + "/save");
    ASSERT_TRUE(CopyFileReplacing(BinDir() + "/launcher.exe", launcher_ + "/launcher.exe"));
    Json::Value settings(Json::objectValue);
    settings["GateURLs"].append(nginx_->BaseUrl() + "gate/");
    settings["CaFile"] = nginx_->caFile();
    settings["TrackURL"] = collector_.BaseUrl() + "track";
    settings["AllowPlainHttp"] = true;  // the collector stand-in speaks plain http
    ASSERT_TRUE(WriteWholeFile(launcher_ + "/save/setting.json", JsonToText(settings)));
    Json::Value env(Json::objectValue);
    env["gamePath"] = game;
    ASSERT_TRUE(WriteWholeFile(launcher_ + "/save/EnvConfig.json", JsonToText(env)));
    for (const auto& [name, bytes] : OldRelease()) {
      fs::create_directories(fs::path(game + "/" + name).parent_path());
      ASSERT_TRUE(WriteWholeFile(game + "/" + name, bytes));
    }
    ASSERT_TRUE(WriteWholeFile(game + "/version_map.txt", oldMap_));
  }

  void StartLauncher() {
    std::string error;
    ASSERT_TRUE(launcher_process_.Start(launcher_, &error)) << error;
  }

  // Only a check asks for the patch list (the launcher's idle poll fetches
  // the map too, so the map is no sign of a check).
  size_t PatchListRequests() { return CountRequests(nginx_->AccessLog(), "/game/1_0_1/patchs/1_0_0/patch_list.txt"); }

  void AskForCheck() {
    const size_t before = PatchListRequests();
    ASSERT_TRUE(LauncherProcess::AskForGameCheck([&] { return PatchListRequests() > before; }))
        << "the launcher never started the game check";
  }

  int ErrorBoxes() { return ErrorBoxRecords(collector_.Requests()); }

  // What the launcher left behind, for a failure's message.
  std::string Describe() {
    std::string text = "files:\n";
    for (const std::string& folder : {launcher_, game_}) {
      std::vector<std::string> files;
      (void)ListFilesRecursive(folder, {}, &files);
      for (const std::string& file : files) text += "  " + folder + "/" + file + "\n";
    }
    text += "requests:\n" + nginx_->AccessLog();
    std::string trace;
    if (ReadWholeFile(launcher_ + "/save/Log.json", &trace)) text += "Log.json:\n" + trace + "\n";
    text += "telemetry:\n";
    for (const RecordedRequest& request : collector_.Requests()) text += "  " + request.body + "\n";
    return text;
  }

  bool Finished() {
    std::string map;
    return ReadWholeFile(game_ + "/version_map.txt", &map) && map == newMap_ &&
           !FileExists(game_ + "/tmp_version_map.txt");
  }

  // The check fails with the error box; the game stays as it was or with
  // whole new files, never a cut one, under its old map.
  void ExpectFailureKeepsTheGamePlayable() {
    const int before = ErrorBoxes();
    AskForCheck();
    ASSERT_TRUE(Eventually([&] { return ErrorBoxes() > before || Finished(); }, 90s)) << Describe();
    ASSERT_FALSE(Finished()) << "the update went through on a full file system";
    std::string map;
    ASSERT_TRUE(ReadWholeFile(game_ + "/version_map.txt", &map));
    EXPECT_EQ(map, oldMap_);
    auto fresh = NewRelease();
    for (const auto& [name, bytes] : OldRelease()) {
      std::string installed;
      ASSERT_TRUE(ReadWholeFile(game_ + "/" + name, &installed)) << name;
      EXPECT_TRUE(installed == bytes || installed == fresh[name]) << name << " is neither old nor new";
    }
    for (const auto& entry : fs::recursive_directory_iterator(game_)) {
      const std::string name = fs::relative(entry.path(), game_).string();
      if (!entry.is_regular_file() || name == "version_map.txt" || name == "tmp_version_map.txt") continue;
      EXPECT_TRUE(fresh.count(name) != 0) << "stray file in the game folder: " << name;
    }
  }

  void ExpectCompletesAfterGrowing(SmallFileSystem& small) {
    ASSERT_TRUE(small.Resize(small.Used() + 64 * 1048576));
    for (int chain = 0; chain < 2 && !Finished(); ++chain) {
      const int before = ErrorBoxes();
      AskForCheck();
      (void)Eventually([&] { return Finished() || ErrorBoxes() > before; }, 90s);
    }
    ASSERT_TRUE(Finished());
    for (const auto& [name, bytes] : NewRelease()) {
      std::string installed;
      EXPECT_TRUE(ReadWholeFile(game_ + "/" + name, &installed) && installed == bytes) << name;
    }
  }

  TempHome home_;
  TempFolder served_;
  FaultServer collector_;
  std::unique_ptr<NginxServer> nginx_;
  std::string oldMap_, newMap_;
  std::string launcher_, game_;
  LauncherProcess launcher_process_;
};

TEST_F(DiskFull, DownloadFillsTheFileSystemThenTheUpdateCompletesOnceSpaceIsFreed) {
  SmallFileSystem small;
  std::string reason;
  if (!small.Mount(launcher_, 256 * 1048576, &reason)) GTEST_SKIP() << reason;
  Install(launcher_ + "/Zerathyn Game");
  // Room for the launcher's own files but not for the new release's downloads.
  ASSERT_TRUE(small.Resize(small.Used() + 400 * 1024));
  StartLauncher();
  ExpectFailureKeepsTheGamePlayable();
  ExpectCompletesAfterGrowing(small);
}

TEST_F(DiskFull, ApplyFillsTheGameFolderThenTheUpdateCompletesOnceSpaceIsFreed) {
  SmallFileSystem small;
  std::string reason;
  const std::string game = home_.Join("games/Zerathyn");
  if (!small.Mount(game, 256 * 1048576, &reason)) GTEST_SKIP() << reason;
  Install(game);
  // The downloads land in the launcher's update folder on another file
  // system; moving them into the game folder copies them and runs out.
  ASSERT_TRUE(small.Resize(small.Used() + 300 * 1024));
  StartLauncher();
  ExpectFailureKeepsTheGamePlayable();
  ExpectCompletesAfterGrowing(small);
}

}  // namespace
}  // namespace zrn::test
