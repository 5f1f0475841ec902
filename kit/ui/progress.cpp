/*
 * Implements a progress bar: the value is a double clamped to min..max, and the filled part is the
 * rect's share of that range, growing from the left when horizontal and from the bottom otherwise.
 * The fill is painted over the label's own images, first as a colour and then as an image clipped
 * to the filled part.
 */
#include "kit/ui/progress.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/painter.h"

namespace kit::ui {

void Progress::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "min") SetRange(ParseInt(value), max_);
  else if (name == "max") SetRange(min_, ParseInt(value));
  else if (name == "value") SetValue(ParseInt(value));
  else if (name == "horizontal") horizontal_ = ParseBool(value);
  else if (name == "progressimage") progressImage_ = value;
  else if (name == "progresscolor") progressColor_ = value;
  else Label::SetAttribute(name, value);
  Invalidate();
}

void Progress::SetRange(int min, int max) {
  min_ = min;
  // A max below min is raised to min, and the value is clamped again to the new range.
  max_ = std::max(min, max);
  SetValue(value_);
}

void Progress::SetValue(double value) {
  double clamped = std::clamp(value, static_cast<double>(min_), static_cast<double>(max_));
  if (clamped == value_) return;
  value_ = clamped;
  Invalidate();
}

Rect Progress::FilledRect() const {
  // An empty range gives no fill and avoids a divide by zero.
  if (max_ <= min_) return {};
  // Example: min 0, max 200, value 50, width 120 gives ratio 0.25 and a fill 30 px wide.
  double ratio = (value_ - min_) / (max_ - min_);
  Rect filled = rect_;
  if (horizontal_) {
    filled.right = filled.left + static_cast<int>(std::lround(rect_.width() * ratio));
  } else {
    filled.top = filled.bottom - static_cast<int>(std::lround(rect_.height() * ratio));
  }
  return filled;
}

void Progress::PaintStateImages(Painter& painter) {
  Label::PaintStateImages(painter);
  Rect filled = FilledRect();
  if (filled.empty()) return;
  if (auto color = ResolveColor(progressColor_)) painter.FillRect(filled, *color);
  if (progressImage_.empty()) return;
  painter.Save();
  painter.Clip(filled);
  // The image is drawn for the whole rect and clipped to the fill, so it is revealed rather than
  // squeezed.
  DrawImage(painter, progressImage_, rect_);
  painter.Restore();
}

}  // namespace kit::ui
