/*
 * Label keeps its text in a TextContent, which stores, measures and paints it. After any change
 * that can affect size, Label asks for a new layout and a repaint; a colour change only repaints.
 * Attributes that TextContent does not take fall through to Control.
 */
#include "kit/ui/label.h"

#include "kit/ui/global_manager.h"
#include "kit/ui/window.h"

namespace kit::ui {

void Label::SetAttribute(const std::string& name, const std::string& value) {
  // A true result means TextContent handled the attribute.
  if (text_.SetAttribute(name, value)) {
    Relayout();
    Invalidate();
    return;
  }
  Control::SetAttribute(name, value);
}

void Label::SetText(const std::string& text) {
  // Setting the same text returns early, which avoids a relayout and a repaint.
  if (text_.text() == text) return;
  text_.SetText(text);
  Relayout();
  Invalidate();
}

void Label::SetTextId(const std::string& id, bool clearText) {
  text_.SetTextId(id, clearText);
  Relayout();
  Invalidate();
}

std::string Label::DisplayText() const { return text_.Display(global()); }

bool Label::TextFits(const std::string& text) const {
  // Measuring needs the window's measurer and the global fonts.
  if (window() == nullptr || global() == nullptr) return false;
  return text_.Fits(window()->measurer(), *global(), text, rect_);
}

void Label::SetFont(const std::string& fontId) {
  text_.SetFont(fontId);
  Relayout();
  Invalidate();
}

void Label::SetStateTextColor(ControlState state, const std::string& color) {
  text_.SetStateColor(state, color);
  Invalidate();
}

Size Label::ContentSize(Size available) {
  // Before the label is in a window, its content size is empty.
  if (window() == nullptr) return {};
  Size text = text_.Measure(window()->measurer(), *global(), available.width);
  Size image = Control::ContentSize(available);
  // Each axis takes the larger of the two sizes: text 80x16 with an image of 24x24 gives 80x24.
  return {std::max(text.width, image.width), std::max(text.height, image.height)};
}

void Label::PaintText(Painter& painter) { text_.Paint(painter, *global(), rect_, state(), IsEnabledInTree()); }

}  // namespace kit::ui
