// A progress bar: a range, a value and the filled part drawn from
// `progressimage` or `progresscolor`, horizontally or vertically.
#pragma once

#include "kit/ui/label.h"

namespace kit::ui {

class Progress : public Label {
 public:
  std::string kind() const override { return "Progress"; }
  void SetAttribute(const std::string& name, const std::string& value) override;

  int minValue() const { return min_; }
  int maxValue() const { return max_; }
  void SetRange(int min, int max);
  double value() const { return value_; }
  // Clamped to the range.
  void SetValue(double value);

 protected:
  void PaintStateImages(Painter& painter) override;

 private:
  [[nodiscard]] Rect FilledRect() const;

  int min_ = 0;
  int max_ = 100;
  double value_ = 0;
  bool horizontal_ = true;
  std::string progressImage_;
  std::string progressColor_;
};

}  // namespace kit::ui
