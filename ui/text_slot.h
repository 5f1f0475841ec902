// A text a caller hands a window: a text id of the language files, or a
// literal when the id is empty.
#pragma once

#include <string>

namespace kit::ui {
class Label;
}  // namespace kit::ui

namespace zrn::ui {

struct TextSlot {
  std::string id;
  std::string literal;

  // The id when it looks like one ("STRING_..."), else the literal.
  [[nodiscard]] static TextSlot FromEither(const std::string& text);
  [[nodiscard]] static TextSlot Id(std::string id) { return TextSlot{std::move(id), ""}; }
  [[nodiscard]] bool empty() const { return id.empty() && literal.empty(); }
  // An id keeps the label's own text (so the translation shows unless a
  // literal was set); a literal replaces it.
  void ApplyTo(kit::ui::Label* label) const;
};

}  // namespace zrn::ui
