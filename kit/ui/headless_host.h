// The host without a display: windows keep their state in memory, input is
// simulated by control name, any window renders to PNG, the browser view
// records what it was asked to load, the tray records its menu and the
// folder picker answers what a test queued. The UI loop is a plain loop.
// UI thread.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "kit/ui/host.h"

namespace kit::ui {

class HeadlessHost : public Host {
 public:
  bool headless() const override { return true; }
  std::unique_ptr<kit::MessageLoop> CreateMessageLoop() override;
  std::unique_ptr<HostWindow> CreateHostWindow(Window& window) override;
  std::unique_ptr<BrowserView> CreateBrowserView(HostWindow& parent) override;
  std::unique_ptr<TrayIcon> CreateTrayIcon(const std::string& id) override;
  void PickFolder(HostWindow* owner, const std::string& title, FolderCallback done) override;

  // The answer of the next folder picker: (1, path) or (0, "") for cancel.
  void QueueFolderAnswer(int result, const std::string& path) { folderAnswers_.emplace_back(result, path); }
  const std::string& lastPickerTitle() const { return lastPickerTitle_; }
  // Whether the next browser views have an engine (false = browser off).
  void SetBrowserAvailable(bool available) { browserAvailable_ = available; }

 private:
  std::deque<std::pair<int, std::string>> folderAnswers_;
  std::string lastPickerTitle_;
  bool browserAvailable_ = true;
};

}  // namespace kit::ui
