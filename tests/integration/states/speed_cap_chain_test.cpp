// Patches under the player's speed cap, fetched the way an update fetches
// them: the worker's chain against a real nginx (TLS, HTTP/2) updates an
// installed release to the next by patches while "EnvConfig.json" caps
// downloads at 500 KB/s. The patch files in the update folder, sampled on
// disk, grow at the cap within 10 % over every 2-second window.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "files/json_util.h"
#include "states/state_names.h"
#include "tests/support/launcher_worker/launcher_worker.h"
#include "tests/support/nginx_server.h"
#include "tests/support/publishing/test_release.h"
#include "tests/support/rate_timeline.h"
#include "tests/support/temp_folder.h"
#include "tools/publish/gate_writer.h"

namespace zrn::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kCapKilobytes = 500;
constexpr double kCap = kCapKilobytes * 1024.0;
constexpr int kFiles = 20;

// The ".patch" files below `folder`: name -> size.
std::map<std::string, int64_t> PatchSizes(const std::string& folder) {
  std::map<std::string, int64_t> sizes;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() != ".patch") continue;
    std::error_code sizeError;
    const auto size = fs::file_size(it->path(), sizeError);
    if (!sizeError) sizes[it->path().lexically_relative(folder).string()] = static_cast<int64_t>(size);
  }
  return sizes;
}

// The bytes of the patch files in the update folder, each as large as it
// was ever seen: the update removes them as it applies them.
class PatchBytesOnDisk {
 public:
  explicit PatchBytesOnDisk(std::string folder) : folder_(std::move(folder)) {}
  int64_t Sample() {
    const std::map<std::string, int64_t> now = PatchSizes(folder_);
    applying_ = now.size() < largest_.size();
    for (const auto& [name, size] : now) largest_[name] = std::max(largest_[name], size);
    int64_t total = 0;
    for (const auto& [name, size] : largest_) total += size;
    return total;
  }
  // Patches seen before are gone: every patch has arrived.
  [[nodiscard]] bool applying() const { return applying_; }

 private:
  std::string folder_;
  std::map<std::string, int64_t> largest_;
  bool applying_ = false;
};

// Release N: small files; N+1: each grows by fresh bytes, so each patch
// carries about 176 KiB, 3.5 MB in all: seven seconds at the cap.
std::map<std::string, std::string> Release(bool next) {
  std::map<std::string, std::string> files;
  for (int i = 0; i < kFiles; ++i) {
    std::string bytes = SeededBytes(16 << 10, 100 + i);
    if (next) bytes += SeededBytes(176 << 10, 200 + i);
    files["ZERATHYN_Data/pack" + std::to_string(i) + ".bytes"] = bytes;
  }
  return files;
}

TEST(SpeedCapChainTest, PatchesArriveAtTheCap) {
  TempHome home;
  TempFolder served;
  NginxServer nginx(NginxOptions{.documentRoot = served.path()});
  Json::Value gate(Json::objectValue);
  gate["GateURLs"].append(nginx.BaseUrl() + "gate/");
  gate["CaFile"] = nginx.caFile();
  home.WriteFile("launcher/save/setting.json", JsonToText(gate));
  Json::Value settings(Json::objectValue);
  settings["gamePath"] = home.Join("launcher/game");
  settings["downloadLimit"] = true;
  settings["downloadSpeed"] = kCapKilobytes;
  home.WriteFile("launcher/save/EnvConfig.json", JsonToText(settings));
  auto publish = [&](const std::string& version, bool next, std::vector<std::string> patchFrom) {
    PublishRelease(served.path(), version, Release(next), std::move(patchFrom));
    publish::GateRequest request;
    request.root = served.path();
    request.bases = {nginx.BaseUrl()};
    request.game_version = version;
    std::string path, error;
    ASSERT_TRUE(publish::GateWriter::Write(request, &path, &error)) << error;
  };

  publish("1_0_0", false, {});
  LauncherWorker launcher;
  ASSERT_TRUE(launcher.Start(home.Join("launcher")));
  ASSERT_EQ(launcher.WaitForChainEnd(), states::kTypeEnterGame);
  ASSERT_EQ(launcher.CheckGameAndWait(), states::kTypeEnterGame) << launcher.ErrorText();

  publish("1_0_1", true, {"1_0_0"});
  int64_t total = 0;
  for (const auto& [name, size] : PatchSizes(served.Join("game/1_0_1/patchs/1_0_0"))) total += size;
  ASSERT_GT(total, 3000000);
  launcher.context().CheckGame(false);
  PatchBytesOnDisk patches(home.Join("launcher/update"));
  RateTimeline timeline;
  const auto deadline = RateTimeline::Clock::now() + 60s;
  int64_t arrived = 0;
  while (arrived < total && !patches.applying() && RateTimeline::Clock::now() < deadline) {
    arrived = patches.Sample();
    timeline.Record(arrived);
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(launcher.WaitForChainEnd(), states::kTypeEnterGame) << launcher.ErrorText();
  for (const auto& [name, bytes] : Release(true)) {
    EXPECT_TRUE(home.ReadFile("launcher/game/" + name) == bytes) << name;
  }
  // The last few bytes may have been applied between two samples.
  EXPECT_GT(arrived, total * 99 / 100) << "every patch came through the update folder";
  ExpectPacedAtCap(timeline, arrived, kCap, 0.9);
}

}  // namespace
}  // namespace zrn::test
