#include "app/launcher_app.h"

#include <memory>

#include "app/launcher_context.h"
#include "app/main_thread.h"
#include "app/main_window_endpoint.h"
#include "app/shutdown_signals.h"
#include "app/window_messages.h"
#include "states/game_process.h"
#include "telemetry/telemetry.h"

namespace zrn {

void RunLauncher(const LaunchCommand& command) {
  ShutdownSignals::Block();
  std::unique_ptr<MainWindowEndpoint> endpoint;
  MainThread* running = nullptr;
  LauncherContext& context = LauncherContext::Instance();
  // Outlives the worker: records posted until its end are still built.
  telemetry::Telemetry telemetry(context, Downloader::Instance());
  context.SetTelemetrySink(&telemetry);

  UiHooks hooks;
  hooks.initContext = [&] {
    ContextOptions options;
    options.languageOverride = command.languageOverride;
    context.Init(options);
  };
  hooks.worker = [&] { return context.MakeWorkerHooks(); };
  hooks.createUi = [&] {
    endpoint = std::make_unique<MainWindowEndpoint>([&](uint32_t message, int64_t wparam, int64_t lparam) -> int64_t {
      if (message == kMsgShowLauncher || message == kMsgActivateWindow) endpoint->SetVisible(true);
      // Another program asks for a game check (and a game start with flag 1).
      if (message == kMsgShowLauncher && wparam == 1 && context.ChainIdle()) context.CheckGame(lparam == 1);
      if (message == states::kMsgGameWindow) context.RegisterGameWindow(lparam);
      return 0;
    });
    if (endpoint->Open()) {
      context.SetMainWindow(endpoint->handle(), [](uint32_t, int64_t, int64_t) -> int64_t { return 0; });
    }
  };
  hooks.stopTransfers = [&] { Downloader::Instance().StopRunning(); };
  hooks.afterWorker = [&] { context.AfterWorker(); };
  hooks.requestClose = [&] {
    context.SetMainWindow(0, {});
    endpoint.reset();
    running->QuitLoop();
  };
  context.SetCloseRequester(hooks.requestClose);

  MainThread thread(hooks);
  running = &thread;
  ShutdownSignals signals([&] { thread.RequestClose(); });
  thread.RunOnCurrentThread();
  context.SetTelemetrySink(nullptr);
}

}  // namespace zrn
