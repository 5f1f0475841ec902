// The launcher context on its own: start-up in a fresh folder, the game
// folder questions, and the pre-download folder bookkeeping.
#include <gtest/gtest.h>

#include "app/launcher_context.h"
#include "files/file_io.h"
#include "files/path_util.h"
#include "states/state_names.h"
#include "tests/support/temp_folder.h"

namespace zrn::test {
namespace {

// Each test writes the launcher folder first and only then calls Init, which reads and writes
// under it.
class LauncherContextTest : public ::testing::Test {
 protected:
  void Init() {
    ContextOptions options;
    options.launcherFolder = home_.Join("launcher");
    options.root = home_.Join("launcher");
    options.localeLanguage = [] { return 2; };  // Japanese: stored, but run in English
    context_.Init(options);
  }

  TempHome home_;
  // Declared before context_, so it is constructed first and outlives the reference context_
  // holds.
  Downloader downloader_;
  LauncherContext context_{downloader_};
};

TEST_F(LauncherContextTest, FirstStartWritesTheRecordsAndPicksTheDefaultGameFolder) {
  home_.WriteFile("launcher/.keep", "");
  Init();
  // With no saved records, the first start writes EnvConfig.json and Log.json and places the game
  // folder inside the launcher folder.
  EXPECT_TRUE(context_.firstRun());
  EXPECT_TRUE(context_.askCloseAction());
  EXPECT_TRUE(FileExists(home_.Join("launcher/save/EnvConfig.json")));
  EXPECT_TRUE(FileExists(home_.Join("launcher/save/Log.json")));
  EXPECT_EQ(context_.settings().languageCode, "en");
  EXPECT_EQ(context_.settings().gamePath, home_.Join("launcher/Zerathyn Game"));
  EXPECT_EQ(context_.channel(), "AppStore");
  EXPECT_EQ(context_.data().gamePath, home_.Join("launcher/Zerathyn Game"));
  EXPECT_FALSE(context_.IsGameInstalled());
  EXPECT_FALSE(context_.HasUnfinishedInstall());
  // The exe marks an installed game, and tmp_version_map.txt marks an install that did not finish.
  home_.WriteFile("launcher/Zerathyn Game/ZERATHYN.exe", "game");
  home_.WriteFile("launcher/Zerathyn Game/tmp_version_map.txt", "{}");
  EXPECT_TRUE(context_.IsGameInstalled());
  EXPECT_TRUE(context_.HasUnfinishedInstall());
  // The overload with a path checks that folder instead of the configured game path.
  EXPECT_FALSE(context_.IsGameInstalled(home_.Join("elsewhere")));
}

TEST_F(LauncherContextTest, GameUpdateAvailableNeedsBothVersions) {
  home_.WriteFile("launcher/.keep", "");
  Init();
  states::StateData& data = context_.data();
  data.localGameVersion = "1_0_0";
  data.targetGameVersion = "";
  // An empty target or one equal to the local version means no update.
  EXPECT_FALSE(context_.GameUpdateAvailable());
  data.targetGameVersion = "1_0_0";
  EXPECT_FALSE(context_.GameUpdateAvailable());
  data.targetGameVersion = "1_0_1";
  EXPECT_TRUE(context_.GameUpdateAvailable());
}

TEST_F(LauncherContextTest, PruningDeletesVersionsTheGameHasReached) {
  home_.WriteFile("launcher/.keep", "");
  Init();
  states::StateData& data = context_.data();
  // "notes" is not a version name; the pruning below drops it from the list but leaves its folder
  // on disk.
  for (const char* name : {"1_2_3", "1_1_3", "1_3_3", "2_0_0", "notes"}) {
    home_.WriteFile(std::string("launcher/update/predownload/") + name + "/file", "x");
    data.preDownloadFolders.push_back(name);
  }
  data.localGameVersion = "";
  // -1 with no local version and -2 with "1_2", which lacks a third part.
  EXPECT_EQ(context_.PruneOldPreDownloads(), -1);
  data.localGameVersion = "1_2";
  EXPECT_EQ(context_.PruneOldPreDownloads(), -2);
  data.localGameVersion = "1_2_3";
  // With 1_2_3 installed, 1_2_3 and 1_1_3 are deleted, giving 2. 1_3_3 and 2_0_0 lie ahead and
  // stay.
  EXPECT_EQ(context_.PruneOldPreDownloads(), 2);
  EXPECT_EQ(data.preDownloadFolders, (std::vector<std::string>{"1_3_3", "2_0_0"}));
  EXPECT_FALSE(IsDirectory(home_.Join("launcher/update/predownload/1_2_3")));
  EXPECT_FALSE(IsDirectory(home_.Join("launcher/update/predownload/1_1_3")));
  EXPECT_TRUE(IsDirectory(home_.Join("launcher/update/predownload/1_3_3")));
  EXPECT_TRUE(IsDirectory(home_.Join("launcher/update/predownload/notes")));
  data.preDownloadFolders.clear();
  // An empty list prunes nothing and yields 0.
  EXPECT_EQ(context_.PruneOldPreDownloads(), 0);
}

TEST_F(LauncherContextTest, PreDownloadFolderIsCompleteOnlyWithItsFinalMapOfTheSameVersion) {
  home_.WriteFile("launcher/.keep", "");
  Init();
  states::StateData& data = context_.data();
  // -1 with no pre-download version, 1 while the folder is incomplete.
  EXPECT_EQ(context_.CheckPreDownloadFolder(), -1);
  data.preDownloadVersion = "1_3_0";
  EXPECT_EQ(context_.CheckPreDownloadFolder(), 1);
  data.preDownloadFolders = {"1_3_0"};
  home_.WriteFile("launcher/update/predownload/1_3_0/tmp_predownload_version_map.txt", "{}");
  EXPECT_EQ(context_.CheckPreDownloadFolder(), 1);
  // The tmp map alone marks the pre-download as unfinished.
  EXPECT_TRUE(context_.PreDownloadUnfinished());
  home_.WriteFile("launcher/update/predownload/1_3_0/predownload_version_map.txt",
                  R"({"version": {"md5": "1_2_9"}})");
  // A final map whose version entry names 1_2_9 does not complete folder 1_3_0.
  EXPECT_EQ(context_.CheckPreDownloadFolder(), 1);
  home_.WriteFile("launcher/update/predownload/1_3_0/predownload_version_map.txt",
                  R"({"a": {"md5": "m", "size": 1}, "version": {"md5": "1_3_0"}})");
  EXPECT_EQ(context_.CheckPreDownloadFolder(), 0);
}

}  // namespace
}  // namespace zrn::test
