// The dialogs' answer rules on the headless host with the built skin.
#include <cairo.h>

#include <cstdlib>

#include "kit/ui/button.h"
#include "kit/ui/cairo_handles.h"
#include "kit/ui/headless_window.h"
#include "kit/ui/input_simulator.h"
#include "kit/ui/label.h"
#include "kit/ui/option.h"
#include "kit/ui/ui_constants.h"
#include "files/file_io.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/main/main_fixture.h"
#include "ui/msg_box.h"
#include "ui/options_box.h"
#include "ui/setup_path_form.h"

namespace zrn::ui::test {
namespace {

using kit::ui::Button;
using kit::ui::InputSimulator;
using kit::ui::Key;

// Every test starts the context and opens the main window first, so each box shown here has
// `main_` as its owner.
class DialogsTest : public MainUiTest {
 protected:
  void SetUp() override {
    StartContext();
    OpenMain();
  }
  // Appends each answer the box reports to `answers`. That vector must outlive the box, because
  // the answer arrives on a later Drain and not inside the click.
  MsgBox* Box(TextSlot no, TextSlot yes, std::vector<int>* answers) {
    MsgBoxRequest request;
    request.title = TextSlot::Id("STRING_NOTICE");
    request.content = TextSlot{"", "plain text"};
    request.no = std::move(no);
    request.yes = std::move(yes);
    request.answer = [answers](int answer) { answers->push_back(answer); };
    return MsgBox::Show(*global_, main_, std::move(request));
  }
};

// Where the rendered window has ink inside `area`: the rows and columns with
// a pixel clearly unlike the area's top-left corner (its background).
struct Ink {
  // One flag per row and per column of `area`, indexed from its top-left corner; a flag is set
  // when any pixel in that row or column counts as ink.
  std::vector<bool> rows, columns;

  // Renders the whole window once and compares each pixel of `area` with the corner pixel, so the
  // area must not be empty.
  Ink(kit::ui::Window& window, const kit::ui::Rect& area) : rows(area.height()), columns(area.width()) {
    kit::ui::CairoSurfacePtr surface = window.RenderSurface();
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // The stride is bytes per row, so a row is found by stride and not by width; each pixel is
    // read as one 32-bit word.
    auto pixel = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(data + y * stride)[x]; };
    const uint32_t background = pixel(area.left, area.top);
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        const uint32_t p = pixel(x, y);
        int difference = 0;
        // Takes the largest difference over the four 8-bit channels. For example, against
        // 0xFFFFFFFF, a pixel of 0xFF808080 differs by 127 and counts as ink, while 0xFFC0C0C0
        // differs by 63 and is ignored as a soft edge.
        for (int shift = 0; shift < 32; shift += 8) {
          difference = std::max(difference, std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                                      static_cast<int>((background >> shift) & 0xFF)));
        }
        if (difference > 96) rows[y - area.top] = columns[x - area.left] = true;
      }
    }
  }
  // Runs of inked rows: the text lines.
  [[nodiscard]] int Lines() const {
    int lines = 0;
    // A run starts where an inked row is first or follows a blank row; rows {1,1,0,1} give 2.
    for (size_t i = 0; i < rows.size(); ++i) lines += rows[i] && (i == 0 || !rows[i - 1]) ? 1 : 0;
    return lines;
  }
};

// A long text (the restart question, the longest a dialog gets in English)
// wraps inside the dialog instead of running out of it on both sides.
TEST_F(DialogsTest, LongTextsWrapInsideTheirDialogs) {
  // Both dialog kinds get the same text, so their wrapping is compared on equal length.
  const TextSlot text = TextSlot::Id("STRING_UPDATE_LAUNCHER");
  const struct {
    const char* name;
    std::function<kit::ui::Window*()> open;
  } cases[] = {
      {"message box",
       [this, &text] {
         MsgBoxRequest request;
         request.title = TextSlot::Id("STRING_UPDATE_NOTICE");
         request.content = text;
         request.no = TextSlot::Id("STRING_CANCEL");
         request.yes = TextSlot::Id("STRING_CONFIRM");
         return MsgBox::Show(*global_, main_, std::move(request));
       }},
      {"option box",
       [this, &text] {
         OptionsBoxRequest request;
         request.content = text;
         request.group = "shutdown_options";
         request.options = {TextSlot::Id("STRING_SHUT_OPTION_TRAYICON"), TextSlot::Id("STRING_SHUT_OPTION_EXIT")};
         request.ok = TextSlot::Id("STRING_CONFIRM");
         return OptionsBox::Show(*global_, main_, std::move(request));
       }},
  };
  for (const auto& c : cases) {
    // Each case opens its own dialog and closes it with Escape at the end, so the next case starts
    // with no box on top.
    kit::ui::Window* box = c.open();
    ASSERT_NE(box, nullptr) << c.name;
    // Layout runs first, so that both the render and the label's position reflect the final sizes.
    box->EnsureLayout();
    // The class name keeps the two cases' images apart.
    EXPECT_TRUE(box->RenderPng(zrn::test::BinDir() + "/../dialog_long_text_" + box->className() + ".png"));
    auto* content = box->Find<kit::ui::Label>("content");
    // Pins the resolved English text, so the wrapping checks run on a known length.
    ASSERT_EQ(content->DisplayText(), "A new version of the Launcher has been downloaded. Reset and update?");
    const kit::ui::Rect area = content->pos();
    // An empty area would make Ink read its corner pixel outside the label.
    ASSERT_FALSE(area.empty()) << c.name;
    EXPECT_TRUE(area.left >= 0 && area.right <= box->size().width) << c.name << ": label wider than its box";
    const Ink ink(*box, area);
    EXPECT_GE(ink.Lines(), 2) << c.name << ": the text wraps";
    // Nothing runs out of the label: the right-most columns (where a long
    // line, left-aligned or centred, is cut) and the outer rows stay blank.
    for (int x : {area.width() - 2, area.width() - 1}) EXPECT_FALSE(ink.columns[x]) << c.name << " column " << x;
    // Ink in the first or last row would mean a line clipped at the top or bottom.
    EXPECT_FALSE(ink.rows.front() || ink.rows.back()) << c.name;
    // Whatever follows the text starts below it.
    for (const char* below : {"detail", "option_vlist"}) {
      // Each dialog has only one of these controls; the other one is not found and is skipped.
      if (kit::ui::Control* next = box->FindControl(below)) {
        EXPECT_GE(next->pos().top, area.bottom) << c.name;
      }
    }
    InputSimulator(*box).Press(Key::kEscape);
    Drain();
  }
}

// Five ways of closing the box: only the yes button answers 1.
TEST_F(DialogsTest, MessageBoxAnswersAfterItClosedAndOnlyYesIsOne) {
  const struct {
    const char* name;
    std::function<void(MsgBox&)> act;
    int answer;
  } cases[] = {
      {"yes", [](MsgBox& box) { InputSimulator(box).Click("btn_yes"); }, 1},
      {"no", [](MsgBox& box) { InputSimulator(box).Click("btn_no"); }, 0},
      {"close button", [](MsgBox& box) { InputSimulator(box).Click("btn_close"); }, 0},
      {"escape", [](MsgBox& box) { InputSimulator(box).Press(Key::kEscape); }, 0},
      {"system close", [](MsgBox& box) { box.SendSysCommand(kit::ui::kSysCommandClose); }, 0},
  };
  for (const auto& c : cases) {
    std::vector<int> answers;
    // A fresh vector and box for each case, so each answer is counted alone.
    MsgBox* box = Box(TextSlot::Id("STRING_CANCEL"), TextSlot::Id("STRING_CONFIRM"), &answers);
    ASSERT_NE(box, nullptr);
    // The owner stays disabled while the box is open and is enabled again as soon as the box
    // starts closing.
    EXPECT_FALSE(main_->IsEnabled()) << c.name;
    c.act(*box);
    // The answer is not delivered during the action itself, only once queued work runs.
    EXPECT_TRUE(answers.empty()) << c.name << ": never inside the click";
    EXPECT_TRUE(box->closing());
    EXPECT_TRUE(main_->IsEnabled());
    // Draining delivers exactly one answer.
    Drain();
    EXPECT_EQ(answers, std::vector<int>{c.answer}) << c.name;
  }
}

TEST_F(DialogsTest, MessageBoxShowsOnlyButtonsWithTexts) {
  std::vector<int> answers;
  // An empty no-text hides that button; it is hidden only after the loop runs, hence the RunUntil
  // below.
  MsgBox* box = Box(TextSlot{}, TextSlot::Id("STRING_CONFIRM"), &answers);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->Find<Button>("btn_yes")->visible());
  EXPECT_EQ(box->Find<Button>("btn_yes")->DisplayText(), "Confirm");
  EXPECT_TRUE(RunUntil([box] { return !box->Find<Button>("btn_no")->visible(); }));
  // Focus goes to the one visible button.
  EXPECT_EQ(box->focus(), box->Find<Button>("btn_yes"));
  InputSimulator(*box).Press(Key::kEscape);
  Drain();
  // Escape still answers 0 when only yes is shown.
  EXPECT_EQ(answers, std::vector<int>{0});

  answers.clear();
  box = Box(TextSlot{}, TextSlot{}, &answers);
  // Focus is checked right after Show, before the loop hides both buttons.
  EXPECT_EQ(box->focus(), box->Find<Button>("btn_no"));
  EXPECT_TRUE(RunUntil([box] {
    return !box->Find<Button>("btn_yes")->visible() && !box->Find<Button>("btn_no")->visible();
  }));
  // The simulator refuses to click a hidden button.
  EXPECT_FALSE(InputSimulator(*box).Click("btn_yes"));
  // With both buttons hidden, only the system close remains, and it answers 0.
  box->SendSysCommand(kit::ui::kSysCommandClose);
  Drain();
  EXPECT_EQ(answers, std::vector<int>{0});
}

// With exchangeLooks, yes takes the red image and no takes the blue one; one state of each is
// checked.
TEST_F(DialogsTest, ExchangedLooksSwapTheButtonImagesAndColours) {
  MsgBoxRequest request;
  request.yes = TextSlot::Id("STRING_CONFIRM");
  request.no = TextSlot::Id("STRING_CANCEL");
  request.exchangeLooks = true;
  MsgBox* box = MsgBox::Show(*global_, main_, std::move(request));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Find<Button>("btn_yes")->StateImage(kit::ui::ControlState::kNormal),
            "common/btn_dialog_red_normal.png");
  EXPECT_EQ(box->Find<Button>("btn_no")->StateImage(kit::ui::ControlState::kHot), "common/btn_dialog_blue_hot.png");
}

// The desktop (taskbar, window switcher) sees translated names: the main
// window the product name, each dialog its own caption; the window kind
// stays in the role, for tools.
TEST_F(DialogsTest, WindowsAreTitledWithTranslatedNamesAndKeepTheirKindAsRole) {
  // Null for any host that isn't headless, which the first ASSERT catches.
  auto hostOf = [](kit::ui::Window* window) { return dynamic_cast<kit::ui::HeadlessWindow*>(window->host()); };
  ASSERT_NE(hostOf(main_), nullptr);
  EXPECT_EQ(hostOf(main_)->title(), "Zerathyn Launcher");
  EXPECT_EQ(hostOf(main_)->role(), "Launcher");
  std::vector<int> answers;
  MsgBox* box = Box(TextSlot::Id("STRING_CANCEL"), TextSlot{}, &answers);
  ASSERT_NE(box, nullptr);
  // The box's title is its translated caption, and its role is the class name.
  EXPECT_EQ(hostOf(box)->title(), "NOTICE");
  EXPECT_EQ(hostOf(box)->role(), "MsgBox");
  // The box is closed and drained first, so the form is the only dialog.
  box->SendSysCommand(kit::ui::kSysCommandClose);
  Drain();
  SetupPathForm* form = SetupPathForm::Show(*global_, *context_, main_, [](int) {});
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(hostOf(form)->title(), "INSTALL ZERATHYN");
  EXPECT_EQ(hostOf(form)->role(), "SetupPathForm");
}

// The close button and Escape dismiss without an answer; the system close and OK report the
// selected index.
TEST_F(DialogsTest, OptionBoxAnswersTheSelectionExceptWhenDismissed) {
  auto open = [this](std::vector<int>* answers) {
    OptionsBoxRequest request;
    request.content = TextSlot::Id("STRING_SHUT_OPTION_NOTICE");
    request.group = "shutdown_options";
    request.options = {TextSlot::Id("STRING_SHUT_OPTION_TRAYICON"), TextSlot::Id("STRING_SHUT_OPTION_EXIT")};
    request.ok = TextSlot::Id("STRING_CONFIRM");
    request.answer = [answers](int answer) { answers->push_back(answer); };
    return OptionsBox::Show(*global_, main_, std::move(request));
  };
  std::vector<int> answers;
  OptionsBox* box = open(&answers);
  ASSERT_NE(box, nullptr);
  auto options = box->Find<kit::ui::Box>("option_vlist");
  ASSERT_EQ(options->count(), 2u);
  auto* second = dynamic_cast<kit::ui::Option*>(options->GetItemAt(1));
  // The first option starts selected.
  EXPECT_TRUE(dynamic_cast<kit::ui::Option*>(options->GetItemAt(0))->IsSelected());
  EXPECT_EQ(second->DisplayText(), "Exit the Launcher");
  second->Activate();
  EXPECT_EQ(box->selected(), 1);
  // Unlike the close button, the system close still answers the selection.
  box->SendSysCommand(kit::ui::kSysCommandClose);
  Drain();
  EXPECT_EQ(answers, std::vector<int>{1});

  answers.clear();
  box = open(&answers);
  // Both dismissals leave `answers` empty, which is checked after the second one.
  InputSimulator(*box).Click("btn_close");
  Drain();
  box = open(&answers);
  InputSimulator(*box).Press(Key::kEscape);
  Drain();
  EXPECT_TRUE(answers.empty());
  box = open(&answers);
  // OK with the default selection answers 0.
  InputSimulator(*box).Click("btn_ok");
  Drain();
  EXPECT_EQ(answers, std::vector<int>{0});
}

TEST_F(DialogsTest, SetupPathComposesSavesAndReportsUnreadableSpace) {
  std::vector<int> answers;
  SetupPathForm* form = SetupPathForm::Show(*global_, *context_, main_, [&](int a) { answers.push_back(a); });
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Find<kit::ui::Label>("text_set_path")->DisplayText(), Launcher("Zerathyn Game"));
  EXPECT_EQ(form->Find<kit::ui::Label>("lable_need_space")->DisplayText(), "Required disk space:  8.00G");

  // The chosen folder must exist; the picker answers 1 with it, and the form adds the game
  // folder's name under it.
  home_.WriteFile("games/.keep", "");
  host_.QueueFolderAnswer(1, home_.Join("games"));
  InputSimulator(*form).Click("btn_change");
  Drain();
  EXPECT_EQ(host_.lastPickerTitle(), "Select the game folder");
  EXPECT_EQ(form->Find<kit::ui::Label>("text_set_path")->DisplayText(), home_.Join("games/Zerathyn Game"));
  // The choice reaches the settings and the saved file at once.
  EXPECT_EQ(context_->settings().gamePath, home_.Join("games/Zerathyn Game"));
  std::string saved;
  ASSERT_TRUE(ReadWholeFile(Launcher("save/EnvConfig.json"), &saved));
  EXPECT_NE(saved.find("games/Zerathyn Game"), std::string::npos);

  // A cancelled picker changes nothing; a folder whose space cannot be read
  // shows the error box and keeps the folder.
  host_.QueueFolderAnswer(0, "");
  // Answer 0 is a cancelled picker, and the path stays as it was.
  InputSimulator(*form).Click("btn_change");
  Drain();
  // Called directly; an error box must then be on top while the saved path is unchanged.
  form->ShowFolder("", true, true);
  EXPECT_NE(Top("MsgBox"), nullptr);
  EXPECT_EQ(context_->settings().gamePath, home_.Join("games/Zerathyn Game"));
  // The error box is closed and drained so that Enter reaches the form.
  Top("MsgBox")->Close();
  Drain();

  // The clicked "change" button holds the focus, and Enter would press it;
  // with no button focused Enter confirms the folder.
  form->SetFocus(nullptr);
  // Enter confirms with 1, the only answer so far: changing the folder never answered.
  InputSimulator(*form).Press(Key::kReturn);
  Drain();
  EXPECT_EQ(answers, std::vector<int>{1});
}

}  // namespace
}  // namespace zrn::ui::test
