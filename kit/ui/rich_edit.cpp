/*
 * Implements the single-line edit field on top of Label's text. The caret is a byte offset into
 * the UTF-8 text, and the anonymous helpers keep it on character boundaries. Key, character and
 * mouse handlers change the text and caret. Every change made by the user goes through Edited,
 * which stores the text, repaints and raises kTextChange. PaintText draws the selection highlight
 * under Label's text and the caret above it. allSelected_ is set by Ctrl+A and cleared by the next
 * key, character or click.
 */
#include "kit/ui/rich_edit.h"

#include "kit/ui/global_manager.h"
#include "kit/ui/painter.h"
#include "kit/ui/window.h"

namespace kit::ui {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so they never start a character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Steps back over continuation bytes to the start of the previous character. For example, in "aé"
// (bytes 61 C3 A9), from 3 it stops at 1, the C3 lead byte.
size_t PreviousBoundary(const std::string& text, size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && IsContinuation(text[at])) --at;
  return at;
}

// Steps forward past the current character. In "aé", from 1 it skips C3 and A9 and returns 3; at
// or past the end it returns the size.
size_t NextBoundary(const std::string& text, size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  while (at < text.size() && IsContinuation(text[at])) ++at;
  return at;
}

// What a number field keeps of typed or pasted text: ASCII digits, and the
// full-width digits an input method commits (U+FF10 to U+FF19, EF BC 90-99)
// as ASCII ones.
std::string DigitsOf(const std::string& utf8) {
  std::string digits;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= '0' && c <= '9') {
      digits.push_back(static_cast<char>(c));
    } else if (c == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBC) {
      const auto last = static_cast<unsigned char>(utf8[i + 2]);
      if (last >= 0x90 && last <= 0x99) digits.push_back(static_cast<char>('0' + (last - 0x90)));
      // The whole three-byte sequence is skipped even when it is not a digit, so other EF BC
      // characters are dropped along with every other non-digit. For example, "１2x" gives "12".
      i += 2;
    }
  }
  return digits;
}

}  // namespace

void RichEdit::SetAttribute(const std::string& name, const std::string& value) {
  // "text" goes through SetEditText so the caret lands at the end and no event is raised; unknown
  // names fall to Label.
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
  // Counts lead and ASCII bytes only, so "aé" counts as 2 characters.
  for (char c : text()) count += IsContinuation(c) ? 0 : 1;
  return count;
}

// The only place user edits land: text, caret, repaint and kTextChange in that order, so a handler
// sees the new text.
void RichEdit::Edited(std::string value, size_t caret) {
  SetText(value);
  caret_ = caret;
  Invalidate();
  RaiseEvent(EventType::kTextChange);
}

bool RichEdit::OnKeyDown(Key key) {
  const std::string& current = text();
  if (key == Key::kSelectAll) {
    // Select-all on an empty field selects nothing, but still moves the caret to the end.
    allSelected_ = !current.empty();
    caret_ = current.size();
    Invalidate();
    return true;
  }
  // With everything selected, deleting clears the field and moving the caret ends the selection.
  if (allSelected_) {
    // Any key after select-all ends the selection; only Backspace and Delete on a writable field
    // also clear the text.
    allSelected_ = false;
    if ((key == Key::kBackspace || key == Key::kDelete) && !readOnly_) {
      Edited("", 0);
      return true;
    }
  }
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
      // On a read-only field, or at the start, the key is still consumed, so the caller treats it
      // as handled.
      if (readOnly_ || caret_ == 0) return true;
      {
        // Removes the whole character before the caret, not just its last byte, and moves the
        // caret to where it began.
        size_t from = PreviousBoundary(current, caret_);
        Edited(current.substr(0, from) + current.substr(caret_), from);
      }
      return true;
    case Key::kDelete:
      if (readOnly_ || caret_ >= current.size()) return true;
      // The caret stays put while the character after it is cut out.
      Edited(current.substr(0, caret_) + current.substr(NextBoundary(current, caret_)), caret_);
      return true;
    default:
      // Unhandled keys return false so the caller can use them; the movement cases break to the
      // shared repaint below.
      return false;
  }
  Invalidate();
  return true;
}

void RichEdit::OnChar(const std::string& utf8) {
  if (readOnly_ || utf8.empty() || !IsEnabledInTree()) return;
  std::string accepted;
  if (numberOnly_) {
    accepted = DigitsOf(utf8);
  } else {
    // Drops ASCII control bytes only: every byte of a multi-byte UTF-8 character is at least 0x80
    // and passes.
    for (char c : utf8) {
      if (static_cast<unsigned char>(c) >= 0x20) accepted.push_back(c);
    }
  }
  // Input that filters down to nothing leaves any selection in place.
  if (accepted.empty()) return;
  // Typing over a selection replaces it.
  if (allSelected_) {
    allSelected_ = false;
    // The selected text is cleared without an event; the insertion below raises the single
    // kTextChange.
    SetText("");
    caret_ = 0;
  }
  if (maxChars_ > 0) {
    // Room is counted in characters, not bytes, and is 0 once the field is full.
    size_t room = CharacterCount() >= static_cast<size_t>(maxChars_) ? 0 : maxChars_ - CharacterCount();
    size_t cut = 0;
    // Cuts the input at character boundaries. For example, with maxchar 5, 4 characters present
    // and "éa" pasted, room is 1 and cut stops after the two bytes of é.
    for (size_t n = 0; cut < accepted.size() && n < room; ++n) cut = NextBoundary(accepted, cut);
    accepted.resize(cut);
    if (accepted.empty()) return;
  }
  const std::string& current = text();
  // The caret moves past the inserted bytes, which end on a character boundary.
  Edited(current.substr(0, caret_) + accepted + current.substr(caret_), caret_ + accepted.size());
}

void RichEdit::OnMouseDown(Point p) {
  Label::OnMouseDown(p);
  allSelected_ = false;
  // Without a window there is no measurer, so the caret stays where it was.
  if (window() == nullptr) return;
  // Caret to the character boundary nearest to the click.
  const std::string& current = text();
  // x is measured from where the text starts, so boundary 0 has distance |x|.
  int x = p.x - rect_.left - content().padding().left;
  size_t best = 0;
  int bestDistance = std::abs(x);
  // Tries each later boundary, ending at the text's end; on equal distances the earlier boundary
  // is kept.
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
  // The text can change through SetText without moving the caret, so the caret is pulled back
  // inside it before focus is handled.
  caret_ = std::min(caret_, text().size());
  Label::OnSetFocus();
}

void RichEdit::PaintText(Painter& painter) {
  if (allSelected_ && isFocused()) {
    // The highlight spans the whole text's width, inset 4 px from the top and bottom, and is drawn
    // before the text so the text stays on top.
    const int left = rect_.left + content().padding().left;
    const int width = content().PrefixWidth(painter, *global(), text().size());
    if (auto color = ResolveColor(kSelectionColor)) {
      painter.FillRect({left, rect_.top + 4, left + width, rect_.bottom - 4}, *color);
    }
  }
  Label::PaintText(painter);
  if (!isFocused()) return;
  int x = rect_.left + content().padding().left + content().PrefixWidth(painter, *global(), caret_);
  // The caret is the font size plus 4, capped at the control's height minus 4. For example, with a
  // 30 px control and a 12 px font, height is 16 and top is 7 px down.
  int height = std::min(rect_.height() - 4, global()->fonts().Resolve(font()).size + 4);
  int top = rect_.top + (rect_.height() - height) / 2;
  if (auto color = ResolveColor(caretColor_)) painter.FillRect({x, top, x + 1, top + height}, *color);
}

}  // namespace kit::ui
