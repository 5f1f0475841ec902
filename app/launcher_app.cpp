#include "app/launcher_app.h"

#include <memory>

#include "app/carried_fonts.h"
#include "app/launcher_context.h"
#include "app/main_thread.h"
#include "app/main_window_endpoint.h"
#include "app/shutdown_signals.h"
#include "platform/window_messages.h"
#include "kit/base/thread_manager.h"
#include "selfupdate/font_installer.h"
#include "platform/fonts.h"
#include "telemetry/telemetry.h"

namespace zrn {

void RunLauncher(const LaunchCommand& command, LauncherView& view) {
  ShutdownSignals::Block();
  std::unique_ptr<MainWindowEndpoint> endpoint;
  MainThread* running = nullptr;
  LauncherContext& context = LauncherContext::Instance();
  // Outlives the worker: records posted until its end are still built.
  telemetry::Telemetry telemetry(context, Downloader::Instance());
  context.SetTelemetrySink(&telemetry);

  // The main window is gone: it is no longer reachable and the UI loop ends.
  auto endUi = [&] {
    context.SetMainWindow(0, {});
    endpoint.reset();
    running->QuitLoop();
  };

  UiHooks hooks;
  hooks.initContext = [&] {
    ContextOptions options;
    options.languageOverride = command.languageOverride;
    options.installFonts = [&] {
      // Without all four fonts the kit keeps its fallback family.
      if (InstallFonts(CarriedFonts(), platform::UserFontFolder())) {
        view.SelectFonts(context.settings().languageType, command.TextAntiAlias());
      }
    };
    context.Init(options);
  };
  hooks.worker = [&] { return context.MakeWorkerHooks(); };
  hooks.createUi = [&] {
    endpoint = std::make_unique<MainWindowEndpoint>([&](uint32_t message, int64_t wparam, int64_t lparam) {
      // The registry's foreground switch is the show message of the window.
      if (message == kMsgActivateWindow) return view.Deliver(kMsgShowLauncher, 0, 0);
      return view.Deliver(message, wparam, lparam);
    });
    const int64_t handle = endpoint->Open() ? endpoint->handle() : 0;
    view.Create(context, handle,
                [&](bool visible) {
                  if (endpoint) endpoint->SetVisible(visible);
                },
                [&] { kit::ThreadManager::PostTask(kit::kThreadUi, endUi); });
  };
  hooks.uiTick = [&] { context.NotifyUi(kMsgUiTick, 0, 0); };
  hooks.releaseUi = [&] { view.Release(); };
  hooks.stopTransfers = [&] { Downloader::Instance().StopRunning(); };
  hooks.afterWorker = [&] { context.AfterWorker(); };
  hooks.requestClose = [&] {
    if (!view.Close()) endUi();
  };
  context.SetCloseRequester(hooks.requestClose);

  MainThread thread(hooks);
  running = &thread;
  ShutdownSignals signals([&] { thread.RequestClose(); });
  thread.RunOnCurrentThread(view.CreateMessageLoop());
  context.SetTelemetrySink(nullptr);
}

}  // namespace zrn
