// The state slots: the same-type rule, tagged delivery and the error box.
#include <gtest/gtest.h>

#include "states/exception_state.h"
#include "states/prepare_state.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/states/fake_host.h"

namespace zrn::states::test {
namespace {

// A state that records what happens to it.
class ProbeState : public State {
 public:
  // The log is borrowed, not owned, so it must outlive every probe that writes to it.
  ProbeState(StateHost& host, int32_t mode, int32_t type, std::vector<std::string>* log, std::string name)
      : State(host, mode), type_(type), log_(log), name_(std::move(name)) {}
  // Logging destruction lets the tests see whether the machine frees a replaced state before or
  // after the new one enters.
  ~ProbeState() override { log_->push_back(name_ + " destroyed"); }
  int32_t GetType() const override { return type_; }
  // The "after" suffix marks a non-null previous state, so the first state set logs a bare
  // "enter".
  void Enter(State* previous) override { log_->push_back(name_ + " enter" + (previous ? " after" : "")); }
  void Update() override { log_->push_back(name_ + " update"); }
  // The "before" suffix marks a non-null next state, so StopPreDownload shows up as a bare "pre
  // exit".
  void Exit(State* next) override { log_->push_back(name_ + " exit" + (next ? " before" : "")); }
  void OnFileDone(int32_t code, const std::string&, const std::string&) override {
    log_->push_back(name_ + " file " + std::to_string(code));
  }
  void OnRequestDone(int32_t code, const std::string&, const std::string& body, const std::string&) override {
    log_->push_back(name_ + " request " + std::to_string(code) + " " + body);
  }

  // Exposes the protected Fail so tests can set an error on a probe directly.
  void Fails(int32_t code, const std::string& text, const std::string& detail) { Fail(code, text, detail); }

 private:
  int32_t type_;
  std::vector<std::string>* log_;
  std::string name_;
};

class StateMachineTest : public ::testing::Test {
 protected:
  std::unique_ptr<ProbeState> Probe(int32_t mode, int32_t type, const std::string& name) {
    return std::make_unique<ProbeState>(host_, mode, type, &log_, name);
  }

  // log_ is declared before host_, so it is destroyed after it, and the destructors of the host's
  // states still have a log to write to. folder_ likewise precedes host_, whose initializer reads
  // folder_.path().
  std::vector<std::string> log_;  // outlives the host's states
  TempFolder folder_;
  FakeHost host_{folder_.path()};
};

// The expected order is: the old state exits knowing the next one, the new state enters knowing
// the previous one, and only then is the old state destroyed.
TEST_F(StateMachineTest, ReplacementExitsOldEntersNewThenDestroysOld) {
  host_.machine.SetState(Probe(kGameMode, kTypePrepare, "a"));
  host_.machine.SetState(Probe(kGameMode, kTypeRequestRemote, "b"));
  EXPECT_EQ(log_, (std::vector<std::string>{"a enter", "a exit before", "b enter after", "a destroyed"}));
}

// A second state of the same type is dropped when the mode is also the same. A change of mode in
// either direction replaces it.
TEST_F(StateMachineTest, SameTypeIsIgnoredUnlessTheModeChanges) {
  struct Case {
    int32_t firstMode;
    int32_t secondMode;
    bool replaced;
  };
  for (const Case& c : {Case{kGameMode, kGameMode, false}, Case{kLauncherMode, kLauncherMode, false},
                        Case{kLauncherMode, kGameMode, true}, Case{kGameMode, kLauncherMode, true}}) {
    // Each case uses a fresh machine so the first SetState always takes effect.
    StateMachine machine;
    machine.SetState(Probe(c.firstMode, kTypePrepare, "first"));
    machine.SetState(Probe(c.secondMode, kTypePrepare, "second"));
    EXPECT_EQ(machine.current()->mode(), c.replaced ? c.secondMode : c.firstMode);
  }
}

// Only replacements that happen are traced, starting from "None". The ignored same-type state, the
// pre-download slot and Clear add no lines.
TEST_F(StateMachineTest, EachTransitionIsTracedByNameAndIgnoredOnesAreNot) {
  std::vector<std::string> trace;
  StateMachine machine;
  machine.SetTrace([&trace](const std::string& line) { trace.push_back(line); });
  machine.SetState(Probe(kGameMode, kTypePrepare, "prepare"));
  machine.SetState(Probe(kGameMode, kTypePrepare, "same type, same mode"));
  machine.SetState(Probe(kGameMode, kTypeCheckVersion, "check"));
  machine.SetState(Probe(kGameMode, kTypeEnterGame, "rest"));
  machine.StartPreDownload(Probe(kGameMode, kTypePreDownload, "pre"));
  machine.Clear();
  EXPECT_EQ(trace, (std::vector<std::string>{"None -> Prepare", "Prepare -> CheckVersion", "CheckVersion -> EnterGame"}));
}

// A result reaches a state only when its tag equals the current state's type. DeliverSpeedSample
// reports whether anyone took the sample. Once "download" is replaced, results still tagged with
// its type are dropped.
TEST_F(StateMachineTest, ResultsReachOnlyTheCurrentStateOfTheirTag) {
  host_.machine.SetState(Probe(kGameMode, kTypeDownloadFiles, "download"));
  host_.machine.DeliverFileDone(kTypeDownloadFiles, 0, "u", "");
  host_.machine.DeliverFileDone(kTypeApplyUpdate, -3, "u", "late");
  host_.machine.DeliverRequestDone(kTypeDownloadFiles, 0, "u", "{}", "");
  EXPECT_TRUE(host_.machine.DeliverSpeedSample(kTypeDownloadFiles, 10.0));
  EXPECT_FALSE(host_.machine.DeliverSpeedSample(kTypeRequestRemote, 10.0));
  host_.machine.SetState(Probe(kGameMode, kTypeApplyUpdate, "apply"));
  host_.machine.DeliverFileDone(kTypeDownloadFiles, -3, "u", "after replacement");
  EXPECT_FALSE(host_.machine.DeliverSpeedSample(kTypeDownloadFiles, 10.0));
  EXPECT_EQ(log_, (std::vector<std::string>{"download enter", "download file 0", "download request 0 {}",
                                            "download exit before", "apply enter after", "download destroyed"}));
}

// The pre-download slot is separate from the current state. A second StartPreDownload while one
// runs is destroyed without entering. Update runs the current state first, then the pre-download
// one.
TEST_F(StateMachineTest, PreDownloadSlotTakesTagNineWhateverIsCurrent) {
  host_.machine.SetState(Probe(kGameMode, kTypeEnterGame, "rest"));
  host_.machine.StartPreDownload(Probe(kGameMode, kTypePreDownload, "pre"));
  host_.machine.StartPreDownload(Probe(kGameMode, kTypePreDownload, "second"));
  host_.machine.DeliverFileDone(kTypePreDownload, 0, "u", "");
  host_.machine.Update();
  host_.machine.StopPreDownload();
  EXPECT_EQ(log_, (std::vector<std::string>{"rest enter", "pre enter", "second destroyed", "pre file 0",
                                            "rest update", "pre update", "pre exit", "pre destroyed"}));
}

// For a non-zero code, the code and a line break come first. A non-empty detail is added in
// parentheses, and an empty detail adds nothing.
TEST_F(StateMachineTest, ErrorDetailShowsTheCodeLineOnlyForNonZeroCodes) {
  struct Case {
    int32_t code;
    const char* text;
    const char* detail;
    const char* expected;
  };
  for (const Case& c : {Case{0, "Invalid DlcAddr", "body", "Invalid DlcAddr(body)"},
                        Case{-3, "Request Failed:x", "", "-3\nRequest Failed:x"},
                        Case{-3, "Request Failed:x", "url", "-3\nRequest Failed:x(url)"}}) {
    ProbeState probe(host_, kGameMode, kTypePrepare, &log_, "p");
    probe.Fails(c.code, c.text, c.detail);
    EXPECT_EQ(probe.ErrorDetailText(), c.expected);
  }
}

// ExceptionState takes its error text from the failed state it is given. Its dialog lists both
// buttons, and an event carries the same detail text.
TEST_F(StateMachineTest, ExceptionStateShowsTheErrorBoxAndRetriesTheGameCheck) {
  ProbeState failed(host_, kGameMode, kTypePrepare, &log_, "failed");
  failed.Fails(-3, "Request Failed:timeout", "gate/get/urls");
  host_.machine.SetState(std::make_unique<ExceptionState>(host_, failed));
  ASSERT_EQ(host_.dialogs.size(), 1u);
  const DialogRequest& box = host_.dialogs[0];
  EXPECT_EQ(box.title, "STRING_ERROR_NOTICE");
  EXPECT_EQ(box.content, "text of STRING_ERROR_UPDATE");
  EXPECT_EQ(box.detail, "-3\nRequest Failed:timeout(gate/get/urls)");
  EXPECT_EQ(box.noButton, "STRING_CANCEL");
  EXPECT_EQ(box.yesButton, "STRING_ERROR_RETRY");
  EXPECT_EQ(host_.events, std::vector<std::string>{"exception||-3\nRequest Failed:timeout(gate/get/urls)"});
  // "No" starts no check. "Yes" asks for a "game+start" check and a main-window refresh, while the
  // machine stays in the exception state.
  box.callback(kAnswerNo);
  EXPECT_TRUE(host_.checks.empty());
  box.callback(kAnswerYes);
  EXPECT_EQ(host_.checks, std::vector<std::string>{"game+start"});
  EXPECT_TRUE(host_.Sent(kMsgRefreshMainWindow, 0, 0));
  EXPECT_EQ(host_.currentType(), kTypeException);
}

}  // namespace
}  // namespace zrn::states::test
