// The base of every skin control: a node of a window's control tree with its
// name, size rules, background, state images, visibility with fade, tooltip,
// data id and event handlers. Controls live on the UI thread and are owned
// by their parent box (the root by its window).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/base/weak_callback.h"
#include "kit/ui/animation.h"
#include "kit/ui/attribute_values.h"
#include "kit/ui/event.h"
#include "kit/ui/geometry.h"
#include "kit/ui/image_spec.h"

namespace kit::ui {

class Box;
class GlobalManager;
class Painter;
class Window;

enum class ControlState { kNormal = 0, kHot = 1, kPushed = 2, kDisabled = 3 };
inline constexpr int kControlStateCount = 4;

enum class Align { kStart, kCenter, kEnd };

class Control : public kit::SupportWeakCallback {
 public:
  Control();
  ~Control() override;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The skin element name of this kind of control.
  [[nodiscard]] virtual std::string kind() const { return "Control"; }

  // --- tree
  Box* parent() const { return parent_; }
  Window* window() const { return window_; }
  // Called when the control joins (or leaves, with nulls) a tree.
  virtual void Attach(Window* window, Box* parent);
  // This control or a descendant named `name`, or null.
  [[nodiscard]] virtual Control* FindControl(const std::string& name);
  // The deepest visible control at `p` that takes the mouse, or null.
  [[nodiscard]] virtual Control* HitTest(Point p);

  // --- attributes
  // Applies one skin attribute; unknown names are ignored.
  virtual void SetAttribute(const std::string& name, const std::string& value);
  void ApplyAttributeList(const std::string& list);
  // Applies the attributes of a named class of global.xml. With `keepSize`
  // the fixed width and height stay as they were.
  void SetClass(const std::string& className, bool keepSize = false);

  const std::string& name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  const std::string& dataId() const { return dataId_; }
  void SetDataId(const std::string& id) { dataId_ = id; }
  void SetToolTipText(const std::string& text);
  void SetToolTipTextId(const std::string& id);
  // The literal tooltip, else the text of the tooltip id.
  [[nodiscard]] std::string ToolTipText() const;

  bool visible() const { return visible_; }
  // Visible itself and all its ancestors.
  [[nodiscard]] bool IsVisibleInTree() const;
  virtual void SetVisible(bool visible);
  // Shows with a fade in, or fades out and then hides.
  void SetFadeVisible(bool visible);
  bool enabled() const { return enabled_; }
  [[nodiscard]] bool IsEnabledInTree() const;
  virtual void SetEnabled(bool enabled);
  bool mouseEnabled() const { return mouseEnabled_; }
  void SetMouseEnabled(bool on) { mouseEnabled_ = on; }
  int alpha() const { return alpha_; }
  void SetAlpha(int alpha);

  // --- size rules
  int fixedWidth() const { return width_; }
  int fixedHeight() const { return height_; }
  void SetFixedWidth(int width);
  void SetFixedHeight(int height);
  const Rect& margin() const { return margin_; }
  void SetMargin(const Rect& margin);
  bool isFloat() const { return float_; }
  const Rect& floatPos() const { return floatPos_; }
  Align halign() const { return halign_; }
  Align valign() const { return valign_; }
  Size minSize() const { return minSize_; }
  Size maxSize() const { return maxSize_; }

  // --- look
  void SetBkColor(const std::string& color);
  void SetBkImage(const std::string& spec);
  // Starts decoding the background image ahead of the first paint.
  void PrefetchBkImage();
  // A state image ("normalimage", "hotimage", ...) as the skin wrote it.
  [[nodiscard]] const std::string& StateImage(ControlState state) const;
  void SetStateImage(ControlState state, const std::string& spec);
  ControlState state() const { return state_; }
  // Back to the normal look at once (no hot fading left over).
  void ResetHotState();

  // --- layout
  // The size this control wants inside `available`: fixed sizes as they
  // are, automatic sizes from the content, kSizeStretch where it stretches.
  [[nodiscard]] virtual Size EstimateSize(Size available);
  // Places the control (and lays out its children).
  virtual void SetPos(const Rect& rect);
  const Rect& pos() const { return rect_; }
  // Asks the window to lay the tree out again before the next paint.
  void Relayout();

  // --- painting
  void Paint(Painter& painter, const Rect& dirty);
  void Invalidate();

  // --- events
  void AttachEvent(EventType type, EventCallback callback);
  void AttachClick(EventCallback callback) { AttachEvent(EventType::kClick, std::move(callback)); }
  void DetachEvent(EventType type);
  // Raises an event from this control: its own handlers, then the bubbled
  // handlers of its ancestors up to the root. False when a handler stopped it.
  bool RaiseEvent(EventType type, int64_t wParam = 0, int64_t lParam = 0);
  bool RaiseEvent(const EventArgs& args);
  // Runs the handlers attached to this control for `args`.
  bool RunHandlers(const EventArgs& args, bool bubbled);

  // --- input, from the window
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void OnMouseDown(Point p);
  // `inside`: the button went up over this control.
  virtual void OnMouseUp(Point p, bool inside);
  virtual void OnMouseMove(Point p) { (void)p; }
  // True when the wheel was used here; otherwise it goes to the parent.
  virtual bool OnMouseWheel(int delta) { (void)delta; return false; }
  // True when the key was used here.
  virtual bool OnKeyDown(Key key) { (void)key; return false; }
  virtual void OnChar(const std::string& utf8) { (void)utf8; }
  virtual void OnSetFocus();
  virtual void OnKillFocus();
  [[nodiscard]] virtual bool WantsFocus() const { return false; }
  // Controls that use clicks themselves; the caption band does not drag them.
  [[nodiscard]] virtual bool IsInteractive() const { return false; }
  // The control's click action: raises kClick.
  virtual void Activate();

  // Re-reads texts after a language or skin reload.
  virtual void ReapplyTexts();

 protected:
  GlobalManager* global() const;
  std::string skinFolder() const;
  [[nodiscard]] std::optional<uint32_t> ResolveColor(const std::string& value) const;
  void SetState(ControlState state);
  bool isFocused() const;
  // Expires when this control is destroyed (handlers may remove it).
  std::weak_ptr<bool> aliveToken() const { return alive_; }

  virtual void PaintBackground(Painter& painter);
  virtual void PaintStateImages(Painter& painter);
  virtual void PaintText(Painter& painter) { (void)painter; }
  virtual void PaintBorder(Painter& painter);
  virtual void PaintChildren(Painter& painter, const Rect& dirty) { (void)painter, (void)dirty; }
  // Draws a skin image attribute into `dest`; false when it has no image.
  bool DrawImage(Painter& painter, const std::string& spec, const Rect& dest, int alpha = 255);
  // The automatic size of the content (background image size by default).
  [[nodiscard]] virtual Size ContentSize(Size available);
  // `specText` parsed, with this control's language adaptation.
  [[nodiscard]] ImageSpec ParseImageSpec(const std::string& specText) const;

  Rect rect_;

 private:
  void ApplyPendingClass();

  Window* window_ = nullptr;
  Box* parent_ = nullptr;
  std::string name_;
  std::string dataId_;
  std::string toolTipText_;
  std::string toolTipTextId_;
  bool visible_ = true;
  bool enabled_ = true;
  bool mouseEnabled_ = true;
  bool float_ = false;
  Rect floatPos_;
  int width_ = kSizeStretch;
  int height_ = kSizeStretch;
  Size minSize_;
  Size maxSize_{1 << 20, 1 << 20};
  Rect margin_;
  Align halign_ = Align::kStart;
  Align valign_ = Align::kStart;
  std::string bkColor_;
  std::string bkImage_;
  bool bkImageAdaptLanguage_ = false;
  std::string borderColor_;
  int borderSize_ = 0;
  std::array<std::string, kControlStateCount> stateImages_;
  bool fadeHot_ = false;
  int hotAlpha_ = 0;
  ControlState state_ = ControlState::kNormal;
  int alpha_ = 255;
  Animation fade_;
  Animation hotFade_;
  std::map<EventType, std::vector<EventCallback>> handlers_;
  std::map<EventType, std::vector<EventCallback>> bubbledHandlers_;
  // A class set before the control joined a window, and the attributes set
  // after it; applied in order once the window (and its classes) is known.
  std::string pendingClass_;
  std::vector<std::pair<std::string, std::string>> pendingAttributes_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  friend class Box;  // bubbled handlers are attached through Box
};

}  // namespace kit::ui
