// The text part that labels, buttons and list elements share: literal text
// or text id, font id, colours per control state, alignment, padding,
// wrapping, ellipsis, gradient and outline. Owned by its control; UI thread.
#pragma once

#include <array>
#include <string>

#include "kit/ui/control.h"
#include "kit/ui/painter.h"

namespace kit::ui {

class GlobalManager;

class TextContent {
 public:
  // Applies a text attribute; false when `name` is not one.
  bool SetAttribute(const std::string& name, const std::string& value);

  const std::string& text() const { return text_; }
  void SetText(const std::string& text) { text_ = text; }
  const std::string& textId() const { return textId_; }
  void SetTextId(const std::string& id, bool clearText);
  // The literal text, else the text of the id.
  [[nodiscard]] std::string Display(const GlobalManager* global) const;

  const std::string& font() const { return font_; }
  void SetFont(const std::string& fontId) { font_ = fontId; }
  const std::string& StateColor(ControlState state) const { return colors_[static_cast<int>(state)]; }
  void SetStateColor(ControlState state, const std::string& color) { colors_[static_cast<int>(state)] = color; }
  const Rect& padding() const { return padding_; }

  [[nodiscard]] Size Measure(Painter& painter, const GlobalManager& global, int maxWidth) const;
  // Whether `text` shows whole inside `rect` (the control's, padding not yet
  // taken off): as wide as it at most on one line when single-line (a line
  // is centred and may use the padding's height), else wrapped within its
  // height.
  // With shrink-to-fit a smaller size of the font that fits counts.
  [[nodiscard]] bool Fits(Painter& painter, const GlobalManager& global, const std::string& text,
                          const Rect& rect) const;
  void Paint(Painter& painter, GlobalManager& global, const Rect& rect, ControlState state, bool enabled) const;
  // Pixel width of the first `bytes` bytes of the display text.
  [[nodiscard]] int PrefixWidth(Painter& painter, const GlobalManager& global, size_t bytes) const;

 private:
  std::string text_;
  std::string textId_;
  std::string font_;
  std::array<std::string, kControlStateCount> colors_;
  // The font to draw `text` with inside `area`: the control's font, or with
  // shrink-to-fit the largest size down to kMinShrinkPercent of it that fits.
  [[nodiscard]] ResolvedFont FittingFont(Painter& painter, const GlobalManager& global, const std::string& text,
                                         const Rect& area) const;
  [[nodiscard]] bool FitsIn(Painter& painter, const std::string& text, const ResolvedFont& font,
                            const Rect& area) const;

  Rect padding_;
  TextStyle style_;
  bool shrinkToFit_ = false;
  std::string gradientColor_;
  std::string outlineColor_;
};

}  // namespace kit::ui
