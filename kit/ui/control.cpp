/*
 * Implements the base control. Skin attributes arrive through SetAttribute and land in fields
 * whose setters call Relayout or Invalidate; these reach the window only while the control is
 * attached. A class set while detached waits in pendingClass_ until Attach. Visibility and enabled
 * state are read up the parent chain, and EstimateSize with ContentSize give the parent's layout
 * its sizes. Events run the control's own handlers, then each ancestor's bubbled handlers, with
 * weak alive tokens ending the walk once a handler destroys a control on the way.
 */
#include "kit/ui/control.h"

#include <algorithm>

#include "kit/ui/box.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/painter.h"
#include "kit/ui/ui_constants.h"
#include "kit/ui/window.h"

namespace kit::ui {
namespace {

// Any other value, including "left", "top" or an empty one, gives kStart. "vcenter" and "bottom"
// are accepted for either axis.
Align ParseAlign(const std::string& value) {
  if (value == "center" || value == "vcenter") return Align::kCenter;
  if (value == "right" || value == "bottom") return Align::kEnd;
  return Align::kStart;
}

// Maps the four state-image attribute names to their state. For any other name *found is false and
// the kNormal result is not meant to be used.
ControlState StateOfImageAttribute(const std::string& name, bool* found) {
  *found = true;
  if (name == "normalimage") return ControlState::kNormal;
  if (name == "hotimage") return ControlState::kHot;
  if (name == "pushedimage") return ControlState::kPushed;
  if (name == "disabledimage") return ControlState::kDisabled;
  *found = false;
  return ControlState::kNormal;
}

}  // namespace

Control::Control() = default;

// Clears the shared flag, and the window drops its pointers to this control. alive_ is released
// with the members, after which weak tokens taken from it expire.
Control::~Control() {
  *alive_ = false;
  if (window_ != nullptr) window_->ForgetControl(this);
}

void Control::Attach(Window* window, Box* parent) {
  // When the control moves between windows, the old window forgets it first.
  if (window_ != nullptr && window_ != window) window_->ForgetControl(this);
  window_ = window;
  parent_ = parent;
  // Classes are looked up through the window's global manager, so a class set while detached is
  // applied only now.
  if (window_ != nullptr) ApplyPendingClass();
}

Control* Control::FindControl(const std::string& name) { return name_ == name ? this : nullptr; }

Control* Control::HitTest(Point p) {
  // Hidden controls and points outside the rect never hit. A control with the mouse turned off
  // returns null.
  if (!visible_ || !rect_.Contains(p)) return nullptr;
  return mouseEnabled_ ? this : nullptr;
}

void Control::SetAttribute(const std::string& name, const std::string& value) {
  // While detached with a class pending, every other attribute is applied now and also queued.
  // ApplyPendingClass then sets it again after the class, so the element's own value wins over the
  // class's.
  if (window_ == nullptr && !pendingClass_.empty() && name != "class") pendingAttributes_.emplace_back(name, value);
  bool isStateImage = false;
  ControlState imageState = StateOfImageAttribute(name, &isStateImage);
  if (isStateImage) {
    SetStateImage(imageState, value);
  } else if (name == "class") {
    SetClass(value);
  } else if (name == "name") {
    name_ = value;
  } else if (name == "width") {
    SetFixedWidth(ParseExtent(value));
  } else if (name == "height") {
    SetFixedHeight(ParseExtent(value));
  } else if (name == "minwidth") {
    minSize_.width = ParseInt(value);
  } else if (name == "minheight") {
    minSize_.height = ParseInt(value);
  } else if (name == "maxwidth") {
    maxSize_.width = ParseInt(value);
  } else if (name == "maxheight") {
    maxSize_.height = ParseInt(value);
  } else if (name == "margin") {
    SetMargin(ParseRect(value));
  } else if (name == "float") {
    float_ = ParseBool(value);
    Relayout();
  } else if (name == "pos") {
    floatPos_ = ParseRect(value);
    // Giving pos implies float, so pos alone is enough to place the child by it.
    float_ = true;
    Relayout();
  } else if (name == "halign") {
    halign_ = ParseAlign(value);
    Relayout();
  } else if (name == "valign") {
    valign_ = ParseAlign(value);
    Relayout();
  } else if (name == "bkcolor") {
    SetBkColor(value);
  } else if (name == "bkimage") {
    SetBkImage(value);
  } else if (name == "bkimageadaptlanguage") {
    bkImageAdaptLanguage_ = ParseBool(value);
    Invalidate();
  } else if (name == "bordercolor") {
    borderColor_ = value;
    Invalidate();
  } else if (name == "bordersize") {
    borderSize_ = ParseInt(value);
    Invalidate();
  } else if (name == "fadehot") {
    fadeHot_ = ParseBool(value);
  } else if (name == "visible") {
    SetVisible(ParseBool(value));
  } else if (name == "enabled") {
    SetEnabled(ParseBool(value));
  } else if (name == "mouse") {
    mouseEnabled_ = ParseBool(value);
  } else if (name == "alpha") {
    SetAlpha(ParseInt(value, 255));
  } else if (name == "tooltiptext") {
    SetToolTipText(value);
  } else if (name == "tooltiptextid") {
    SetToolTipTextId(value);
  } else if (name == "dataid") {
    dataId_ = value;
  }
}

void Control::ApplyAttributeList(const std::string& list) {
  for (const auto& [name, value] : ParseAttributeList(list)) SetAttribute(name, value);
}

void Control::SetClass(const std::string& className, bool keepSize) {
  if (window_ == nullptr) {
    // Several classes set while detached join with spaces: "a" then "b" gives "a b", applied word
    // by word later.
    pendingClass_ += (pendingClass_.empty() ? "" : " ") + className;
    return;
  }
  // The fixed size as it was before the classes, restored below when keepSize is set.
  int width = width_;
  int height = height_;
  // Classes apply in the order written, so a later one overrides an earlier one's attributes.
  // Unknown class names are skipped.
  for (const std::string& one : SplitWords(className)) {
    if (const std::string* attributes = global()->ClassAttributes(one)) ApplyAttributeList(*attributes);
  }
  if (keepSize) {
    SetFixedWidth(width);
    SetFixedHeight(height);
  }
  Invalidate();
}

void Control::ApplyPendingClass() {
  if (pendingClass_.empty()) return;
  // Moved out and explicitly cleared first, so both pending fields are empty while SetClass and
  // the replayed SetAttribute calls run.
  std::string className = std::move(pendingClass_);
  auto later = std::move(pendingAttributes_);
  pendingClass_.clear();
  pendingAttributes_.clear();
  SetClass(className);
  for (const auto& [name, value] : later) SetAttribute(name, value);
}

void Control::SetToolTipText(const std::string& text) {
  toolTipText_ = text;
  if (window_ != nullptr) window_->ToolTipChanged(this);
}

void Control::SetToolTipTextId(const std::string& id) {
  toolTipTextId_ = id;
  if (window_ != nullptr) window_->ToolTipChanged(this);
}

std::string Control::ToolTipText() const {
  // The literal text wins. The id is looked up only when the literal is empty and the control has
  // a window.
  if (!toolTipText_.empty() || toolTipTextId_.empty() || global() == nullptr) return toolTipText_;
  return global()->GetText(toolTipTextId_);
}

bool Control::IsVisibleInTree() const {
  // Walks parent_ up to the root; any hidden ancestor hides this control too.
  for (const Control* c = this; c != nullptr; c = c->parent_) {
    if (!c->visible_) return false;
  }
  return true;
}

void Control::SetVisible(bool visible) {
  // A direct call cancels any fade in progress. Showing resets alpha to fully opaque, even when
  // the control is already visible.
  fade_.Stop();
  if (visible) alpha_ = 255;
  if (visible_ == visible) return;
  visible_ = visible;
  if (!visible && window_ != nullptr) window_->ControlHidden(this);
  Relayout();
  Invalidate();
}

void Control::SetFadeVisible(bool visible) {
  if (visible) {
    // Fades in from the current alpha if already visible, else from 0. SetVisible(true) sets alpha
    // to 255, so it is put back to `from` afterwards. Example: starting at 255 gives
    // (255-255)/step = 0, which is raised to one step.
    int from = visible_ ? alpha_ : 0;
    SetVisible(true);
    alpha_ = from;
    fade_.Start(from, 255, std::max(1, (255 - from) / kFadeStepAlpha), [this](int a) { SetAlpha(a); });
    return;
  }
  // Only a visible control fades out. The closing callback passed to the fade calls
  // SetVisible(false).
  if (!visible_) return;
  fade_.Start(alpha_, 0, std::max(1, alpha_ / kFadeStepAlpha), [this](int a) { SetAlpha(a); },
              [this] { SetVisible(false); });
}

bool Control::IsEnabledInTree() const {
  for (const Control* c = this; c != nullptr; c = c->parent_) {
    if (!c->enabled_) return false;
  }
  return true;
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Any hot or pushed look is dropped whenever the enabled flag changes. Disabling notifies the
  // window the same way hiding does.
  SetState(ControlState::kNormal);
  if (!enabled && window_ != nullptr) window_->ControlHidden(this);
  Invalidate();
}

void Control::SetAlpha(int alpha) {
  // Example: 300 becomes 255 and -5 becomes 0.
  alpha_ = std::clamp(alpha, 0, 255);
  Invalidate();
}

void Control::SetFixedWidth(int width) {
  if (width_ == width) return;
  width_ = width;
  Relayout();
}

void Control::SetFixedHeight(int height) {
  if (height_ == height) return;
  height_ = height;
  Relayout();
}

void Control::SetMargin(const Rect& margin) {
  margin_ = margin;
  Relayout();
}

void Control::SetBkColor(const std::string& color) {
  bkColor_ = color;
  Invalidate();
}

void Control::SetBkImage(const std::string& spec) {
  bkImage_ = spec;
  Relayout();
  Invalidate();
}

// Indexed by the enum's value, 0 to 3, which matches kControlStateCount.
const std::string& Control::StateImage(ControlState state) const { return stateImages_[static_cast<int>(state)]; }

void Control::SetStateImage(ControlState state, const std::string& spec) {
  stateImages_[static_cast<int>(state)] = spec;
  Invalidate();
}

void Control::ResetHotState() {
  hotFade_.Stop();
  hotAlpha_ = 0;
  state_ = ControlState::kNormal;
  Invalidate();
}

void Control::SetState(ControlState state) {
  if (state_ == state) return;
  ControlState old = state_;
  state_ = state;
  // With fadehot, entering or leaving the hot state animates hotAlpha_ from where it is. Example:
  // at 100 going hot, the target is 255 and the step count is max(1, 155 / kFadeStepAlpha). Any
  // other change sets the value at once.
  if (fadeHot_ && (state == ControlState::kHot || old == ControlState::kHot)) {
    int target = state == ControlState::kHot ? 255 : 0;
    hotFade_.Start(hotAlpha_, target, std::max(1, std::abs(target - hotAlpha_) / kFadeStepAlpha), [this](int a) {
      hotAlpha_ = a;
      Invalidate();
    });
  } else {
    hotAlpha_ = state == ControlState::kHot ? 255 : 0;
  }
  Invalidate();
}

bool Control::isFocused() const { return window_ != nullptr && window_->focus() == this; }

GlobalManager* Control::global() const { return window_ != nullptr ? &window_->global() : nullptr; }

std::string Control::skinFolder() const { return window_ != nullptr ? window_->skinFolder() : std::string(); }

std::optional<uint32_t> Control::ResolveColor(const std::string& value) const {
  // No colour for an empty value or a detached control; the painters then skip the fill or stroke.
  if (value.empty() || global() == nullptr) return std::nullopt;
  return global()->ResolveColor(value);
}

Size Control::ContentSize(Size available) {
  (void)available;
  if (bkImage_.empty() || global() == nullptr) return {};
  ImageSpec spec = ParseImageSpec(bkImage_);
  std::shared_ptr<Image> image = global()->GetImage(spec, skinFolder());
  if (!image) return {};
  // A source rectangle in the spec gives the size of that part, not of the whole image.
  if (!spec.source.empty()) return {spec.source.width(), spec.source.height()};
  return image->size();
}

Size Control::EstimateSize(Size available) {
  Size size{width_, height_};
  // Only automatic sides ask ContentSize; fixed sides stay as set.
  if (width_ == kSizeAuto || height_ == kSizeAuto) {
    Size content = ContentSize(available);
    if (width_ == kSizeAuto) size.width = content.width;
    if (height_ == kSizeAuto) size.height = content.height;
  }
  // Negative values pass unclamped. The upper bound is raised to at least the minimum, as
  // std::clamp needs lo <= hi: a minimum of 50 with a maximum of 30 gives exactly 50.
  if (size.width >= 0) size.width = std::clamp(size.width, minSize_.width, std::max(minSize_.width, maxSize_.width));
  if (size.height >= 0) {
    size.height = std::clamp(size.height, minSize_.height, std::max(minSize_.height, maxSize_.height));
  }
  return size;
}

void Control::SetPos(const Rect& rect) {
  if (rect_ == rect) return;
  // Invalidates the old rect, then the new one, so both areas are repainted.
  Invalidate();
  rect_ = rect;
  Invalidate();
}

void Control::Relayout() {
  if (window_ != nullptr) window_->NeedLayout();
}

void Control::Invalidate() {
  // Does nothing while detached or when the rect is empty.
  if (window_ != nullptr && !rect_.empty()) window_->Invalidate(rect_);
}

void Control::Paint(Painter& painter, const Rect& dirty) {
  // Skips hidden, fully transparent, or undamaged controls.
  if (!visible_ || alpha_ == 0 || rect_.Intersect(dirty).empty()) return;
  bool faded = alpha_ < 255;
  // Below full alpha the whole control, children included, is drawn into an alpha group and
  // composed at alpha_ by PopAlpha.
  if (faded) painter.PushAlpha();
  painter.Save();
  painter.Clip(rect_);
  PaintBackground(painter);
  PaintStateImages(painter);
  PaintText(painter);
  PaintBorder(painter);
  // Children paint last, over this control's border and inside its clip.
  PaintChildren(painter, dirty);
  painter.Restore();
  if (faded) painter.PopAlpha(alpha_);
}

ImageSpec Control::ParseImageSpec(const std::string& specText) const {
  ImageSpec spec = ImageSpec::Parse(specText);
  // The control's bkimageadaptlanguage flag applies to every image drawn through this, state
  // images included.
  spec.adaptLanguage = bkImageAdaptLanguage_;
  return spec;
}

void Control::PrefetchBkImage() {
  if (!bkImage_.empty() && global() != nullptr) global()->PrefetchImage(ParseImageSpec(bkImage_), skinFolder());
}

bool Control::DrawImage(Painter& painter, const std::string& specText, const Rect& dest, int alpha) {
  // Returns false when there is no spec, no window, or no image to be had; callers use this to
  // fall back.
  if (specText.empty() || global() == nullptr) return false;
  ImageSpec spec = ParseImageSpec(specText);
  std::shared_ptr<Image> image = global()->GetImage(spec, skinFolder());
  if (!image) return false;
  painter.DrawImage(*image, spec, dest, alpha);
  return true;
}

void Control::PaintBackground(Painter& painter) {
  if (auto color = ResolveColor(bkColor_)) painter.FillRect(rect_, *color);
  DrawImage(painter, bkImage_, rect_);
}

void Control::PaintStateImages(Painter& painter) {
  const std::string& normal = StateImage(ControlState::kNormal);
  // Disabled: the disabled image, else the normal one, with no hot overlay.
  if (!IsEnabledInTree()) {
    if (!DrawImage(painter, StateImage(ControlState::kDisabled), rect_)) DrawImage(painter, normal, rect_);
    return;
  }
  // A pushed image replaces the normal one; without one, pushed looks normal.
  if (state_ == ControlState::kPushed && DrawImage(painter, StateImage(ControlState::kPushed), rect_)) return;
  DrawImage(painter, normal, rect_);
  // The hot image is laid over the normal one at hotAlpha_, which is how the hot fade shows.
  if (hotAlpha_ > 0) DrawImage(painter, StateImage(ControlState::kHot), rect_, hotAlpha_);
}

void Control::PaintBorder(Painter& painter) {
  if (borderSize_ <= 0) return;
  if (auto color = ResolveColor(borderColor_)) painter.StrokeRect(rect_, *color, borderSize_);
}

void Control::AttachEvent(EventType type, EventCallback callback) { handlers_[type].push_back(std::move(callback)); }

// Drops only this control's own handlers of that type, not its bubbled ones.
void Control::DetachEvent(EventType type) { handlers_.erase(type); }

bool Control::RaiseEvent(EventType type, int64_t wParam, int64_t lParam) {
  EventArgs args;
  args.type = type;
  args.sender = this;
  args.wParam = wParam;
  args.lParam = lParam;
  return RaiseEvent(args);
}

bool Control::RaiseEvent(const EventArgs& args) {
  std::weak_ptr<bool> alive = alive_;
  // A false from any handler stops the event, and no bubbling follows.
  if (!RunHandlers(args, false)) return false;
  // Each ancestor may be removed by a handler below it: re-check as we climb.
  for (Box* box = parent_; box != nullptr && !alive.expired();) {
    std::weak_ptr<bool> boxAlive = box->alive_;
    if (!box->RunHandlers(args, true)) return false;
    // The box just run may have been destroyed, and its parent_ cannot be read then.
    if (boxAlive.expired()) break;
    box = box->parent_;
  }
  return true;
}

bool Control::RunHandlers(const EventArgs& args, bool bubbled) {
  auto& table = bubbled ? bubbledHandlers_ : handlers_;
  std::weak_ptr<bool> alive = alive_;
  // Handlers for the type run first, then those for kAll, each list in the order attached.
  for (EventType type : {args.type, EventType::kAll}) {
    auto found = table.find(type);
    if (found == table.end()) continue;
    std::vector<EventCallback> callbacks = found->second;  // a handler may attach more
    for (const EventCallback& callback : callbacks) {
      if (!callback(args)) return false;
      // A handler destroyed this control and its table with it, so stop.
      if (alive.expired()) return false;
    }
    // When the type is kAll itself, a second pass would run the same handlers again.
    if (args.type == EventType::kAll) break;
  }
  return true;
}

void Control::OnMouseEnter() {
  // A disabled control keeps its look but still raises the event.
  if (IsEnabledInTree()) SetState(ControlState::kHot);
  RaiseEvent(EventType::kMouseEnter);
}

void Control::OnMouseLeave() {
  if (IsEnabledInTree()) SetState(ControlState::kNormal);
  RaiseEvent(EventType::kMouseLeave);
}

void Control::OnMouseDown(Point p) {
  (void)p;
  if (IsEnabledInTree()) SetState(ControlState::kPushed);
}

void Control::OnMouseUp(Point p, bool inside) {
  (void)p;
  if (!IsEnabledInTree()) return;
  SetState(inside ? ControlState::kHot : ControlState::kNormal);
  // A release outside the control only ends the pushed look; only a release inside activates it.
  if (inside) Activate();
}

void Control::OnSetFocus() {
  Invalidate();
  RaiseEvent(EventType::kSetFocus);
}

void Control::OnKillFocus() {
  Invalidate();
  RaiseEvent(EventType::kKillFocus);
}

void Control::Activate() {
  // Disabled controls raise no click.
  if (IsEnabledInTree()) RaiseEvent(EventType::kClick);
}

void Control::ReapplyTexts() {
  // Texts may change size, so the control is laid out again as well as repainted.
  Relayout();
  Invalidate();
}

}  // namespace kit::ui
