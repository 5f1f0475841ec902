/*
 * Builds the headless UI used by the settings tests: a global manager over the source tree's skin,
 * with the built resource archive opened on top when it exists, and an owner window sized and
 * shown before any test opens the form. The helpers reach controls through the form's page list:
 * they scroll a control into view, retype a field through key presses and typed characters, and
 * read field text and enabled state. Each `Open` lays the form out before building a new input
 * simulator over it.
 */
#include "tests/ui/settings/settings_fixture.h"

#include <sys/stat.h>

#include "kit/base/thread_manager.h"
#include "kit/ui/list_box.h"
#include "kit/ui/rich_edit.h"

namespace zrn::ui::test {
namespace {

// The built archive when there is one (it carries the rendered images).
std::string BuiltArchive() {
  // `stat` failing, for a missing archive for example, yields an empty string, which the
  // constructor takes as no archive.
  struct stat info {};
  const std::string archive = zrn::test::BinDir() + "/resources.zip";
  return ::stat(archive.c_str(), &info) == 0 ? archive : "";
}

}  // namespace

SettingsTest::SettingsTest() {
  // Without the archive, the source tree's skin (layouts and texts, no images).
  global_ = std::make_unique<kit::ui::GlobalManager>(host_, zrn::test::SourceDir());
  const std::string archive = BuiltArchive();
  if (!archive.empty()) {
    EXPECT_TRUE(global_->reader().OpenArchive(archive));
  }
  EXPECT_TRUE(global_->Startup("resources/", "themes/default", "en"));
  auto owner = std::make_unique<OwnerWindow>(*global_);
  owner_ = owner.get();
  // The window list takes ownership of the owner; `owner_` stays a plain pointer into it.
  global_->windows().Adopt(std::move(owner));
  owner_->CreateHostWindow(nullptr);
  owner_->Resize({1340, 750});
  owner_->Show();
  // Default settings that several tests check: the path label and the two speed fields' texts.
  fake_.current.gamePath = "/games/Zerathyn Game";
  fake_.current.downloadSpeed = 4096;
  fake_.current.predlcSpeed = 2048;
}

SettingsTest::~SettingsTest() {
  // The simulator is built over the form, so it is dropped before the global manager and the
  // windows it holds.
  input_.reset();
  global_.reset();
}

SettingForm* SettingsTest::Open() {
  form_ = SettingForm::Open(*owner_, fake_);
  EXPECT_NE(form_, nullptr);
  if (form_ != nullptr) {
    // Layout runs before the simulator so that clicks by control name hit real positions.
    form_->EnsureLayout();
    input_ = std::make_unique<kit::ui::InputSimulator>(*form_);
  }
  return form_;
}



void SettingsTest::ScrollIntoView(const std::string& control) {
  auto* pages = form_->Find<kit::ui::ListBox>("setting_pages");
  kit::ui::Control* target = form_->FindControl(control);
  ASSERT_NE(pages, nullptr);
  ASSERT_NE(target, nullptr);
  form_->EnsureLayout();
  // Turns the control's screen top into an offset in the list's content, then centres it: top 900,
  // list top 100, scroll 200 gives 1000, and a 400-high view scrolls to 800.
  const int top = target->pos().top - pages->pos().top + pages->scrollPos();
  pages->SetScrollPos(top - pages->pos().height() / 2);
  form_->EnsureLayout();
}

void SettingsTest::Retype(const std::string& field, const std::string& text) {
  ScrollIntoView(field);
  ASSERT_TRUE(input_->Click(field));
  input_->Press(kit::ui::Key::kEnd);
  // Backspace stops once the field is empty, or after 32 presses so a field that never empties
  // cannot loop forever.
  for (int i = 0; i < 32 && !FieldText(field).empty(); ++i) input_->Press(kit::ui::Key::kBackspace);
  for (char c : text) form_->DispatchChar(std::string(1, c));
}

std::string SettingsTest::FieldText(const std::string& field) const {
  auto* edit = form_->Find<kit::ui::RichEdit>(field);
  // A missing or non-edit control reads as "<missing>", so the text checks fail instead of
  // dereferencing null.
  return edit != nullptr ? edit->text() : "<missing>";
}

bool SettingsTest::Enabled(const std::string& control) const {
  kit::ui::Control* found = form_->FindControl(control);
  // Uses the enabled state through the control's parents, so a control inside a disabled group
  // counts as disabled.
  return found != nullptr && found->IsEnabledInTree();
}

}  // namespace zrn::ui::test
