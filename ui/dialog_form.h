// Base of the small question windows (message box, option box, install
// path): modal over their owner, titled with their translated caption, and
// answering through a callback that is posted to the UI thread after the
// window has closed, so an answer may open the next dialog. UI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/ui/window_impl_base.h"

namespace zrn::ui {

class DialogForm : public kit::ui::WindowImplBase {
 public:
  using Answer = std::function<void(int)>;

  using kit::ui::WindowImplBase::WindowImplBase;

  // Creates `form` owned by `owner`, keeps `answer`, disables the owner,
  // centres and shows the window with the focus. Null when the skin cannot
  // be read (nothing is ever answered then).
  template <class T>
  static T* Open(std::unique_ptr<T> form, kit::ui::Window* owner, Answer answer) {
    T* window = Create(std::move(form), owner);
    if (window != nullptr) window->Present(std::move(answer));
    return window;
  }

  std::string skinFile() const override;

 protected:
  // Closes the window and then posts `value` to the callback.
  void AnswerWith(int value);
  // Closes the window without an answer.
  void Dismiss();
  // Runs right after the window is shown.
  virtual void AfterShow() {}

 private:
  void Present(Answer answer);

  Answer answer_;
};

}  // namespace zrn::ui
