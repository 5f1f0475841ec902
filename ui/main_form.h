// The launcher's main window ("Launcher", skin main/skin.xml): title texts,
// the embedded activity page, the community link bar, the game button with
// the asset panel, the pre-download panel's slot, the tray icon, and the
// policy for closing, hiding to the tray and exiting. Everything else
// reaches it through its numbered messages (2025 to 3025). UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/launcher_context.h"
#include "kit/ui/button.h"
#include "kit/ui/tab_box.h"
#include "kit/ui/tray_icon.h"
#include "kit/ui/window_impl_base.h"
#include "ui/link_opener.h"
#include "ui/pre_download_panel.h"

namespace kit::ui {
class BrowserControl;
}  // namespace kit::ui

namespace zrn::ui {

class SkinResources;
class TabAsset;

// What the launcher plugs into its main window.
struct MainFormHooks {
  // The handle other processes know the window by (0: a local one).
  int64_t handle = 0;
  // Opens the settings window over the main window; empty: nothing opens.
  std::function<void(kit::ui::WindowImplBase& owner)> openSettings;
  // Makes the pre-download panel; empty: the window has none.
  std::function<std::unique_ptr<PreDownloadPanel>()> makePreDownloadPanel;
  // Opens a web address outside the launcher; empty: xdg-open.
  std::function<void(const std::string& url)> openUrl;
  // The window was shown (true) or hidden (false).
  std::function<void(bool visible)> visibilityChanged;
  // The window has closed (its close handler ran): the UI loop may end.
  std::function<void()> closed;
  // Whether the browser engine was started for this run.
  bool browserAvailable = false;
  // The application icon (PNG) for the window and the tray; may be empty.
  std::string iconFile;
};

class MainForm : public kit::ui::WindowImplBase {
 public:
  MainForm(kit::ui::GlobalManager& global, LauncherContext& context, SkinResources& resources,
           MainFormHooks hooks);
  ~MainForm() override;

  // Creates, centres and shows the main window; null when its skin is unreadable.
  static MainForm* Open(kit::ui::GlobalManager& global, LauncherContext& context, SkinResources& resources,
                        MainFormHooks hooks);

  std::string className() const override;
  std::string skinFolder() const override;
  std::string skinFile() const override;

  // The game button's saved text id while a download is paused.
  const std::string& savedGameTextId() const { return savedTextId_; }
  kit::ui::TrayIcon* tray() const { return tray_.get(); }
  // A tray host shows the tray icon: hiding to it leaves a way back.
  [[nodiscard]] bool TrayAvailable() const;
  // The current page of the asset panel, or null.
  [[nodiscard]] TabAsset* currentAssetPage() const;
  // Messages from outside the kit (other processes, the context).
  int64_t Deliver(uint32_t message, int64_t wParam, int64_t lParam) { return SendMessage(message, wParam, lParam); }

  // Opens the address of a key of the common configuration's link table
  // (http and https only).
  void OpenLinkKey(const std::string& key);

 protected:
  void InitWindow() override;
  std::unique_ptr<kit::ui::Control> CreateControl(const std::string& kind) override;
  int64_t HandleMessage(uint32_t message, int64_t wParam, int64_t lParam, bool& handled) override;
  void OnSysCommand(int command) override;
  void OnClose() override;

 private:
  // Set-up steps.
  void SetUpIcon();
  void SetUpGameButton();
  void SetUpPreDownloadPanel();
  void SetUpWebView();
  void BuildLinkBar();
  void SetUpTray();
  // The tray menu's texts in the current language.
  void RefreshTrayMenu();

  // Message handlers.
  void ShowFromTray(int64_t wParam, int64_t lParam);
  void HideToTray();
  // A window hidden in a tray that went away comes back minimised.
  void ReturnToTaskbar();
  void Exit();
  void RefreshAll();
  void RefreshTitles();
  void RefreshGameButton();
  void RouteTransfer(uint32_t message, int64_t wParam, int64_t lParam);
  void ShowPausedGameButton(bool paused);
  // The fallback shown when the activity page cannot load: `text` on the
  // page frame's background.
  [[nodiscard]] static std::string OfflinePage(const std::string& text);
  void LoadActivityPage();
  void ApplyLanguageChange();

  // Player actions.
  void OnGameButton();
  // When the game runs and its window can be activated: activates it, hides
  // the launcher and returns true.
  [[nodiscard]] bool BringRunningGameForward();
  void CloseRequest();
  void CloseAction();
  void OnCloseOption(int answer);
  void OpenUrl(const std::string& url);

  LauncherContext& context_;
  SkinResources& resources_;
  MainFormHooks hooks_;
  std::string savedTextId_;
  kit::ui::Label* title_ = nullptr;
  kit::ui::Label* version_ = nullptr;
  kit::ui::Label* titleMain_ = nullptr;
  kit::ui::Label* titleSub_ = nullptr;
  kit::ui::Button* closeButton_ = nullptr;
  kit::ui::Button* gameButton_ = nullptr;
  kit::ui::TabBox* assets_ = nullptr;
  kit::ui::TabBox* preDownloadTab_ = nullptr;
  std::unique_ptr<PreDownloadPanel> preDownload_;
  kit::ui::BrowserControl* webview_ = nullptr;
  kit::ui::Box* links_ = nullptr;
  std::unique_ptr<kit::ui::TrayIcon> tray_;
  LinkOpener opener_;
};

}  // namespace zrn::ui
