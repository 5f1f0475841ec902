// A control that shows a text: literal or by text id, in a skin font, with
// alignment, wrapping, ellipsis, gradient and outline.
#pragma once

#include "kit/ui/control.h"
#include "kit/ui/text_content.h"

namespace kit::ui {

class Label : public Control {
 public:
  std::string kind() const override { return "Label"; }
  void SetAttribute(const std::string& name, const std::string& value) override;

  // The literal text (empty when the text comes from the id).
  const std::string& text() const { return text_.text(); }
  void SetText(const std::string& text);
  const std::string& textId() const { return text_.textId(); }
  // With `clearText` the literal is cleared so the id's text shows;
  // without, a literal set earlier keeps showing.
  void SetTextId(const std::string& id, bool clearText = false);
  // What the control shows.
  [[nodiscard]] std::string DisplayText() const;
  // Whether `text` shows whole in the control's laid-out rectangle (see
  // TextContent::Fits); false before the control is in a window.
  [[nodiscard]] bool TextFits(const std::string& text) const;

  void SetFont(const std::string& fontId);
  const std::string& font() const { return text_.font(); }
  const std::string& StateTextColor(ControlState state) const { return text_.StateColor(state); }
  void SetStateTextColor(ControlState state, const std::string& color);

 protected:
  Size ContentSize(Size available) override;
  void PaintText(Painter& painter) override;
  TextContent& content() { return text_; }
  const TextContent& content() const { return text_; }

 private:
  TextContent text_;
};

}  // namespace kit::ui
