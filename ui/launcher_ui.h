// The launcher's windows for launcher.exe: the host (GTK3 on a display,
// headless without one), the kit's global state, the skin with its common
// configuration, the context's dialogs and text lookup, and the main window.
// Made by the entry, used on the UI thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/launcher_app.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/host.h"
#include "ui/dialog_service.h"
#include "ui/main_form.h"
#include "ui/setting_context_host.h"
#include "ui/skin_resources.h"

namespace zrn::ui {

class LauncherUi : public LauncherView {
 public:
  // `embeddedSkin`: the archive carried by the executable;
  // `browserDataFolder`: where the started browser keeps its data, empty
  // when no browser was started for this run.
  LauncherUi(std::string_view embeddedSkin, const std::string& browserDataFolder);
  ~LauncherUi() override;

  std::unique_ptr<kit::MessageLoop> CreateMessageLoop() override;
  void SelectFonts(int languageType, bool textAntiAlias) override;
  void Create(LauncherContext& context, int64_t handle, std::function<void(bool visible)> visible,
              std::function<void()> closed) override;
  int64_t Deliver(uint32_t message, int64_t wParam, int64_t lParam) override;
  bool Close() override;
  void Release() override;

  kit::ui::Host& host() { return *host_; }
  kit::ui::GlobalManager& global() { return *global_; }
  // The main window while it is open, else null.
  [[nodiscard]] MainForm* mainForm() const;

 private:
  [[nodiscard]] std::string WriteIcon(LauncherContext& context);

  std::string_view embeddedSkin_;
  bool browser_;
  std::unique_ptr<kit::ui::Host> host_;
  std::unique_ptr<kit::ui::GlobalManager> global_;
  std::unique_ptr<SkinResources> resources_;
  std::unique_ptr<DialogService> dialogs_;
  std::unique_ptr<SettingContextHost> settingsHost_;
  LauncherContext* context_ = nullptr;
  MainForm* mainForm_ = nullptr;
};

}  // namespace zrn::ui
