/*
 * Implements the pre-download test fixture in two parts: a game window registered under the game's
 * class that records every message the launcher sends, and helpers that drive the main window's
 * pre-download tabs. Start brings up the context, then the worker, then the main window, and waits
 * until the chain rests at the enter-game state. The window receiver appends each message to a
 * list shared under a mutex. WaitFor scans that whole list, while Next consumes it through a
 * cursor; both wake on a condition variable. Hold replaces the worker's state by posting a task to
 * the worker thread.
 */
#include "tests/ui/predownload/predownload_fixture.h"

#include <chrono>

#include "kit/base/thread_manager.h"
#include "kit/ui/input_simulator.h"
#include "kit/ui/label.h"
#include "kit/ui/tab_box.h"
#include "states/state.h"
#include "states/state_names.h"

namespace zrn::ui::test {

namespace {

using namespace std::chrono_literals;

// A chain state that stays where it is (a check or download the test holds).
class HeldState : public states::State {
 public:
  // Enter, Update and Exit do nothing, so once set, the chain keeps reporting this type until
  // another state replaces it.
  HeldState(states::StateHost& host, int32_t type) : State(host, states::kGameMode), type_(type) {}
  int32_t GetType() const override { return type_; }
  void Enter(State*) override {}
  void Update() override {}
  void Exit(State*) override {}

 private:
  int32_t type_;
};

}  // namespace

GameWindow::GameWindow() {
  EXPECT_TRUE(window_.Register("UnityWndClass"));
  // Each message is appended under the lock and every waiter is woken; the sender always gets 0
  // back.
  receiver_ = std::make_unique<platform::WindowReceiver>(&window_, [this](uint32_t m, int64_t w, int64_t l) {
    std::lock_guard<std::mutex> guard(mutex_);
    messages_.push_back({m, w, l});
    changed_.notify_all();
    return int64_t{0};
  });
}

bool GameWindow::WaitFor(uint32_t message, int64_t wParam, int64_t lParam) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The whole list is rescanned on every wake-up, so a message that arrived before the call also
  // counts, and nothing is consumed.
  return changed_.wait_for(lock, 60s, [&] {
    for (const auto& m : messages_) {
      if (m[0] == message && m[1] == wParam && m[2] == lParam) return true;
    }
    return false;
  });
}

bool GameWindow::Next(uint32_t message, std::array<int64_t, 2>* params) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, 60s, [&] {
    // taken_ also moves past messages of other kinds, so a later Next never returns a message this
    // scan has skipped.
    for (; taken_ < messages_.size(); ++taken_) {
      if (messages_[taken_][0] == message) {
        *params = {messages_[taken_][1], messages_[taken_][2]};
        // The loop's own increment does not run on return; without this step the same message
        // would be handed out again.
        ++taken_;
        return true;
      }
    }
    return false;
  });
}



bool PreDownloadUiTest::WaitForRest() {
  return RunUntil([this] { return context_->chainSnapshot().type == states::kTypeEnterGame; });
}

void PreDownloadUiTest::Start() {
  StartContext();
  StartWorker();
  OpenWithPanel();
  // A failed assertion here fails the test but only returns from Start, not from SetUp.
  ASSERT_TRUE(WaitForRest());
  Drain();
}

void PreDownloadUiTest::OpenWithPanel() {
  game_ = std::make_unique<GameWindow>();
  MainFormHooks hooks;
  hooks.openUrl = [](const std::string&) {};
  hooks.makePreDownloadPanel = [this] {
    auto panel = std::make_unique<PreDownloadTabPanel>(*context_);
    // Only a raw pointer is kept here; the panel itself goes to the main window through the hook's
    // return value.
    panel_ = panel.get();
    return std::unique_ptr<PreDownloadPanel>(std::move(panel));
  };
  main_ = MainForm::Open(*global_, *context_, *resources_, std::move(hooks));
  ASSERT_NE(main_, nullptr);
  ASSERT_NE(panel_, nullptr);
}

void PreDownloadUiTest::Hold(int32_t type) {
  // SetState runs on the worker thread, so the UI loop must be pumped until the snapshot shows the
  // new type.
  kit::ThreadManager::PostTask(kit::kThreadWorker,
                               [this, type] { context_->SetState(std::make_unique<HeldState>(*context_, type)); });
  ASSERT_TRUE(RunUntil([&] { return context_->chainSnapshot().type == type; }));
}

MainComponents::TabPreDlc* PreDownloadUiTest::Page(int index) const {
  auto* tab = main_->Find<kit::ui::TabBox>("tab_predlc");
  // Null when the tab box is absent or the item at that index is not a TabPreDlc.
  return tab != nullptr ? dynamic_cast<MainComponents::TabPreDlc*>(tab->GetItemAt(index)) : nullptr;
}

MainComponents::TabPreDlcDownload* PreDownloadUiTest::DownloadPage() const {
  return dynamic_cast<MainComponents::TabPreDlcDownload*>(Page(2));
}

int PreDownloadUiTest::Selected() const { return main_->Find<kit::ui::TabBox>("tab_predlc")->GetCurSel(); }

std::string PreDownloadUiTest::TextOf(int page, const char* name) const {
  auto* label = dynamic_cast<kit::ui::Label*>(Page(page)->FindControl(name));
  // A missing label yields a readable placeholder instead of a crash, so a failed EXPECT_EQ names
  // the control.
  return label != nullptr ? label->DisplayText() : "<missing " + std::string(name) + ">";
}

void PreDownloadUiTest::ClickIn(int page, const char* name) {
  main_->EnsureLayout();
  kit::ui::Control* control = Page(page)->FindControl(name);
  ASSERT_NE(control, nullptr) << name;
  // The click lands at screen coordinates, so a hidden control would receive nothing; this check
  // makes that case fail loudly instead.
  ASSERT_TRUE(control->IsVisibleInTree()) << name;
  kit::ui::InputSimulator(*main_).ClickAt(control->pos().center());
}

std::array<int64_t, 2> PreDownloadUiTest::Ask(uint32_t question) {
  main_->Deliver(question, 0, 0);
  // -99 stays in both slots when no answer comes within the 60 s wait.
  std::array<int64_t, 2> answer{-99, -99};
  EXPECT_TRUE(game_->Next(question + 1, &answer)) << question;
  return answer;
}

}  // namespace zrn::ui::test
