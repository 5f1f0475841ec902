// The pre-download as a player starts it: the main window with its panel on
// the headless host, the real worker and transfer engine, and nginx (TLS,
// HTTP/2) serving releases made by the publishing tool. Version 1_0_0 is
// installed, 1_0_1 is announced as the next release; the offer page's button
// and the confirmation window start it, the panel follows it to the
// finished page and the game hears about it. Then 1_0_1 is published as
// current and the update fetches none of the files again.
#include <gtest/gtest.h>

#include <map>

#include "kit/ui/button.h"
#include "kit/ui/input_simulator.h"
#include "kit/ui/label.h"
#include "kit/ui/tab_box.h"
#include "files/file_io.h"
#include "files/json_util.h"
#include "files/md5.h"
#include "states/state_names.h"
#include "tests/support/nginx_server.h"
#include "tests/support/publishing/test_release.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/predownload/predownload_fixture.h"
#include "tools/publish/gate_writer.h"
#include "ui/pre_download_names.h"
#include "ui/pre_download_tab_panel.h"
#include "ui/predlc_tab.h"
#include "ui/ui_names.h"

namespace zrn::ui::test {
namespace {

std::map<std::string, std::string> ReleaseN() {
  return {{"ZERATHYN.exe", zrn::test::SeededBytes(20000, 1)}, {"ZERATHYN_Data/level0", zrn::test::SeededBytes(300000, 2)}, {"notes.txt", "first"}};
}

std::map<std::string, std::string> ReleaseNext() {
  auto files = ReleaseN();
  files["ZERATHYN_Data/level0"][1000] ^= 0x5a;
  files["notes.txt"] = "second notes";
  files["ZERATHYN_Data/level1"] = zrn::test::SeededBytes(2000000, 4);
  return files;
}

class PanelPreDownload : public PreDownloadUiTest {
 protected:
  void SetUp() override {
    nginx_ = std::make_unique<zrn::test::NginxServer>(zrn::test::NginxOptions{.documentRoot = served_.path()});
    gameFolder_ = Launcher("Zerathyn Game");
    Json::Value gate(Json::objectValue);
    gate["GateURLs"].append(nginx_->BaseUrl() + "gate/");
    gate["CaFile"] = nginx_->caFile();
    home_.WriteFile("launcher/save/setting.json", JsonToText(gate));
    Json::Value settings(Json::objectValue);
    settings["gamePath"] = gameFolder_;
    settings["languageType"] = 0;
    home_.WriteFile("launcher/save/EnvConfig.json", JsonToText(settings));
  }

  void Publish(const std::string& version, const std::map<std::string, std::string>& files) {
    zrn::test::PublishRelease(served_.path(), version, files);
  }

  void WriteGate(const std::string& current, const std::string& next, bool includeMap) {
    publish::GateRequest request;
    request.root = served_.path();
    request.bases = {nginx_->BaseUrl()};
    request.game_version = current;
    request.next_version = next;
    request.include_map = includeMap;
    std::string path, error;
    ASSERT_TRUE(publish::GateWriter::Write(request, &path, &error)) << error;
  }

  // The launcher as launcher.exe starts it, with the panel in its main window.
  void StartLauncher() {
    InitContext();
    StartWorker();
    OpenWithPanel();
    ASSERT_TRUE(WaitForRest());
  }

  bool ChainRestsAfterCheck() {
    context_->CheckGame(false);
    // The check's first state replaces the resting one before the chain rests again.
    if (!RunUntil([this] { return context_->chainSnapshot().type != states::kTypeEnterGame; })) return false;
    return RunUntil([this] {
      const int32_t type = context_->chainSnapshot().type;
      return type == states::kTypeEnterGame || type == states::kTypeException;
    }) && context_->chainSnapshot().type == states::kTypeEnterGame;
  }


  size_t FileRequests() const {
    const std::string log = nginx_->AccessLog();
    size_t count = 0;
    for (const char* part : {"/game/1_0_1/ZERATHYN", "/game/1_0_1/notes"}) {
      for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++count;
    }
    return count;
  }

  zrn::test::TempFolder served_;
  std::unique_ptr<zrn::test::NginxServer> nginx_;
  std::string gameFolder_;
};

TEST_F(PanelPreDownload, StartedFromThePanelItCompletesAndTheUpdateFetchesNothingAgain) {
  Publish("1_0_0", ReleaseN());
  WriteGate("1_0_0", "", false);
  StartLauncher();
  ASSERT_TRUE(ChainRestsAfterCheck());
  std::string notes;
  ASSERT_TRUE(ReadWholeFile(gameFolder_ + "/notes.txt", &notes));
  ASSERT_EQ(notes, "first");

  Publish("1_0_1", ReleaseNext());
  WriteGate("1_0_0", "1_0_1", false);
  // The resting state's poll offers the next release on its own schedule
  // (every half hour); its message is what the panel waits for.
  main_->Deliver(kMsgPreDownloadPage, kPreDlcPageBefore, 0);
  ASSERT_EQ(Selected(), kPreDlcPageBefore);
  ClickIn(kPreDlcPageBefore, kCtrlButton);
  kit::ui::Window* form = Top(kPreDlcFormClass);
  ASSERT_NE(form, nullptr);
  kit::ui::InputSimulator(*form).Click(kCtrlConfirm);

  const std::string folder = Launcher("update/predownload/1_0_1");
  ASSERT_TRUE(RunUntil([&] { return FileExists(folder + "/predownload_version_map.txt"); }));
  ASSERT_TRUE(RunUntil([&] { return Selected() == kPreDlcPageFinish && !context_->chainSnapshot().preDownloading; }));
  EXPECT_EQ(TextOf(kPreDlcPageFinish, kCtrlInfo), "Completed");
  EXPECT_FALSE(FileExists(folder + "/tmp_predownload_version_map.txt"));
  // The transfer engine's numbers reached the download page while the files came.
  EXPECT_GT(DownloadPage()->total(), 0);
  EXPECT_TRUE(FileExists(folder + "/" + Md5Hex(ReleaseNext()["ZERATHYN_Data/level1"])));
  EXPECT_TRUE(game_->WaitFor(kMsgPreDownloadStatus, 0, kGameStatusRunning)) << "the files' start was announced";
  EXPECT_TRUE(game_->WaitFor(kMsgPreDownloadStatus, 0, kGameStatusComplete));

  const size_t fetched = FileRequests();
  EXPECT_GT(fetched, 0u);
  WriteGate("1_0_1", "", true);
  ASSERT_TRUE(ChainRestsAfterCheck());
  for (const auto& [name, bytes] : ReleaseNext()) {
    std::string installed;
    ASSERT_TRUE(ReadWholeFile(gameFolder_ + "/" + name, &installed)) << name;
    EXPECT_EQ(installed, bytes) << name;
  }
  EXPECT_EQ(FileRequests(), fetched) << "every file came from the pre-download folder";
}

}  // namespace
}  // namespace zrn::ui::test
