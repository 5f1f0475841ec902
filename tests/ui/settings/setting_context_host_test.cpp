// The settings window over the real launcher context: what a confirm writes
// ("EnvConfig.json", the autostart entry, the speed caps, the language flag),
// the game folder choice and the chain a repair starts.
#include <json/json.h>

#include "app/launcher_context.h"
#include "kit/base/plain_message_loop.h"
#include "kit/base/thread_manager.h"
#include "kit/ui/combo.h"
#include "states/state_names.h"
#include "tests/ui/settings/settings_fixture.h"
#include "ui/setting_context_host.h"

namespace zrn::ui::test {
namespace {

// Parses `text` as JSON; a parse failure fails the test with the reader's errors but still returns
// whatever value was built.
Json::Value ReadJson(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors;
  return value;
}

class ContextHostTest : public SettingsTest {
 protected:
  // Builds a real launcher context in the temporary home, with the worker thread slot filled by
  // `worker_` and the locale hook always answering 0.
  ContextHostTest() {
    kit::ThreadManager::RegisterThread(kit::kThreadWorker, &worker_);
    ContextOptions options;
    options.launcherFolder = home_.Join("launcher");
    options.root = home_.Join("launcher");
    options.localeLanguage = [] { return 0; };
    // Creates the launcher folder before Init runs; the first test expects Init to leave a
    // non-empty "save/EnvConfig.json" there.
    home_.WriteFile("launcher/.keep", "");
    context_.Init(options);
    // This one thread plays both sides: the UI thread, but for running the
    // worker's tasks.
    loop_.ActAsUiThread();
  }
  // Clears the worker slot so no later test finds this fixture's loop registered after it is
  // destroyed.
  ~ContextHostTest() override { kit::ThreadManager::UnregisterThread(kit::kThreadWorker); }

  SettingForm* OpenOverContext() {
    form_ = SettingForm::Open(*owner_, host_under_test_);
    EXPECT_NE(form_, nullptr);
    if (form_ != nullptr) input_ = std::make_unique<kit::ui::InputSimulator>(*form_);
    return form_;
  }
  // Runs what the UI posted to the worker, on this thread.
  void RunWorkerTasks() {
    // The quit task goes in after everything already posted, so Run returns once the queued work
    // has run; the thread is then handed back to its UI role.
    worker_.PostTask([&] { worker_.Quit(); });
    kit::ThreadManager::RegisterThread(kit::kThreadWorker, &worker_);
    worker_.Run();
    loop_.ActAsUiThread();
  }
  std::string AutostartFile() const { return home_.ReadFile("config/autostart/ZRNLauncher.desktop"); }

  zrn::test::TempHome home_;
  kit::PlainMessageLoop worker_;
  Downloader downloader_;
  // `downloader_` is declared first so it is built before the context and the host that take it by
  // reference; reordering these members would hand them an unbuilt object.
  LauncherContext context_{downloader_};
  std::vector<std::string> links_;
  // The host under test writes through the real context, and its link callback records each key in
  // `links_`.
  SettingContextHost host_under_test_{context_, downloader_, "/opt/zerathyn/launcher.exe",
                                      [this](const std::string& key) { links_.push_back(key); }};
};

TEST_F(ContextHostTest, ConfirmWritesTheSettingsFileAndTheAutostartEntry) {
  const std::string settingsFile = home_.Join("launcher/save/EnvConfig.json");
  // Init has already written a settings file, so the checks after confirm compare against a file
  // that existed before the window opened.
  ASSERT_FALSE(home_.ReadFile("launcher/save/EnvConfig.json").empty());
  EXPECT_TRUE(AutostartFile().empty());
  ASSERT_NE(OpenOverContext(), nullptr);
  ScrollIntoView("checkbox_start");
  ASSERT_TRUE(input_->Click("checkbox_start"));
  ASSERT_TRUE(input_->Click("option_trayicon"));
  ScrollIntoView("option_limit_speed");
  ASSERT_TRUE(input_->Click("option_limit_speed"));
  // The field caps typed values, so "99999" is saved below as 10240.
  Retype("text_speed", "99999");
  auto* combo = form_->Find<kit::ui::Combo>("combo_set_language");
  ASSERT_TRUE(combo->SelectItem(2, true));  // Deutsch
  EXPECT_FALSE(context_.settings().automaticStart) << "nothing applies before confirm";
  ASSERT_TRUE(input_->Click("btn_confirm"));
  ASSERT_TRUE(Closed());

  const Json::Value saved = ReadJson(home_.ReadFile("launcher/save/EnvConfig.json"));
  EXPECT_TRUE(saved["automaticStart"].asBool());
  EXPECT_TRUE(saved["closeToHide"].asBool());
  EXPECT_TRUE(saved["downloadLimit"].asBool());
  EXPECT_EQ(saved["downloadSpeed"].asInt(), 10240);
  // Combo item 2 is expected to store language type 15 and, on the context, the code "de".
  EXPECT_EQ(saved["languageType"].asInt(), 15);
  EXPECT_NE(AutostartFile().find("/opt/zerathyn/launcher.exe"), std::string::npos);
  EXPECT_EQ(context_.settings().languageCode, "de");
  // A language change on confirm raises the flag here; the second confirm below leaves the
  // language alone, and the flag then reads false.
  EXPECT_TRUE(context_.TakeLanguageChanged());

  // Turning it off again removes the entry.
  ASSERT_NE(OpenOverContext(), nullptr);
  ScrollIntoView("checkbox_start");
  ASSERT_TRUE(input_->Click("checkbox_start"));
  // Confirm is called directly here rather than through the button; the autostart entry must
  // disappear and the file must record the change.
  form_->Confirm();
  EXPECT_TRUE(AutostartFile().empty());
  EXPECT_FALSE(ReadJson(home_.ReadFile("launcher/save/EnvConfig.json"))["automaticStart"].asBool());
  EXPECT_FALSE(context_.TakeLanguageChanged());
}

TEST_F(ContextHostTest, CancelLeavesFileAndLanguageAlone) {
  const std::string before = home_.ReadFile("launcher/save/EnvConfig.json");
  ASSERT_NE(OpenOverContext(), nullptr);
  // Selecting item 1 only changes the window's copy; Cancel must leave both the file bytes and the
  // context's language type untouched.
  ASSERT_TRUE(form_->Find<kit::ui::Combo>("combo_set_language")->SelectItem(1, true));
  form_->Cancel();
  EXPECT_EQ(home_.ReadFile("launcher/save/EnvConfig.json"), before);
  EXPECT_FALSE(context_.TakeLanguageChanged());
  EXPECT_EQ(context_.settings().languageType, 0);
}

TEST_F(ContextHostTest, AChosenGameFolderIsSavedAtOnce) {
  home_.WriteFile("games/Zerathyn/ZERATHYN.exe", "game");
  const std::string folder = home_.Join("games/Zerathyn");
  ASSERT_NE(OpenOverContext(), nullptr);
  // Two picker answers are queued in order: first a folder without the game executable, then the
  // one holding it; 1 marks an accepted pick.
  host_.QueueFolderAnswer(1, home_.Join("games"));
  host_.QueueFolderAnswer(1, folder);
  ScrollIntoView("btn_find_game");
  ASSERT_TRUE(input_->Click("btn_find_game"));
  Drain();
  // The refused pick must leave the game path alone and raise a message box owned by the settings
  // window.
  EXPECT_NE(context_.settings().gamePath, home_.Join("games")) << "a folder without the game is refused";
  kit::ui::Window* notice = global_->windows().top();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->className(), "MsgBox");
  EXPECT_EQ(notice->owner(), form_);
  // Escape closes the notice, returning the settings window to the top so the second click reaches
  // it.
  notice->DispatchKeyDown(kit::ui::Key::kEscape);
  ASSERT_EQ(global_->windows().top(), form_);
  ASSERT_TRUE(input_->Click("btn_find_game"));
  Drain();
  EXPECT_EQ(context_.settings().gamePath, folder);
  // The chosen folder is written to the settings file at once, without a confirm.
  EXPECT_EQ(ReadJson(home_.ReadFile("launcher/save/EnvConfig.json"))["gamePath"].asString(), folder);
  form_->Cancel();
  // The folder was saved when it was picked, so Cancel, which only drops the window's copy, keeps
  // it.
  EXPECT_EQ(context_.settings().gamePath, folder) << "cancelling does not undo the folder";
}

TEST_F(ContextHostTest, RepairForgetsTheInstalledMapAndStartsAGameCheck) {
  home_.WriteFile("games/Zerathyn/ZERATHYN.exe", "game");
  home_.WriteFile("games/Zerathyn/version_map.txt", "map");
  // The context is pointed at a folder holding both the executable and a version map before the
  // window opens.
  UserSettings settings = context_.settings();
  settings.gamePath = home_.Join("games/Zerathyn");
  context_.SetSettings(settings);
  ASSERT_NE(OpenOverContext(), nullptr);
  ScrollIntoView("btn_repair_game");
  ASSERT_TRUE(input_->Click("btn_repair_game"));
  EXPECT_TRUE(Closed());
  // The repair click empties the installed map at once; the game check itself only runs once the
  // worker tasks are run below.
  EXPECT_TRUE(home_.ReadFile("games/Zerathyn/version_map.txt").empty());
  // The repair posts its work to the worker; running it lets the context's state machine move to
  // the prepare state in game mode.
  RunWorkerTasks();
  ASSERT_NE(context_.machine().current(), nullptr);
  EXPECT_EQ(context_.machine().currentType(), states::kTypePrepare);
  EXPECT_TRUE(context_.machine().current()->gameMode());
  // Empties the state machine before the fixture tears the context down.
  context_.machine().Clear();
}

TEST_F(ContextHostTest, AgreementAndPrivacyGoThroughTheLinkOpener) {
  ASSERT_NE(OpenOverContext(), nullptr);
  ScrollIntoView("btn_agreement");
  ASSERT_TRUE(input_->Click("btn_agreement"));
  ASSERT_TRUE(input_->Click("btn_privacy"));
  // Each click hands its link key to the opener callback given to the host, in click order.
  EXPECT_EQ(links_, (std::vector<std::string>{"Service", "Privacy"}));
}

}  // namespace
}  // namespace zrn::ui::test
