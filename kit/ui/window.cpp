/*
 * Drives a top-level window: it owns the control tree and the host window, turns host input into
 * control events, lays out, paints, and handles modal ownership and closing. Input enters through
 * the Dispatch methods, which ask InputTargetAt for a target and then update hover, focus and
 * capture in turn. The first paint posts RunAfterFirstFrame, which makes the browser views and
 * runs the tasks queued by AfterFirstFrame. Controls call ForgetControl and ControlHidden so that
 * focus_, captured_, the hover lists and the overlay pointers let go of controls that are
 * destroyed or hidden.
 */
#include "kit/ui/window.h"

#include <algorithm>

#include "kit/base/thread_manager.h"
#include "kit/ui/box.h"
#include "kit/ui/browser_control.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/host.h"
#include "kit/ui/option.h"
#include "kit/ui/painter.h"
#include "kit/ui/startup_trace.h"
#include "kit/ui/ui_constants.h"
#include "kit/ui/window_stack.h"

namespace kit::ui {

Window::Window(GlobalManager& global) : global_(global) {}

Window::~Window() {
  // Controls report to the window while they go; keep the window whole.
  root_.reset();
  overlay_ = nullptr;
}

void Window::SetRoot(std::unique_ptr<Control> root) {
  root_ = std::move(root);
  // A null parent makes the control the root of this window; NeedLayout then invalidates the whole
  // window, so the next paint or hit-test lays the new tree out.
  if (root_) root_->Attach(this, nullptr);
  NeedLayout();
}

Control* Window::FindControl(const std::string& name) const {
  // An empty name returns null without searching the tree.
  return root_ && !name.empty() ? root_->FindControl(name) : nullptr;
}

// Resize may have run before this; the stored size_ is applied to the new host window here.
void Window::CreateHostWindow(Window* owner) {
  owner_ = owner;
  host_ = global_.host().CreateHostWindow(*this);
  host_->SetSize(size_);
  host_->SetTitle(className());
  host_->SetRole(className());
  if (hoverPopup()) host_->MakeHoverPopup();
  if (owner_ != nullptr && owner_->host() != nullptr) host_->SetTransientFor(owner_->host());
  // Native views can be made now that there is a host window to hold them.
  for (BrowserControl* native : std::vector<BrowserControl*>(natives_)) native->Attach(this, native->parent());
}

// Without a host window only size_ changes; CreateHostWindow applies it later.
void Window::Resize(Size size) {
  size_ = size;
  if (host_) host_->SetSize(size);
  NeedLayout();
}

void Window::SetTitle(const std::string& title) {
  if (host_) host_->SetTitle(title);
}

void Window::Show(bool activate) {
  if (!host_) return;
  host_->Show(activate);
  if (activate) global_.windows().BringToTop(this);
}

void Window::Hide() {
  // With no host window nothing is hidden, but the queued first-frame tasks below still run.
  if (host_) host_->Hide();
  // No frame is coming: what waited for one runs now (a closing window drops it).
  if (!closing_ && !afterFirstFrame_.empty()) RunFirstFrameTasks();
}

void Window::Minimize() {
  if (host_) host_->Minimize();
  // Same rule as Hide: a minimised window may never paint its first frame, so the queued tasks run
  // now unless the window is closing.
  if (!closing_ && !afterFirstFrame_.empty()) RunFirstFrameTasks();
}

void Window::Restore() {
  if (host_) host_->Restore();
}

void Window::Raise() {
  if (!host_) return;
  host_->Raise();
  global_.windows().BringToTop(this);
}

void Window::Center() {
  if (!host_) return;
  // Centres over the owner's screen rectangle only when the owner is visible and has a host
  // window, else over the work area.
  Rect area = owner_ != nullptr && owner_->IsVisible() && owner_->host() != nullptr ? owner_->host()->ScreenRect()
                                                                                  : host_->WorkArea();
  // E.g. a 1000×800 area at (100, 50) and a 400×300 window: x = 100 + 600/2 = 400, y = 50 + 500/2
  // = 300.
  host_->Move({area.left + (area.width() - size_.width) / 2, area.top + (area.height() - size_.height) / 2});
}

bool Window::IsVisible() const { return host_ && host_->IsVisible(); }
bool Window::IsMinimized() const { return host_ && host_->IsMinimized(); }

void Window::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (host_) host_->SetEnabled(enabled);
  // Disabling sends leave events to the hovered controls and drops the capture, so nothing stays
  // hot while input is ignored; the focus is kept.
  if (!enabled) {
    UpdateHover(nullptr);
    captured_ = nullptr;
  }
}

void Window::ShowModal() {
  // Every modal child holds its owner disabled; the last one to close
  // enables it again.
  if (owner_ != nullptr && !disabledOwner_) {
    // The post-increment makes only the first modal child (count 0 to 1) disable the owner;
    // disabledOwner_ stops a second ShowModal on this window from counting twice.
    if (owner_->modalChildren_++ == 0) owner_->SetEnabled(false);
    disabledOwner_ = true;
  }
  Center();
  Show(true);
}

void Window::Close(int result) {
  // closing_ is set first so a Close reached again from OnClose or from closing owned windows
  // returns at once.
  if (closing_) return;
  closing_ = true;
  closeResult_ = result;
  // Queued first-frame tasks are dropped, never run.
  afterFirstFrame_.clear();
  WindowStack& stack = global_.windows();
  stack.CloseOwnedBy(this);
  // Taken before OnClose and removal so the top window can be compared afterwards.
  Window* topBefore = stack.top();
  OnClose();
  // Decrements only when this window counted itself. With two modal children, the first close
  // takes 2 to 1 and leaves the owner disabled; the second takes 1 to 0 and enables it.
  const bool releasedOwner = disabledOwner_ && owner_ != nullptr && --owner_->modalChildren_ == 0;
  if (releasedOwner) {
    owner_->SetEnabled(true);
    if (owner_->IsVisible()) owner_->Raise();  // the focus goes back to the owner
  }
  disabledOwner_ = false;
  Hide();
  // Drops pending weak callbacks, such as posted messages and the first-frame task.
  CancelWeakCallbacks();
  stack.Remove(this);
  Window* topAfter = stack.top();
  // An owner this window held disabled is the top one again even when the
  // stack already had it on top (the host may have reported it active).
  const bool ownerBack = releasedOwner && topAfter == owner_;
  // The message goes to the new top window only when it is another window and either the top
  // changed or it is the owner this close released.
  if (topAfter != nullptr && topAfter != this && (topAfter != topBefore || ownerBack)) {
    topAfter->SendMessage(zrn::kMsgBecameTopWindow);
  }
}

Window* Window::ModalChild() const {
  // The counter spares a stack search for windows with no modal child.
  if (modalChildren_ == 0) return nullptr;
  return global_.windows().TopOwnedBy(this);
}

void Window::DispatchCloseRequest() {
  if (closing_) return;
  // Held by a modal child: the child answers first, as with every other input.
  if (Window* child = ModalChild()) {
    child->Raise();
    return;
  }
  SendSysCommand(kSysCommandClose);
}

int64_t Window::SendMessage(uint32_t message, int64_t wParam, int64_t lParam) {
  bool handled = true;
  // handled starts true, so an override that returns without touching the flag counts as handled;
  // a false flag turns any result into 0.
  int64_t result = HandleMessage(message, wParam, lParam, handled);
  return handled ? result : 0;
}

void Window::PostMessage(uint32_t message, int64_t wParam, int64_t lParam) {
  // The weak callback drops the task once the window's callbacks are cancelled; the closing_ check
  // also drops it once Close has begun.
  kit::ThreadManager::PostTask(kit::kThreadUi, ToWeakCallback([this, message, wParam, lParam] {
                                 if (!closing_) SendMessage(message, wParam, lParam);
                               }));
}

int64_t Window::HandleMessage(uint32_t message, int64_t wParam, int64_t lParam, bool& handled) {
  (void)message, (void)wParam, (void)lParam;
  handled = false;
  return 0;
}

void Window::SendSysCommand(int command) {
  // Once closing, every system command is ignored.
  if (!closing_) OnSysCommand(command);
}

void Window::OnSysCommand(int command) {
  if (command == kSysCommandClose) Close(0);
  else if (command == kSysCommandMinimize) Minimize();
  else if (command == kSysCommandRestore) Restore();
}

void Window::SetFocus(Control* control) {
  // focus_ changes before OnKillFocus runs, so that handler already sees the new focus.
  if (control == focus_) return;
  Control* old = focus_;
  focus_ = control;
  if (old != nullptr) old->OnKillFocus();
  // If OnKillFocus moved the focus elsewhere, the control that lost that race gets no OnSetFocus.
  if (focus_ == control && control != nullptr) control->OnSetFocus();
}

std::vector<Control*> Window::ChainOf(Control* control) const {
  std::vector<Control*> chain;
  // Deepest first, ending at the root.
  for (Control* c = control; c != nullptr; c = c->parent()) chain.push_back(c);
  return chain;
}

Control* Window::InputTargetAt(Point p) {
  // Lays out first so the hit-test uses current positions; the overlay is tested before the tree
  // because it is drawn above it.
  EnsureLayout();
  Control* target = nullptr;
  if (overlay_ != nullptr) target = overlay_->HitTest(p);
  if (target == nullptr && root_) target = root_->HitTest(p);
  // A press on plain content inside an item or button belongs to that item.
  for (Control* c = target; c != nullptr; c = c->parent()) {
    if (c->IsInteractive()) return c;
  }
  return target;
}

void Window::UpdateHover(Control* target) {
  // Leave events go deepest first and enter events outermost first. E.g. old [button, panel, root]
  // and new [label, panel, root]: button leaves and label enters, while panel and root get
  // nothing.
  std::vector<Control*> chain = ChainOf(target);
  for (Control* c : hoverChain_) {
    if (std::find(chain.begin(), chain.end(), c) == chain.end()) pendingLeave_.push_back(c);
  }
  std::vector<Control*> old = std::move(hoverChain_);
  // The new chain is stored before any handler runs, so handlers see the new hover state.
  hoverChain_ = chain;
  // Handlers may destroy controls; ForgetControl strikes them from both lists.
  while (!pendingLeave_.empty()) {
    Control* leaving = pendingLeave_.front();
    pendingLeave_.erase(pendingLeave_.begin());
    leaving->OnMouseLeave();
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // The second check skips a control that a leave or enter handler has since destroyed.
    if (std::find(old.begin(), old.end(), *it) == old.end() &&
        std::find(hoverChain_.begin(), hoverChain_.end(), *it) != hoverChain_.end()) {
      (*it)->OnMouseEnter();
    }
  }
  // The tooltip follows the deepest hovered control.
  UpdateToolTip(hoverChain_.empty() ? nullptr : hoverChain_.front());
}

void Window::UpdateToolTip(Control* hovered) {
  if (!host_) return;
  // Walks up to the first control with a non-empty tip; with none the tooltip is cleared.
  for (Control* c = hovered; c != nullptr; c = c->parent()) {
    std::string tip = c->ToolTipText();
    if (!tip.empty()) {
      host_->SetToolTip(tip);
      return;
    }
  }
  host_->SetToolTip("");
}

void Window::DispatchMouseMove(Point p) {
  if (!enabled_) return;
  Control* target = InputTargetAt(p);
  // The captured control gets every move, wherever the pointer is, before hover is updated.
  if (captured_ != nullptr) captured_->OnMouseMove(p);
  // Hover is recomputed only when the deepest target changes.
  if (hoverChain_.empty() || hoverChain_.front() != target) UpdateHover(target);
}

void Window::DispatchMouseDown(Point p) {
  if (!enabled_) return;
  global_.windows().BringToTop(this);
  Control* target = InputTargetAt(p);
  if (hoverChain_.empty() || hoverChain_.front() != target) UpdateHover(target);
  // A press on the overlay's owner never dismisses it, so the owner can handle that press itself.
  if (overlay_ != nullptr && target != overlayOwner_) {
    bool insideOverlay = false;
    for (Control* c = target; c != nullptr; c = c->parent()) insideOverlay = insideOverlay || c == overlay_;
    if (!insideOverlay && overlayDismiss_) {
      // Copied first because dismissal may call SetOverlay and replace the stored handler while it
      // runs.
      auto dismiss = overlayDismiss_;
      dismiss();
      // Hit-tests again after dismissal, so the press reaches what lay under the closed overlay.
      target = InputTargetAt(p);
    }
  }
  // A press on empty space drops the focus and captures nothing.
  if (target == nullptr) {
    KillFocus();
    return;
  }
  // Capture below is set even when the target takes no focus.
  if (target->WantsFocus() && target->IsEnabledInTree()) {
    SetFocus(target);
  } else if (focus_ != nullptr && target != focus_) {
    KillFocus();
  }
  captured_ = target;
  target->OnMouseDown(p);
}

void Window::DispatchMouseUp(Point p) {
  if (!enabled_ || captured_ == nullptr) return;
  Control* control = captured_;
  captured_ = nullptr;
  // False when the pointer was dragged off, the control is hidden, or another control now covers
  // the point.
  bool inside = control->pos().Contains(p) && control->IsVisibleInTree() && InputTargetAt(p) == control;
  control->OnMouseUp(p, inside);
}

void Window::DispatchMouseWheel(Point p, int delta) {
  if (!enabled_) return;
  // The wheel bubbles from the target up to the root until an enabled control returns true.
  for (Control* c = InputTargetAt(p); c != nullptr; c = c->parent()) {
    if (c->IsEnabledInTree() && c->OnMouseWheel(delta)) return;
  }
}

void Window::DispatchMouseLeave() {
  // While a control holds the capture, leaving the window keeps the hover state.
  if (captured_ == nullptr) UpdateHover(nullptr);
}

void Window::DispatchKeyDown(Key key) {
  if (!enabled_ || closing_) return;
  // An open drop-down takes Escape and Enter for itself: they close it, nothing more.
  if ((key == Key::kEscape || key == Key::kReturn) && overlay_ != nullptr && overlayDismiss_) {
    auto dismiss = overlayDismiss_;
    dismiss();
    return;
  }
  if (key == Key::kTab || key == Key::kBackTab) {
    // Tab is handled before the window's OnKeyDown, so a window cannot take it.
    MoveFocus(key == Key::kTab ? 1 : -1);
    return;
  }
  // Enter on a focused push button presses that button, not the window's default.
  const bool focusedButton = focus_ != nullptr && focus_->IsEnabledInTree() &&
                             dynamic_cast<Button*>(focus_) != nullptr && dynamic_cast<Option*>(focus_) == nullptr;
  // Option controls are excluded, so Enter on one goes to the window's handler first.
  if (key == Key::kReturn && focusedButton) {
    focus_->OnKeyDown(key);
    return;
  }
  // The focused control gets the key only when the window's handler did not use it.
  if (OnKeyDown(key)) return;
  if (focus_ != nullptr && focus_->IsEnabledInTree()) focus_->OnKeyDown(key);
}

std::vector<Control*> Window::FocusOrder() const {
  std::vector<Control*> order;
  std::function<void(Control*)> collect = [&](Control* control) {
    // A hidden or disabled control is skipped along with all its descendants.
    if (control == nullptr || !control->visible() || !control->IsEnabledInTree()) return;
    // Controls with an empty rectangle are passed over; only children of a Box are walked.
    if (control->WantsFocus() && !control->pos().empty()) order.push_back(control);
    if (auto* box = dynamic_cast<Box*>(control)) {
      for (size_t i = 0; i < box->count(); ++i) collect(box->GetItemAt(i));
    }
  };
  collect(root_.get());
  return order;
}

void Window::MoveFocus(int step) {
  const std::vector<Control*> order = FocusOrder();
  if (order.empty()) return;
  const auto count = static_cast<std::ptrdiff_t>(order.size());
  // find returns `count` when the focused control is not in the order.
  const std::ptrdiff_t current = std::find(order.begin(), order.end(), focus_) - order.begin();
  // Without a focused control in the order, forwards starts at the first and backwards at the last.
  const std::ptrdiff_t next =
      current == count ? (step > 0 ? 0 : count - 1) : ((current + step) % count + count) % count;
  // E.g. 4 controls, current 0, step -1: ((0 - 1) % 4 + 4) % 4 = 3, the last; C++ % keeps the sign
  // of the left side, hence the added count.
  SetFocus(order[static_cast<size_t>(next)]);
}

void Window::DispatchChar(const std::string& utf8) {
  // Characters go only to the focused control; there is no window-level hook.
  if (enabled_ && focus_ != nullptr && focus_->IsEnabledInTree()) focus_->OnChar(utf8);
}

void Window::DispatchActivated() {
  if (closing_) return;
  // A window held by a modal child does not come forward: the child does.
  if (Window* child = ModalChild()) {
    child->Raise();
    return;
  }
  global_.windows().BringToTop(this);
}

bool Window::ShouldDragAt(Point p) {
  if (!enabled_) return false;
  // A right inset of 0 reaches the far edge. E.g. caption {0, 0, 100, 32} in a 400-wide window
  // gives the band {0, 0, 300, 32}.
  Rect band{caption_.left, caption_.top, caption_.right > 0 ? size_.width - caption_.right : size_.width,
            caption_.bottom};
  if (!band.Contains(p)) return false;
  Control* target = InputTargetAt(p);
  // Empty space or a non-interactive control in the band starts a drag.
  return target == nullptr || !target->IsInteractive();
}

void Window::NeedLayout() {
  needLayout_ = true;
  Invalidate({0, 0, size_.width, size_.height});
}

void Window::EnsureLayout() {
  if (!needLayout_) return;
  needLayout_ = false;
  if (root_) root_->SetPos({0, 0, size_.width, size_.height});
  // The overlay is not laid out by the root, so it is given its own rectangle again here.
  if (overlay_ != nullptr) overlay_->SetPos(overlay_->pos());
  // Native views are synced after the layout so they follow controls that moved.
  for (BrowserControl* native : natives_) native->SyncNative();
}

void Window::Invalidate(const Rect& rect) {
  // Nothing outside the window is kept; invalid_ accumulates a union until TakeInvalidRect.
  Rect clipped = rect.Intersect({0, 0, size_.width, size_.height});
  if (clipped.empty()) return;
  invalid_ = invalid_.Union(clipped);
  if (host_) host_->Invalidate(clipped);
}

Rect Window::TakeInvalidRect() {
  Rect taken = invalid_;
  invalid_ = {};
  return taken;
}

void Window::Paint(cairo_t* cr, const Rect& dirty) {
  if (!firstFramePainted_ && StartupTrace::enabled()) StartupTrace::Mark("first frame begins: " + className());
  EnsureLayout();
  // Clips to the dirty area and draws the overlay after the tree, so it lands on top.
  Painter painter(cr, global_.textAntiAlias());
  painter.Save();
  painter.Clip(dirty);
  if (root_) root_->Paint(painter, dirty);
  if (overlay_ != nullptr) overlay_->Paint(painter, dirty);
  painter.Restore();
  // Runs on the first paint only; the posted task is weak, so a window destroyed or closed before
  // then skips it.
  if (!firstFramePainted_) {
    firstFramePainted_ = true;
    if (StartupTrace::enabled()) StartupTrace::Mark("first frame painted: " + className());
    // Browser views start once this frame is on the screen, not inside its drawing.
    kit::ThreadManager::PostTask(kit::kThreadUi, ToWeakCallback([this] { RunAfterFirstFrame(); }));
  }
}

void Window::RunAfterFirstFrame() {
  // The frame may still wait in the display connection's buffer: send it
  // before the engine's loading holds this thread.
  if (host_) host_->Flush();
  // Iterates a copy because CreateView may register or unregister natives.
  for (BrowserControl* native : std::vector<BrowserControl*>(natives_)) native->CreateView();
  if (!natives_.empty()) StartupTrace::Mark("browser views made");
  RunFirstFrameTasks();
}

void Window::RunFirstFrameTasks() {
  firstFrameTasksRun_ = true;
  // The list is emptied before the tasks run and the flag is already set, so a task that calls
  // AfterFirstFrame runs at once.
  std::vector<std::function<void()>> tasks = std::move(afterFirstFrame_);
  afterFirstFrame_.clear();
  for (auto& task : tasks) task();
}

void Window::AfterFirstFrame(std::function<void()> task) {
  // A headless host never paints, so the task runs at once.
  if (firstFrameTasksRun_ || global_.host().headless()) {
    task();
    return;
  }
  afterFirstFrame_.push_back(std::move(task));
}

CairoSurfacePtr Window::RenderSurface() {
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size_.width, size_.height));
  CairoContextPtr cr(cairo_create(surface.get()));
  Paint(cr.get(), {0, 0, size_.width, size_.height});
  // The context is released and the surface flushed so all drawing is in the image before it is
  // returned or written.
  cr.reset();
  cairo_surface_flush(surface.get());
  return surface;
}

bool Window::RenderPng(const std::string& path) {
  CairoSurfacePtr surface = RenderSurface();
  return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

Painter& Window::measurer() {
  // Made on first use: a 1×1 surface is enough for text metrics.
  if (!measurer_) {
    measureSurface_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    measureContext_.reset(cairo_create(measureSurface_.get()));
    measurer_ = std::make_unique<Painter>(measureContext_.get(), global_.textAntiAlias());
  }
  return *measurer_;
}

void Window::JoinOptionGroup(const std::string& group, Option* option) {
  auto& members = optionGroups_[group];
  // An option already in the group is not added again.
  if (std::find(members.begin(), members.end(), option) == members.end()) members.push_back(option);
}

void Window::LeaveOptionGroup(const std::string& group, Option* option) {
  auto found = optionGroups_.find(group);
  if (found == optionGroups_.end()) return;
  // The group's entry stays even once it is empty.
  std::erase(found->second, option);
}

std::vector<Option*> Window::OptionGroup(const std::string& group) const {
  auto found = optionGroups_.find(group);
  // Returns a copy; an unknown group gives an empty list.
  return found != optionGroups_.end() ? found->second : std::vector<Option*>{};
}

void Window::SetOverlay(Control* overlay, Control* owner, std::function<void()> onDismiss) {
  // Both the old and the new overlay areas are invalidated so both repaint.
  if (overlay_ != nullptr) Invalidate(overlay_->pos());
  overlay_ = overlay;
  overlayOwner_ = owner;
  overlayDismiss_ = std::move(onDismiss);
  if (overlay_ != nullptr) Invalidate(overlay_->pos());
}

void Window::ForgetControl(Control* control) {
  if (focus_ == control) focus_ = nullptr;
  if (captured_ == control) captured_ = nullptr;
  std::erase(hoverChain_, control);
  std::erase(pendingLeave_, control);
  // Losing the overlay or its owner drops the whole overlay state, and the dismiss handler is
  // discarded without being called.
  if (overlay_ == control || overlayOwner_ == control) {
    overlay_ = nullptr;
    overlayOwner_ = nullptr;
    overlayDismiss_ = nullptr;
  }
}

void Window::ControlHidden(Control* control) {
  // A hidden or disabled subtree gives up focus, capture and hover.
  for (Control* c = focus_; c != nullptr; c = c->parent()) {
    if (c == control) {
      KillFocus();
      break;
    }
  }
  for (Control* c = captured_; c != nullptr; c = c->parent()) {
    if (c == control) captured_ = nullptr;
  }
}

void Window::ToolTipChanged(Control* control) {
  // Only a change on a hovered control refreshes the tooltip.
  if (!hoverChain_.empty() && std::find(hoverChain_.begin(), hoverChain_.end(), control) != hoverChain_.end()) {
    UpdateToolTip(hoverChain_.front());
  }
}

void Window::RegisterNative(BrowserControl* control) {
  // A control already registered is not added twice.
  if (std::find(natives_.begin(), natives_.end(), control) == natives_.end()) natives_.push_back(control);
}

void Window::UnregisterNative(BrowserControl* control) { std::erase(natives_, control); }

void Window::ReapplyTexts() {
  // Texts may change size, so the whole window is laid out again.
  if (root_) root_->ReapplyTexts();
  NeedLayout();
}

}  // namespace kit::ui
