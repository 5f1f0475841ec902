// Entry of launcher.exe: fixes the working folder, dispatches the
// maintenance command lines, keeps one interactive launcher per user and
// runs the UI thread with its windows until the launcher closes. The exit code is always 0.
#include <unistd.h>

#include <string>
#include <vector>

#include "app/browser_runtime.h"
#include "app/launch_command.h"
#include "app/launcher_app.h"
#include "app/single_instance.h"
#include "selfupdate/make_version.h"
#include "selfupdate/self_replace.h"
#include "platform/executable_path.h"
#include "kit/ui/startup_trace.h"
#include "ui/launcher_ui.h"
#include "zrn_embedded/resources_zip.h"

int main(int argc, char** argv) {
  kit::ui::StartupTrace::Mark("main");
  std::string folder;
  if (zrn::platform::ExecutableFolder(&folder)) (void)chdir(folder.c_str());

  zrn::LaunchCommand command = zrn::ParseLaunchCommand(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.mode) {
    case zrn::LaunchCommand::Mode::kReplace:
      zrn::FinishReplace(command.source, command.target, command.program);
      return 0;
    case zrn::LaunchCommand::Mode::kMakeVersion:
      zrn::MakeVersion(".", command.version);
      return 0;
    case zrn::LaunchCommand::Mode::kInteractive:
      break;
  }

  zrn::SingleInstance instance;
  if (instance.Acquire() != zrn::SingleInstance::Outcome::kFirst) return 0;

  kit::ui::StartupTrace::Mark("single instance");
  zrn::BrowserRuntime browser(folder.empty() ? "." : folder);
  zrn::ui::LauncherUi ui(zrn::embedded::resources_zip(), browser.started() ? browser.dataFolder() : "");
  kit::ui::StartupTrace::Mark("host made");
  zrn::RunLauncher(command, ui);
  return 0;
}
