/*
 * Modal settings window. Open creates it over an owner and shows it modally. InitWindow copies the
 * host's settings into copy_, then builds one tab label and one page per index into two list boxes
 * and links them. Selecting a label scrolls the pages to that page, and scrolling highlights the
 * label of the last page whose top is at or above the scroll position. Confirm hands copy_ to the
 * host. Confirm and Cancel close the window and post 1 or 0 to the UI thread.
 */
#include "ui/setting_form.h"

#include <array>

#include "config/language_table.h"
#include "kit/base/thread_check.h"
#include "kit/base/thread_manager.h"
#include "kit/ui/button.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/ui_constants.h"
#include "ui/setting_host.h"
#include "ui/setting_names.h"
#include "ui/setting_tab_label.h"
#include "ui/setting_tab_page.h"
#include "ui/setting_tab_page_normal.h"
#include "ui/setting_tab_page_resource.h"
#include "ui/setting_tab_page_version.h"

namespace zrn::ui {
namespace {

using kit::ui::EventArgs;
using kit::ui::EventType;
using kit::ui::Key;
using SettingComponents::TabLabel;
using SettingComponents::TabPage;

// Indexed by page index in CreatePages; the array size ties the number of titles to
// kSettingPageCount.
constexpr std::array<const char*, kSettingPageCount> kTabTextIds = {"STRING_TAB_NORMAL", "STRING_TAB_RESOURCE",
                                                                     "STRING_TAB_VERSION"};

// Index 0 builds the normal page, 1 the resource page, and any other index the version page.
std::unique_ptr<TabPage> MakePage(int index) {
  switch (index) {
    case 0:
      return std::make_unique<SettingComponents::TabPageNormal>();
    case 1:
      return std::make_unique<SettingComponents::TabPageResource>();
    default:
      return std::make_unique<SettingComponents::TabPageVersion>();
  }
}

std::string PageLayout(int index) {
  // Example: index 2 gives the prefix, then "2", then the suffix.
  return std::string(kSettingTabPagePrefix) + std::to_string(index) + kSettingTabPageSuffix;
}

}  // namespace

SettingForm::SettingForm(kit::ui::GlobalManager& global, SettingHost& host, AnswerCallback answer)
    : WindowImplBase(global), host_(host), answer_(std::move(answer)) {}

SettingForm::~SettingForm() = default;

SettingForm* SettingForm::Open(kit::ui::Window& owner, SettingHost& host, AnswerCallback answer) {
  auto form = std::make_unique<SettingForm>(owner.global(), host, std::move(answer));
  SettingForm* created = WindowImplBase::Create(std::move(form), &owner);
  if (created == nullptr) return nullptr;
  created->SetTitle(kSettingFormClass);
  created->ShowModal();
  return created;
}

SettingForm* SettingForm::Find(kit::ui::GlobalManager& global) {
  auto* form = dynamic_cast<SettingForm*>(global.windows().FindByClassName(kSettingFormClass));
  // A form that is already closing is treated as absent.
  return form != nullptr && !form->closing() ? form : nullptr;
}

std::string SettingForm::className() const { return kSettingFormClass; }
std::string SettingForm::skinFolder() const { return kSettingSkinFolder; }
std::string SettingForm::skinFile() const { return kSettingSkinFile; }

TabPage* SettingForm::page(int index) const {
  // Bounds follow the loaded pages. A page whose layout failed is not stored, so the later pages
  // shift down by one index.
  if (index < 0 || index >= static_cast<int>(pageItems_.size())) return nullptr;
  return pageItems_[static_cast<size_t>(index)];
}

void SettingForm::InitWindow() {
  ZRN_ASSERT_ON_THREAD(kit::kThreadUi);
  // Pages edit this copy, and the host sees it only through Confirm.
  copy_ = host_.settings();
  if (copy_.languageType == kRussian) {
    // Only the Russian language switches the two buttons to another font.
    for (const char* name : {kCtlCancel, kCtlConfirm}) {
      if (auto* button = Find<kit::ui::Button>(name)) button->SetFont(kRussianButtonFont);
    }
  }
  if (auto* root = dynamic_cast<kit::ui::Box*>(this->root())) {
    // One bubbled click handler on the root picks confirm, cancel or close by the sender's name
    // and swallows every other click.
    root->AttachBubbledEvent(EventType::kClick, [this](const EventArgs& args) { return OnRootClick(args); });
  }
  labels_ = Find<kit::ui::ListBox>(kCtlTabLabels);
  if (labels_ != nullptr) {
    labels_->AttachEvent(EventType::kSelect, [this](const EventArgs& args) {
      // The next scroll event of the page list is suppressed before ShowPage scrolls it.
      if (pages_ != nullptr) pages_->SuppressScrollEventOnce();
      ShowPage(static_cast<int>(args.wParam));
      return true;
    });
  }
  pages_ = Find<kit::ui::ListBox>(kCtlPages);
  if (pages_ != nullptr) {
    pages_->SetKeyboardEnabled(false);
    pages_->AttachEvent(EventType::kScrollChange, [this](const EventArgs&) {
      FollowScrolling();
      return true;
    });
  }
  CreatePages();
  // Both lists select item 0 without notification, and ShowPage(0) then highlights the first label
  // and scrolls to the first page.
  if (labels_ != nullptr) labels_->SelectItem(0, false);
  if (pages_ != nullptr) pages_->SelectItem(0, false);
  if (root() != nullptr) root()->Invalidate();
  ShowPage(0);
}

void SettingForm::CreatePages() {
  for (int i = 0; i < kSettingPageCount; ++i) {
    if (labels_ != nullptr) {
      auto* label = labels_->AddAt(std::make_unique<TabLabel>(), static_cast<size_t>(i));
      auto* tab = static_cast<TabLabel*>(label);
      // A label whose layout fails to load is removed again. labelItems_ then holds fewer entries,
      // and HighlightLabel matches labels by their position in that vector.
      if (LoadInto(*tab, kSettingTabLabelLayout)) {
        tab->SetName(std::to_string(i));
        tab->Init();
        tab->SetTabText(global().GetText(kTabTextIds[static_cast<size_t>(i)]));
        labelItems_.push_back(tab);
      } else {
        labels_->Remove(tab);
      }
    }
    if (pages_ != nullptr) {
      // The cast relies on AddAt returning the item made by MakePage for this index.
      auto* page = static_cast<TabPage*>(pages_->AddAt(MakePage(i), static_cast<size_t>(i)));
      if (LoadInto(*page, PageLayout(i))) {
        pageItems_.push_back(page);
        page->InitPage(std::to_string(i), this);
      } else {
        pages_->Remove(page);
      }
    }
  }
}

void SettingForm::ShowPage(int index) {
  // The range check uses the configured page count, not the number of pages that loaded.
  if (index < 0 || index >= kSettingPageCount) return;
  HighlightLabel(index);
  if (pages_ != nullptr) {
    // Layout is brought up to date first so the item offsets used below are current.
    EnsureLayout();
    // The scroll amount is the difference between the page's top and the current position.
    // Example: page top 600, scroll 200 gives a scroll of 400.
    pages_->ScrollBy(pages_->ItemTopOffset(index) - pages_->scrollPos(), true);
  }
  highlighted_ = index;
}

void SettingForm::HighlightLabel(int index) {
  for (size_t i = 0; i < labelItems_.size(); ++i) labelItems_[i]->SetHighlighted(static_cast<int>(i) == index);
  // The list selection is only set when the index exists among its items, and it is set without
  // notification.
  if (labels_ != nullptr && index < static_cast<int>(labels_->count())) labels_->SelectItem(index, false);
}

void SettingForm::FollowScrolling() {
  if (pages_ == nullptr) return;
  // Every page is told to leave on any scroll before the highlight is recomputed.
  for (TabPage* page : pageItems_) page->Leave();
  const int y = pages_->scrollPos();
  int top = 0;
  for (int i = 0; i < static_cast<int>(pages_->count()); ++i) {
    // The last page whose top is at or above the scroll position wins. Example: offsets 0, 500 and
    // 1100 with scroll 700 select page 1.
    if (pages_->ItemTopOffset(i) <= y) top = i;
  }
  if (top != highlighted_) {
    highlighted_ = top;
    HighlightLabel(top);
  }
}

bool SettingForm::OnRootClick(const EventArgs& args) {
  const std::string& name = args.sender->name();
  if (name == kCtlConfirm) {
    Confirm();
  } else if (name == kCtlCancel || name == kCtlClose) {
    Cancel();
  }
  return true;
}

bool SettingForm::OnKeyDown(Key key) {
  if (key == Key::kEscape) {
    if (kit::ui::Control* focused = focus()) {
      const std::string name = focused->name();
      // Escape in the speed field only drops its focus; anywhere else it also cancels the window.
      KillFocus();
      if (name == kCtlSpeed) return true;
    }
    Cancel();
    return true;
  }
  if (key == Key::kReturn) {
    kit::ui::Control* focused = focus();
    // Return in the speed field is handed to that field and then focus is dropped, without
    // confirming the window.
    if (focused != nullptr && focused->name() == kCtlSpeed) {
      focused->OnKeyDown(Key::kReturn);
      KillFocus();
      return true;
    }
    KillFocus();
    Confirm();
    return true;
  }
  return false;
}

void SettingForm::OnSysCommand(int command) {
  // The system close command cancels, so no settings are applied.
  if (command == kit::ui::kSysCommandClose) {
    Cancel();
  } else {
    WindowImplBase::OnSysCommand(command);
  }
}

void SettingForm::Confirm() {
  // The closing check keeps a second confirm or cancel from applying or answering twice.
  if (closing()) return;
  host_.ApplySettings(copy_);
  Finish(1);
}

void SettingForm::Cancel() {
  if (closing()) return;
  Finish(0);
}

void SettingForm::Finish(int answer) {
  Close(0);
  if (answer_) {
    // The callback is copied into the task, so it runs from the UI queue after the window has
    // closed.
    kit::ThreadManager::PostTask(kit::kThreadUi, [callback = answer_, answer] { callback(answer); });
  }
}

void SettingForm::RefreshPages() {
  for (TabPage* page : pageItems_) page->Refresh();
}

void SettingForm::OnClose() {
  // Pages are released before the cached pointers are dropped, so nothing refers to them after
  // close.
  for (TabPage* page : pageItems_) page->Release();
  pageItems_.clear();
  labelItems_.clear();
  labels_ = nullptr;
  pages_ = nullptr;
}

}  // namespace zrn::ui
