// The launcher context's dialog requests turned into windows: message boxes
// and option boxes over the main window (or the window a request names).
// UI thread.
#pragma once

#include <functional>

#include "app/dialog_presenter.h"

namespace kit::ui {
class GlobalManager;
class Window;
}  // namespace kit::ui

namespace zrn::ui {

class DialogService : public DialogPresenter {
 public:
  using MainWindow = std::function<kit::ui::Window*()>;

  DialogService(kit::ui::GlobalManager& global, MainWindow mainWindow)
      : global_(global), mainWindow_(std::move(mainWindow)) {}

  // The box's yes answers states::kAnswerYes, any other end kAnswerNo.
  void ShowMessageBox(states::DialogRequest request) override;
  // The chosen index; nothing when the box is closed without an answer.
  void ShowOptionsBox(const std::string& content, const std::string& groupName,
                      const std::vector<std::string>& options, const std::string& okButton,
                      std::function<void(int32_t)> callback) override;

 private:
  kit::ui::GlobalManager& global_;
  MainWindow mainWindow_;
};

}  // namespace zrn::ui
