#include "kit/ui/rich_edit.h"

#include "kit/ui/global_manager.h"
#include "kit/ui/painter.h"
#include "kit/ui/window.h"

namespace kit::ui {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t PreviousBoundary(const std::string& text, size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && IsContinuation(text[at])) --at;
  return at;
}

size_t NextBoundary(const std::string& text, size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  while (at < text.size() && IsContinuation(text[at])) ++at;
  return at;
}

}  // namespace

void RichEdit::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "number") numberOnly_ = ParseBool(value);
  else if (name == "readonly") readOnly_ = ParseBool(value);
  else if (name == "maxchar") maxChars_ = ParseInt(value);
  else if (name == "caretcolor") caretColor_ = value;
  else if (name == "text") SetEditText(value);
  else Label::SetAttribute(name, value);
}

void RichEdit::SetEditText(const std::string& text) {
  SetText(text);
  caret_ = text.size();
}

size_t RichEdit::CharacterCount() const {
  size_t count = 0;
  for (char c : text()) count += IsContinuation(c) ? 0 : 1;
  return count;
}

void RichEdit::Edited(std::string value, size_t caret) {
  SetText(value);
  caret_ = caret;
  Invalidate();
  RaiseEvent(EventType::kTextChange);
}

bool RichEdit::OnKeyDown(Key key) {
  const std::string& current = text();
  switch (key) {
    case Key::kReturn:
      RaiseEvent(EventType::kReturn);
      return true;
    case Key::kLeft:
      caret_ = PreviousBoundary(current, caret_);
      break;
    case Key::kRight:
      caret_ = NextBoundary(current, caret_);
      break;
    case Key::kHome:
      caret_ = 0;
      break;
    case Key::kEnd:
      caret_ = current.size();
      break;
    case Key::kBackspace:
      if (readOnly_ || caret_ == 0) return true;
      {
        size_t from = PreviousBoundary(current, caret_);
        Edited(current.substr(0, from) + current.substr(caret_), from);
      }
      return true;
    case Key::kDelete:
      if (readOnly_ || caret_ >= current.size()) return true;
      Edited(current.substr(0, caret_) + current.substr(NextBoundary(current, caret_)), caret_);
      return true;
    default:
      return false;
  }
  Invalidate();
  return true;
}

void RichEdit::OnChar(const std::string& utf8) {
  if (readOnly_ || utf8.empty() || !IsEnabledInTree()) return;
  std::string accepted;
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) < 0x20) continue;
    if (numberOnly_ && (c < '0' || c > '9')) continue;
    accepted.push_back(c);
  }
  if (accepted.empty()) return;
  if (maxChars_ > 0) {
    size_t room = CharacterCount() >= static_cast<size_t>(maxChars_) ? 0 : maxChars_ - CharacterCount();
    size_t cut = 0;
    for (size_t n = 0; cut < accepted.size() && n < room; ++n) cut = NextBoundary(accepted, cut);
    accepted.resize(cut);
    if (accepted.empty()) return;
  }
  const std::string& current = text();
  Edited(current.substr(0, caret_) + accepted + current.substr(caret_), caret_ + accepted.size());
}

void RichEdit::OnMouseDown(Point p) {
  Label::OnMouseDown(p);
  if (window() == nullptr) return;
  // Caret to the character boundary nearest to the click.
  const std::string& current = text();
  int x = p.x - rect_.left - content().padding().left;
  size_t best = 0;
  int bestDistance = std::abs(x);
  for (size_t at = NextBoundary(current, 0); at <= current.size() && at > 0; at = NextBoundary(current, at)) {
    int distance = std::abs(content().PrefixWidth(window()->measurer(), *global(), at) - x);
    if (distance < bestDistance) {
      best = at;
      bestDistance = distance;
    }
    if (at == current.size()) break;
  }
  caret_ = best;
  Invalidate();
}

void RichEdit::OnSetFocus() {
  caret_ = std::min(caret_, text().size());
  Label::OnSetFocus();
}

void RichEdit::PaintText(Painter& painter) {
  Label::PaintText(painter);
  if (!isFocused()) return;
  int x = rect_.left + content().padding().left + content().PrefixWidth(painter, *global(), caret_);
  int height = std::min(rect_.height() - 4, global()->fonts().Resolve(font()).size + 4);
  int top = rect_.top + (rect_.height() - height) / 2;
  if (auto color = ResolveColor(caretColor_)) painter.FillRect({x, top, x + 1, top + height}, *color);
}

}  // namespace kit::ui
