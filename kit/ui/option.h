// A button with a selected state. Options of one group (within a window)
// exclude each other; an option without a group toggles. Selecting raises
// kSelect, unselecting kUnselect, unless asked to stay quiet.
#pragma once

#include <array>

#include "kit/ui/button.h"

namespace kit::ui {

class Option : public Button {
 public:
  ~Option() override;
  std::string kind() const override { return "Option"; }
  void Attach(Window* window, Box* parent) override;
  void SetAttribute(const std::string& name, const std::string& value) override;

  const std::string& group() const { return group_; }
  void SetGroup(const std::string& group);
  bool IsSelected() const { return selected_; }
  // Selects or unselects; with `raiseEvent` false no event is raised.
  virtual void Selected(bool selected, bool raiseEvent = true);
  void Activate() override;

 protected:
  void PaintStateImages(Painter& painter) override;
  void PaintText(Painter& painter) override;

 private:
  std::string group_;
  bool selected_ = false;
  std::array<std::string, kControlStateCount> selectedImages_;
  std::string selectedTextColor_;
};

// An option that toggles on click.
class CheckBox : public Option {
 public:
  std::string kind() const override { return "CheckBox"; }
  bool IsChecked() const { return IsSelected(); }
  void SetChecked(bool checked, bool raiseEvent = true) { Selected(checked, raiseEvent); }
};

}  // namespace kit::ui
