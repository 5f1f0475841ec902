/*
 * Holds a control's text settings and draws or measures its text through the Painter. Display
 * picks the literal text or the id's text from the GlobalManager. Measure, Fits, Paint and
 * PrefixWidth all work on that text. With shrink-to-fit, FittingFont chooses the font size that
 * FitsIn accepts, and Paint and Fits use the same choice.
 */
#include "kit/ui/text_content.h"

#include <algorithm>

#include "kit/ui/global_manager.h"

namespace kit::ui {
namespace {

// Shrink-to-fit goes down to this share of the skin's size, no smaller: a
// text that needs more was written too long for its place.
constexpr int kMinShrinkPercent = 75;

void ApplyAlign(const std::string& value, TextStyle* style) {
  // Horizontal and vertical words can be combined, such as "center,vcenter"; unknown words are
  // ignored, and a later word of the same axis wins.
  for (const std::string& word : SplitWords(value, " ,")) {
    if (word == "left") style->halign = TextStyle::kLeft;
    else if (word == "center") style->halign = TextStyle::kCenter;
    else if (word == "right") style->halign = TextStyle::kRight;
    else if (word == "top") style->valign = TextStyle::kTop;
    else if (word == "vcenter") style->valign = TextStyle::kVCenter;
    else if (word == "bottom") style->valign = TextStyle::kBottom;
  }
}

}  // namespace

bool TextContent::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "text") text_ = value;
  else if (name == "textid") textId_ = value;
  else if (name == "font") font_ = value;
  else if (name == "textcolor" || name == "normaltextcolor") SetStateColor(ControlState::kNormal, value);
  else if (name == "hottextcolor") SetStateColor(ControlState::kHot, value);
  else if (name == "pushedtextcolor") SetStateColor(ControlState::kPushed, value);
  else if (name == "disabledtextcolor") SetStateColor(ControlState::kDisabled, value);
  else if (name == "textpadding") padding_ = ParseRect(value);
  else if (name == "align" || name == "text_align") ApplyAlign(value, &style_);
  else if (name == "singleline") style_.singleLine = ParseBool(value);
  else if (name == "endellipsis") style_.endEllipsis = ParseBool(value);
  else if (name == "shrinktofit") shrinkToFit_ = ParseBool(value);
  else if (name == "gradientcolor") gradientColor_ = value;
  else if (name == "outlinecolor") outlineColor_ = value;
  else if (name == "outlinewidth") style_.outlineWidth = std::max(1, ParseInt(value, 1));
  else return false;
  return true;
}

void TextContent::SetTextId(const std::string& id, bool clearText) {
  textId_ = id;
  if (clearText) text_.clear();
}

std::string TextContent::Display(const GlobalManager* global) const {
  // Literal text wins; the id is looked up only when there is no text and a manager is given.
  if (!text_.empty() || textId_.empty() || global == nullptr) return text_;
  return global->GetText(textId_);
}

Size TextContent::Measure(Painter& painter, const GlobalManager& global, int maxWidth) const {
  // The width limit is reduced by the horizontal padding, and the padding is added back to the
  // result.
  Size size = painter.MeasureText(Display(&global), global.fonts().Resolve(font_),
                                  maxWidth - padding_.left - padding_.right, style_.singleLine);
  return {size.width + padding_.left + padding_.right, size.height + padding_.top + padding_.bottom};
}

void TextContent::Paint(Painter& painter, GlobalManager& global, const Rect& rect, ControlState state,
                        bool enabled) const {
  std::string shown = Display(&global);
  if (shown.empty()) return;
  ControlState colorState = enabled ? state : ControlState::kDisabled;
  std::optional<uint32_t> color = global.ResolveColor(StateColor(colorState));
  // A state without its own colour uses the normal colour, then 0xFF000000 if that resolves to
  // nothing either.
  if (!color && colorState != ControlState::kNormal) color = global.ResolveColor(StateColor(ControlState::kNormal));
  TextStyle style = style_;
  style.gradientTo = gradientColor_.empty() ? std::nullopt : global.ResolveColor(gradientColor_);
  style.outline = outlineColor_.empty() ? std::nullopt : global.ResolveColor(outlineColor_);
  const Rect area = rect.Deflate(padding_);
  painter.DrawText(shown, area, FittingFont(painter, global, shown, area), color.value_or(0xFF000000u), style);
}

bool TextContent::FitsIn(Painter& painter, const std::string& text, const ResolvedFont& font, const Rect& area) const {
  // A single-line text is measured with a width limit of 0 and only its width is checked; wrapped
  // text must also fit the height.
  const Size size = painter.MeasureText(text, font, style_.singleLine ? 0 : area.width(), style_.singleLine);
  return size.width <= area.width() && (style_.singleLine || size.height <= area.height());
}

ResolvedFont TextContent::FittingFont(Painter& painter, const GlobalManager& global, const std::string& text,
                                      const Rect& area) const {
  ResolvedFont font = global.fonts().Resolve(font_);
  if (!shrinkToFit_ || text.empty()) return font;
  // For example, a 16 px font tries sizes down to 12, and a 2 px font never shrinks below 1.
  const int smallest = std::max(1, font.size * kMinShrinkPercent / 100);
  const int full = font.size;
  for (; font.size > smallest && !FitsIn(painter, text, font, area); --font.size) {
  }
  // If even the smallest size fails, the full size is kept.
  if (!FitsIn(painter, text, font, area)) font.size = full;  // too long anyway: the ellipsis shows it
  return font;
}

bool TextContent::Fits(Painter& painter, const GlobalManager& global, const std::string& text,
                       const Rect& rect) const {
  const Rect area = rect.Deflate(padding_);
  // Uses the same area and font choice as Paint, so the answer matches what is drawn.
  return FitsIn(painter, text, FittingFont(painter, global, text, area), area);
}

int TextContent::PrefixWidth(Painter& painter, const GlobalManager& global, size_t bytes) const {
  std::string shown = Display(&global);
  // Measured single-line with the unshrunk font, so it matches the caret and click positions in
  // RichEdit.
  return painter.MeasureText(shown.substr(0, bytes), global.fonts().Resolve(font_), 0, true).width;
}

}  // namespace kit::ui
