// A top-level window of the kit: its control tree, its host window, input
// dispatch (hover, press, click, focus, keys, wheel), layout and painting,
// numbered messages, modal ownership and closing. Windows are owned by the
// WindowStack of their GlobalManager from creation until shortly after they
// close. UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kit/base/weak_callback.h"
#include "kit/ui/cairo_handles.h"
#include "kit/ui/control.h"
#include "kit/ui/event.h"
#include "kit/ui/geometry.h"
#include "kit/ui/host_window.h"


namespace kit::ui {

class BrowserControl;
class GlobalManager;
class Option;
class Painter;

class Window : public kit::SupportWeakCallback {
 public:
  explicit Window(GlobalManager& global);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  GlobalManager& global() const { return global_; }
  // Window class name, used to find windows (FindWindow's equivalent).
  [[nodiscard]] virtual std::string className() const { return "Window"; }
  // A popup beside the pointer (see HostWindow::MakeHoverPopup).
  [[nodiscard]] virtual bool hoverPopup() const { return false; }
  // Theme folder of the window's layout; images are looked up there first.
  [[nodiscard]] virtual std::string skinFolder() const { return ""; }

  // --- tree
  Control* root() const { return root_.get(); }
  void SetRoot(std::unique_ptr<Control> root);
  [[nodiscard]] Control* FindControl(const std::string& name) const;
  // The control named `name` if it is a T, else null.
  template <class T>
  [[nodiscard]] T* Find(const std::string& name) const {
    return dynamic_cast<T*>(FindControl(name));
  }

  // --- native side
  HostWindow* host() const { return host_.get(); }
  Window* owner() const { return owner_; }
  // Makes the host window; called once by the creator.
  void CreateHostWindow(Window* owner);

  // --- window operations
  Size size() const { return size_; }
  void Resize(Size size);
  // Band of the window (left, top, right, bottom insets; 0 = to the edge)
  // where pressing the mouse on a non-interactive control moves the window.
  void SetCaption(const Rect& caption) { caption_ = caption; }
  void SetTitle(const std::string& title);
  void Show(bool activate = true);
  void Hide();
  void Minimize();
  void Restore();
  // Brings the window to the front and to the top of the window stack.
  void Raise();
  // Centres over the owner when it is shown, else over the work area.
  void Center();
  [[nodiscard]] bool IsVisible() const;
  [[nodiscard]] bool IsMinimized() const;
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return enabled_; }
  // Disables the owner until this window closes, then shows and focuses.
  void ShowModal();
  // Closes the window: closes the windows it owns, runs the close handler,
  // re-enables and focuses a modal owner, hides, and leaves the window
  // stack; when that changed the top window, the new top one gets 3025. Weak callbacks bound to the window are dropped at once;
  // the object itself is freed later on the UI loop.
  void Close(int result = 0);
  bool closing() const { return closing_; }
  int closeResult() const { return closeResult_; }

  // --- messages
  int64_t SendMessage(uint32_t message, int64_t wParam = 0, int64_t lParam = 0);
  // Delivers later on the UI loop; dropped when the window has closed.
  void PostMessage(uint32_t message, int64_t wParam = 0, int64_t lParam = 0);
  // As a system command from the window manager or a key (SC_CLOSE ...).
  void SendSysCommand(int command);

  // --- focus
  Control* focus() const { return focus_; }
  void SetFocus(Control* control);
  void KillFocus() { SetFocus(nullptr); }

  // --- input from the host (window coordinates)
  void DispatchMouseMove(Point p);
  void DispatchMouseDown(Point p);
  void DispatchMouseUp(Point p);
  void DispatchMouseWheel(Point p, int delta);
  void DispatchMouseLeave();
  void DispatchKeyDown(Key key);
  void DispatchChar(const std::string& utf8);
  // The host window got the keyboard focus: it is the top window now, unless
  // a modal child holds it (the child is raised instead).
  void DispatchActivated();
  // The window manager asks the window to close (its close button, Alt+F4);
  // a window held by a modal child raises the child instead.
  void DispatchCloseRequest();
  // True when a press at `p` should move the window.
  [[nodiscard]] bool ShouldDragAt(Point p);
  // The control input at `p` goes to (after the overlay and the
  // nearest-interactive-ancestor rule), or null.
  [[nodiscard]] Control* InputTargetAt(Point p);

  // --- layout and painting
  void NeedLayout();
  void EnsureLayout();
  void Invalidate(const Rect& rect);
  // The area invalidated since the last call (what a host would repaint).
  Rect TakeInvalidRect();
  void Paint(cairo_t* cr, const Rect& dirty);
  // Renders the whole window into a new ARGB image surface.
  [[nodiscard]] CairoSurfacePtr RenderSurface();
  [[nodiscard]] bool RenderPng(const std::string& path);
  // A painter for measuring text outside of painting.
  Painter& measurer();
  // The top open modal window holding this one disabled, or null.
  [[nodiscard]] Window* ModalChild() const;
  // Tab (step 1) and Shift+Tab (step -1): the focus moves by `step` through
  // the focusable controls in layout order (visible and enabled), wrapping
  // around at either end.
  void MoveFocus(int step);

  // --- bookkeeping called by controls
  void JoinOptionGroup(const std::string& group, Option* option);
  void LeaveOptionGroup(const std::string& group, Option* option);
  [[nodiscard]] std::vector<Option*> OptionGroup(const std::string& group) const;
  // A control drawn above everything (a drop-down list); `onDismiss` runs
  // when a press lands outside it and outside `owner`.
  void SetOverlay(Control* overlay, Control* owner, std::function<void()> onDismiss);
  Control* overlay() const { return overlay_; }
  void ForgetControl(Control* control);
  void ControlHidden(Control* control);
  void ToolTipChanged(Control* control);
  // Controls with native views, kept in place after every layout.
  void RegisterNative(BrowserControl* control);
  // Whether a frame of this window was painted (native views start after it).
  [[nodiscard]] bool firstFramePainted() const { return firstFramePainted_; }
  void UnregisterNative(BrowserControl* control);
  // Runs `task` once the window's first frame is on the screen (work a
  // player does not see in that frame), or when the window is hidden or
  // minimised before it; at once when that has happened or on a headless host.
  void AfterFirstFrame(std::function<void()> task);
  // Re-reads every text after a language or skin reload.
  void ReapplyTexts();

 protected:
  // Numbered messages; `handled` false passes them to the default handling.
  virtual int64_t HandleMessage(uint32_t message, int64_t wParam, int64_t lParam, bool& handled);
  // Window-level keyboard handler, before the focused control; true = used.
  virtual bool OnKeyDown(Key key) { (void)key; return false; }
  // System commands; the default closes on SC_CLOSE and minimises on
  // SC_MINIMIZE.
  virtual void OnSysCommand(int command);
  // The close handler: runs first when the window closes.
  virtual void OnClose() {}

 private:
  void UpdateHover(Control* target);
  void UpdateToolTip(Control* hovered);
  std::vector<Control*> ChainOf(Control* control) const;
  // The controls Tab visits, in layout order.
  std::vector<Control*> FocusOrder() const;
  // The work put off until the first frame: browser views, then the tasks.
  void RunAfterFirstFrame();
  void RunFirstFrameTasks();

  GlobalManager& global_;
  std::unique_ptr<Control> root_;
  std::unique_ptr<HostWindow> host_;
  Window* owner_ = nullptr;
  Size size_{400, 300};
  Rect caption_;
  bool enabled_ = true;
  bool disabledOwner_ = false;
  int modalChildren_ = 0;  // open modal windows holding this one disabled
  bool closing_ = false;
  int closeResult_ = 0;
  bool needLayout_ = true;
  Rect invalid_;
  Control* focus_ = nullptr;
  Control* captured_ = nullptr;
  std::vector<Control*> hoverChain_;  // deepest first
  std::vector<Control*> pendingLeave_;
  Control* overlay_ = nullptr;
  Control* overlayOwner_ = nullptr;
  std::function<void()> overlayDismiss_;
  std::map<std::string, std::vector<Option*>> optionGroups_;
  std::vector<BrowserControl*> natives_;
  bool firstFramePainted_ = false;
  bool firstFrameTasksRun_ = false;
  std::vector<std::function<void()>> afterFirstFrame_;
  std::unique_ptr<Painter> measurer_;
  CairoSurfacePtr measureSurface_;
  CairoContextPtr measureContext_;
};

}  // namespace kit::ui
