// A single-line edit field: caret, typing, deleting, a text-change event on
// every edit by the user, kReturn on Enter and kKillFocus on focus loss.
// `number` keeps digits only (full-width ones become ASCII); `maxchar` caps
// the length in characters. Ctrl+A selects the whole text, which the next
// edit replaces; pasted text arrives as typed text.
#pragma once

#include "kit/ui/label.h"

namespace kit::ui {

class RichEdit : public Label {
 public:
  std::string kind() const override { return "RichEdit"; }
  void SetAttribute(const std::string& name, const std::string& value) override;
  bool WantsFocus() const override { return true; }
  bool IsInteractive() const override { return true; }

  // Replaces the text and moves the caret to the end. Raises no event: only
  // the user's edits do.
  void SetEditText(const std::string& text);
  size_t caret() const { return caret_; }

  bool OnKeyDown(Key key) override;
  void OnChar(const std::string& utf8) override;
  void OnMouseDown(Point p) override;
  void OnSetFocus() override;

 protected:
  void PaintText(Painter& painter) override;

 private:
  void Edited(std::string text, size_t caret);
  [[nodiscard]] size_t CharacterCount() const;

  static constexpr char kSelectionColor[] = "#804A90E2";
  size_t caret_ = 0;  // byte offset, always on a character boundary
  bool allSelected_ = false;  // Ctrl+A: the next edit replaces the whole text
  bool numberOnly_ = false;
  bool readOnly_ = false;
  int maxChars_ = 0;
  std::string caretColor_ = "#FF000000";
};

}  // namespace kit::ui
