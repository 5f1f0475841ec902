/*
 * Keeps the open windows of the process as owning pointers in a vector ordered bottom to top, plus
 * a second vector of closed windows that wait to be freed. Remove moves a window into that second
 * list and posts FreeClosed to the UI thread through a weak callback, so the object outlives the
 * call that closed it. Lookups scan from the top down.
 */
#include "kit/ui/window_stack.h"

#include <algorithm>

#include "kit/base/thread_manager.h"
#include "kit/ui/window.h"

namespace kit::ui {

WindowStack::WindowStack() = default;

WindowStack::~WindowStack() {
  // Closed windows are freed before any open one.
  closed_.clear();
  // Top first, so owned windows go before their owners.
  while (!open_.empty()) open_.pop_back();
}

Window* WindowStack::Adopt(std::unique_ptr<Window> window) {
  open_.push_back(std::move(window));
  return open_.back().get();
}

void WindowStack::BringToTop(Window* window) {
  auto found = std::find_if(open_.begin(), open_.end(), [window](const auto& w) { return w.get() == window; });
  // A window that is not found, or is already on top, is left where it is.
  if (found == open_.end() || found + 1 == open_.end()) return;
  std::unique_ptr<Window> moved = std::move(*found);
  open_.erase(found);
  open_.push_back(std::move(moved));
}

void WindowStack::Remove(Window* window) {
  auto found = std::find_if(open_.begin(), open_.end(), [window](const auto& w) { return w.get() == window; });
  if (found == open_.end()) return;
  closed_.push_back(std::move(*found));
  open_.erase(found);
  // Freeing is deferred to a later UI-loop task, so a window that removes itself from its own
  // handler is not destroyed under it. Several removals post several tasks; the later ones find
  // closed_ empty.
  kit::ThreadManager::PostTask(kit::kThreadUi, ToWeakCallback([this] { FreeClosed(); }));
}

Window* WindowStack::FindByClassName(const std::string& className) const {
  // Scans from the top, so when several windows share a class name the one highest in the stack is
  // returned.
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if ((*it)->className() == className) return it->get();
  }
  return nullptr;
}

bool WindowStack::Contains(const Window* window) const {
  return std::any_of(open_.begin(), open_.end(), [window](const auto& w) { return w.get() == window; });
}

Window* WindowStack::TopOwnedBy(const Window* owner) const {
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if ((*it)->owner() == owner) return it->get();
  }
  return nullptr;
}

void WindowStack::CloseOwnedBy(const Window* owner) {
  // Pointers are collected first and re-checked with Contains before each Close, because closing
  // one window may take others off open_ while the list is walked.
  std::vector<Window*> owned;
  for (auto& window : open_) {
    if (window->owner() == owner) owned.push_back(window.get());
  }
  for (Window* window : owned) {
    if (Contains(window)) window->Close(0);
  }
}

void WindowStack::ReapplyTexts() {
  for (auto& window : open_) window->ReapplyTexts();
}

void WindowStack::FreeClosed() { closed_.clear(); }

}  // namespace kit::ui
