// The open windows of the process in stacking order and their owner until
// they close (Window::Close tells the window that becomes the top one with
// message 3025). Closed windows are freed on a later turn of the UI loop (they
// may be closing from inside their own event handlers). UI thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/base/weak_callback.h"

namespace kit::ui {

class Window;

class WindowStack : public kit::SupportWeakCallback {
 public:
  WindowStack();
  ~WindowStack() override;

  // Takes ownership of a new window and puts it on top.
  Window* Adopt(std::unique_ptr<Window> window);
  // Moves an open window to the top.
  void BringToTop(Window* window);
  // Takes a closing window off the stack; the object is freed later.
  void Remove(Window* window);

  Window* top() const { return open_.empty() ? nullptr : open_.back().get(); }
  size_t size() const { return open_.size(); }
  // The first open window of class `className`, or null.
  [[nodiscard]] Window* FindByClassName(const std::string& className) const;
  [[nodiscard]] bool Contains(const Window* window) const;
  // The top open window owned by `owner`, or null.
  [[nodiscard]] Window* TopOwnedBy(const Window* owner) const;
  // Closes the open windows that `owner` owns (they go before it).
  void CloseOwnedBy(const Window* owner);
  // Asks every open window to re-read its texts.
  void ReapplyTexts();
  // Frees closed windows now (also done on the UI loop after each close).
  void FreeClosed();

 private:
  std::vector<std::unique_ptr<Window>> open_;  // bottom first
  std::vector<std::unique_ptr<Window>> closed_;
};

}  // namespace kit::ui
