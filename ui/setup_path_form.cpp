/*
 * Runs the install-path dialog. InitWindow routes the skin's button clicks and shows the stored
 * game path as it is. PickFolder sends a chosen folder through ShowFolder with composing and
 * saving turned on. ShowFolder fills the path and space labels, or opens an error box when the
 * disk space can't be read. The OK and close buttons, Enter, Escape and the system close all end
 * in AnswerWith 1 or 0, which reaches the Answer given to Show.
 */
#include "ui/setup_path_form.h"

#include "app/launcher_context.h"
#include "kit/base/thread_check.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/label.h"
#include "kit/ui/ui_constants.h"
#include "platform/disk_space.h"
#include "ui/folder_dialog.h"
#include "ui/msg_box.h"
#include "ui/ui_names.h"
#include "ui/ui_text.h"

namespace zrn::ui {

using kit::ui::EventArgs;
using kit::ui::Label;

SetupPathForm::SetupPathForm(kit::ui::GlobalManager& global, LauncherContext& context)
    : DialogForm(global), context_(context) {}

SetupPathForm* SetupPathForm::Show(kit::ui::GlobalManager& global, LauncherContext& context,
                                   kit::ui::Window* owner, Answer answer) {
  return Open(std::make_unique<SetupPathForm>(global, context), owner, std::move(answer));
}

std::string SetupPathForm::className() const { return kSetupPathClass; }
std::string SetupPathForm::skinFolder() const { return kSetupPathFolder; }

void SetupPathForm::InitWindow() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadUi);
  if (auto* root = dynamic_cast<kit::ui::Box*>(this->root())) {
    // One handler on the root catches clicks bubbled up from any child and dispatches them by
    // control name; it returns true for every click, including names it does not know.
    root->AttachBubbledEvent(kit::ui::EventType::kClick, [this](const EventArgs& args) {
      const std::string& name = args.sender->name();
      if (name == "btn_ok") AnswerWith(1);
      else if (name == "btn_change") PickFolder();
      else if (name == "btn_close") AnswerWith(0);
      return true;
    });
  }
  // The stored path is already the install folder, so it is neither composed again nor saved.
  ShowFolder(context_.settings().gamePath, false, false);
}

std::string SetupPathForm::ComposeInstallFolder(const std::string& picked) {
  std::string folder = picked;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder == "/") return folder + kGameFolderName;
  return folder + "/" + kGameFolderName;
}

const char* SetupPathForm::FreeSpaceColor(uint64_t freeBytes) {
  // kNeededBytes is 8 << 30 = 8589934592, so 8589934591 free bytes is red and exactly 8589934592
  // is gray.
  return freeBytes < static_cast<uint64_t>(kNeededBytes) ? kColorRed : kColorGray;
}

void SetupPathForm::ShowFolder(const std::string& path, bool compose, bool save) {
  platform::DiskSpaceInfo space;
  // Space is read for `path` itself, before any composing; an empty path counts as unreadable, and
  // on failure neither the settings nor the labels change.
  if (path.empty() || !platform::DiskSpace(path, &space)) {
    ShowInvalidSpace();
    return;
  }
  const std::string folder = compose ? ComposeInstallFolder(path) : path;
  if (save) {
    // The settings are copied, edited and set back whole, then saved and announced through
    // GameFolderChanged before any label changes.
    UserSettings settings = context_.settings();
    settings.gamePath = folder;
    context_.SetSettings(settings);
    (void)context_.SaveUserSettings();
    context_.GameFolderChanged();
  }
  if (auto* label = Find<Label>("text_set_path")) label->SetText(folder);
  if (auto* label = Find<Label>("lable_need_space")) {  // sic: kept as the system spells it
    // The need-space text always shows " 8.00G", printed with the same "%5.2fG" pattern SizeText
    // uses for gigabytes.
    label->SetText(FillText(global().GetText(kTextNeedSpace), {Printf("%5.2fG", 8.0)}));
  }
  if (auto* label = Find<Label>("lable_free_space")) {  // sic: kept as the system spells it
    label->SetText(FillText(global().GetText(kTextFreeSpace), {SizeText(static_cast<double>(space.free_bytes))}));
    label->SetStateTextColor(kit::ui::ControlState::kNormal, FreeSpaceColor(space.free_bytes));
  }
}

void SetupPathForm::ShowInvalidSpace() {
  MsgBoxRequest request;
  request.title = TextSlot::Id(kTextErrorNotice);
  request.content = TextSlot::Id(kTextInvalidDiskSpace);
  request.yes = TextSlot::Id(kTextConfirm);
  MsgBox::Show(global(), this, std::move(request));
}

void SetupPathForm::PickFolder() {
  FolderDialog dialog(*this, global().GetText(kTextSelectPath));
  // A result of 0 changes nothing; any other result composes and saves the picked folder.
  dialog.Show([this](int result, const std::string& path) {
    if (result != 0) ShowFolder(path, true, true);
  });
}

bool SetupPathForm::OnKeyDown(kit::ui::Key key) {
  if (key == kit::ui::Key::kEscape) AnswerWith(0);
  else if (key == kit::ui::Key::kReturn) AnswerWith(1);
  else return false;
  return true;
}

void SetupPathForm::OnSysCommand(int command) {
  // The system close answers 0 like the close button instead of reaching DialogForm; every other
  // command keeps the base handling.
  if (command == kit::ui::kSysCommandClose) {
    AnswerWith(0);
  } else {
    DialogForm::OnSysCommand(command);
  }
}

}  // namespace zrn::ui
