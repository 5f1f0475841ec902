/*
 * Builds the pre-download confirmation window. It fills in the needed and free sizes, adapts the
 * layout for Russian and Arabic, and maps every way out to kAnswerConfirm or kAnswerCancel. Show
 * turns that answer into the bool that its completion receives.
 */
#include "ui/predlc_form.h"

#include "app/launcher_context.h"
#include "config/language_table.h"
#include "kit/base/thread_check.h"
#include "kit/ui/box.h"
#include "kit/ui/button.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/label.h"
#include "kit/ui/ui_constants.h"
#include "platform/disk_space.h"
#include "ui/pre_download_names.h"
#include "ui/ui_text.h"

namespace zrn::ui {

using kit::ui::ControlState;
using kit::ui::EventArgs;
using kit::ui::Label;

namespace {

// These are the two answers handed to AnswerWith; Show maps 1 to true and any other answer to
// false.
constexpr int kAnswerConfirm = 1;
constexpr int kAnswerCancel = 0;

}  // namespace

PreDlcForm::PreDlcForm(kit::ui::GlobalManager& global, LauncherContext& context)
    : DialogForm(global), context_(context) {}

PreDlcForm* PreDlcForm::Show(kit::ui::GlobalManager& global, LauncherContext& context, kit::ui::Window* owner,
                             Completion completion) {
  return Open(std::make_unique<PreDlcForm>(global, context), owner,
              [completion = std::move(completion)](int answer) {
                // An empty completion is skipped, so closing the window without one does nothing
                // further.
                if (completion) completion(answer == kAnswerConfirm);
              });
}

std::string PreDlcForm::className() const { return kPreDlcFormClass; }
std::string PreDlcForm::skinFolder() const { return kPreDlcFolder; }

void PreDlcForm::InitWindow() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadUi);
  if (auto* root = dynamic_cast<kit::ui::Box*>(this->root())) {
    root->AttachBubbledEvent(kit::ui::EventType::kClick, [this](const EventArgs& args) {
      const std::string& name = args.sender->name();
      if (name == kCtrlConfirm) AnswerWith(kAnswerConfirm);
      else if (name == kCtrlCancel || name == kCtrlClose) AnswerWith(kAnswerCancel);
      return true;
    });
  }
  const int language = LanguageIndex(global().language());
  if (language == kRussian) {
    for (const char* name : {kCtrlCancel, kCtrlConfirm}) {
      if (auto* button = Find<kit::ui::Button>(name)) button->SetFont(kRussianButtonFont);
    }
  }
  // The value labels are cleared first, so a value that cannot be read below shows empty instead
  // of the skin's text.
  for (const char* name : {kCtrlSizeValue, kCtrlSpaceValue}) {
    if (auto* label = Find<Label>(name)) label->SetText("");
  }
  // Mirroring runs before FillValues because it renames the labels; FillValues then fills
  // whichever label now carries the value name.
  if (language == kArabic) {
    MirrorBox(kCtrlSizeBox, kCtrlSizeTitle, kCtrlSizeValue, kTextPreDlcSize);
    MirrorBox(kCtrlSpaceBox, kCtrlSpaceTitle, kCtrlSpaceValue, kTextPreDlcSpace);
  }
  FillValues();
}

void PreDlcForm::MirrorBox(const char* box, const char* title, const char* value, const char* titleId) {
  auto* row = Find<kit::ui::Box>(box);
  Label* first = row != nullptr ? dynamic_cast<Label*>(row->FindControl(title)) : nullptr;
  Label* second = row != nullptr ? dynamic_cast<Label*>(row->FindControl(value)) : nullptr;
  // Both labels must be found inside the row, or the row keeps its left-to-right order.
  if (first == nullptr || second == nullptr) return;
  // The boxes keep their children in place: the two labels trade roles
  // (name, look and text) so the value comes first.
  const std::string firstFont = first->font(), secondFont = second->font();
  const std::string firstColor = first->StateTextColor(ControlState::kNormal);
  const std::string secondColor = second->StateTextColor(ControlState::kNormal);
  first->SetName(value);
  second->SetName(title);
  first->SetFont(secondFont);
  second->SetFont(firstFont);
  first->SetStateTextColor(ControlState::kNormal, secondColor);
  second->SetStateTextColor(ControlState::kNormal, firstColor);
  // The old title label becomes the empty value, and the old value label shows titleId, so the row
  // holds the value and then the title.
  first->SetTextId("", true);
  first->SetText("");
  second->SetTextId(titleId, true);
  row->SetAttribute("childhalign", "right");
}

void PreDlcForm::FillValues() {
  if (auto* label = Find<Label>(kCtrlSizeValue)) {
    // The needed size is the chain snapshot's preDownloadBytes, formatted by SizeText.
    label->SetText(SizeText(static_cast<double>(context_.chainSnapshot().preDownloadBytes)));
  }
  platform::DiskSpaceInfo space;
  auto* free = Find<Label>(kCtrlSpaceValue);
  // When the free space of the pre-download folder cannot be read, the label stays empty.
  if (free != nullptr && platform::DiskSpace(context_.data().folders.preDownload, &space)) {
    free->SetText(SizeText(static_cast<double>(space.free_bytes)));
  }
}

bool PreDlcForm::OnKeyDown(kit::ui::Key key) {
  if (key == kit::ui::Key::kEscape) AnswerWith(kAnswerCancel);
  else if (key == kit::ui::Key::kReturn) AnswerWith(kAnswerConfirm);
  else return false;
  return true;
}

void PreDlcForm::OnSysCommand(int command) {
  if (command == kit::ui::kSysCommandClose) {
    // The system close counts as cancel, so the completion gets false.
    AnswerWith(kAnswerCancel);
  } else {
    DialogForm::OnSysCommand(command);
  }
}

}  // namespace zrn::ui
