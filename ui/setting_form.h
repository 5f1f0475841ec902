// The settings window: three pages (general, game resources, version) in one
// scrolling list with a column of tab labels that jump to a page and follow
// the scrolling. The general page edits a private copy of the user settings
// that is applied only on confirm; the other pages act at once. Opened by the
// main window as its modal child; found by class name for 2027 and 2126. UI
// thread; owned by the kit's window stack.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/user_settings.h"
#include "kit/ui/list_box.h"
#include "kit/ui/window_impl_base.h"

namespace zrn::ui {

namespace SettingComponents {
class TabLabel;
class TabPage;
}  // namespace SettingComponents

class SettingHost;

class SettingForm : public kit::ui::WindowImplBase {
 public:
  // 1 confirmed, 0 cancelled; posted after the window closed.
  using AnswerCallback = std::function<void(int answer)>;

  SettingForm(kit::ui::GlobalManager& global, SettingHost& host, AnswerCallback answer = {});
  ~SettingForm() override;

  // Creates the window owned by `owner`, disables the owner, centres and
  // shows it with the focus. Null when the skin cannot be read.
  static SettingForm* Open(kit::ui::Window& owner, SettingHost& host, AnswerCallback answer = {});
  // The open settings window, or null.
  [[nodiscard]] static SettingForm* Find(kit::ui::GlobalManager& global);
  using kit::ui::Window::Find;

  std::string className() const override;
  std::string skinFolder() const override;
  std::string skinFile() const override;

  // Message 2126 of the main window: every page refreshes.
  void RefreshPages();
  void Confirm();
  void Cancel();

  SettingHost& settingHost() const { return host_; }
  UserSettings& settingsCopy() { return copy_; }
  // The page whose label is highlighted, -1 before the first.
  int highlightedPage() const { return highlighted_; }
  [[nodiscard]] SettingComponents::TabPage* page(int index) const;

 protected:
  void InitWindow() override;
  bool OnKeyDown(kit::ui::Key key) override;
  void OnSysCommand(int command) override;
  void OnClose() override;

 private:
  void CreatePages();
  void ShowPage(int index);
  void HighlightLabel(int index);
  void FollowScrolling();
  void Finish(int answer);
  bool OnRootClick(const kit::ui::EventArgs& args);

  SettingHost& host_;
  AnswerCallback answer_;
  UserSettings copy_;
  kit::ui::ListBox* labels_ = nullptr;
  kit::ui::ListBox* pages_ = nullptr;
  std::vector<SettingComponents::TabLabel*> labelItems_;
  std::vector<SettingComponents::TabPage*> pageItems_;
  int highlighted_ = -1;
};

}  // namespace zrn::ui
