/*
 * Sets up a launcher folder inside a temporary home, copies the built skin archive into it, and
 * connects a headless host, a launcher context, the skin and the dialog service. The constructor
 * only creates the folder, the global manager and the context. StartContext writes the settings
 * and then calls InitContext, which loads the skin and installs the dialog presenter and the text
 * lookup; OpenMain needs all of that. StartWorker is separate, so tests that only need windows run
 * without the state machine. Teardown goes in reverse order.
 */
#include "tests/ui/main/main_fixture.h"

#include "kit/base/thread_manager.h"
#include "files/file_io.h"
#include "states/state_names.h"

namespace zrn::ui::test {

MainUiTest::MainUiTest() {
  home_.WriteFile("launcher/.keep", "");
  EXPECT_TRUE(CopyFileReplacing(zrn::test::BinDir() + "/resources.zip", Launcher("resources.zip")));
  global_ = std::make_unique<kit::ui::GlobalManager>(host_, Launcher());
  context_ = std::make_unique<LauncherContext>(downloader_);
}

MainUiTest::~MainUiTest() {
  // The main window is closed only while it is still registered and not already closing, so a test
  // that closed it itself is left alone.
  if (main_ != nullptr && global_->windows().Contains(main_) && !main_->closing()) main_->Close(0);
  if (worker_) worker_->Stop();
  worker_.reset();
  if (context_) {
    // The presenter and the lookup capture `dialogs_` and `resources_` of this fixture, which are
    // destroyed right after this destructor, so the context must drop them first.
    context_->SetDialogPresenter(nullptr);
    context_->SetTextLookup({});
  }
  global_->windows().FreeClosed();
}

std::string MainUiTest::Launcher(const std::string& relative) const {
  // An empty `relative` gives the launcher folder itself, and any other value gives a path under
  // it.
  return home_.Join(relative.empty() ? "launcher" : "launcher/" + relative);
}

void MainUiTest::WriteSettings(bool closeToHide) {
  home_.WriteFile("launcher/save/EnvConfig.json",
                  std::string("{\"languageType\": 0, \"gamePath\": \"") + Launcher("Zerathyn Game") +
                      "\", \"closeToHide\": " + (closeToHide ? "true" : "false") + "}");
}

void MainUiTest::StartContext(bool firstRun) {
  // On a first run no settings file is written; an existing one is always kept.
  if (!firstRun && !FileExists(Launcher("save/EnvConfig.json"))) WriteSettings(false);
  // A gate nobody listens on: the start-up check fails at once and rests.
  home_.WriteFile("launcher/save/setting.json", R"({"GateURLs": ["http://127.0.0.1:9/gate/"]})");
  InitContext();
}

void MainUiTest::InitContext() {
  ContextOptions options;
  options.launcherFolder = Launcher();
  options.root = Launcher();
  options.localeLanguage = [] { return 0; };
  context_->Init(options);
  global_->SetChannel(context_->channel());
  resources_ = std::make_unique<SkinResources>(*global_, *context_, Launcher(), std::string_view());
  ASSERT_TRUE(resources_->Startup(context_->settings().languageCode));
  ASSERT_TRUE(resources_->LoadCommonConfig());
  dialogs_ = std::make_unique<DialogService>(*global_, [this]() -> kit::ui::Window* { return main_; });
  context_->SetDialogPresenter(dialogs_.get());
  context_->SetTextLookup([this](const std::string& id) { return resources_->TextOnAnyThread(id); });
}

void MainUiTest::StartWorker() {
  worker_ = std::make_unique<MiscThread>(context_->MakeWorkerHooks());
  ASSERT_TRUE(worker_->StartWorker());
}

MainForm* MainUiTest::OpenMain(bool browserAvailable) {
  MainFormHooks hooks;
  hooks.browserAvailable = browserAvailable;
  hooks.openUrl = [this](const std::string& url) { opened_.push_back(url); };
  hooks.visibilityChanged = [this](bool visible) { visibility_.push_back(visible); };
  hooks.closed = [this] { ++closed_; };
  hooks.openSettings = [this](kit::ui::WindowImplBase&) { ++settingsOpened_; };
  main_ = MainForm::Open(*global_, *context_, *resources_, std::move(hooks));
  EXPECT_NE(main_, nullptr);
  return main_;
}



bool MainUiTest::WaitForRest() {
  // Rest means the chain's type is the game-entry state.
  return RunUntil([this] { return context_->chainSnapshot().type == states::kTypeEnterGame; });
}

kit::ui::Window* MainUiTest::Top(const std::string& className) const {
  return global_->windows().FindByClassName(className);
}

}  // namespace zrn::ui::test
