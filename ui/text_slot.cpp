/*
 * Builds text slots and puts them on labels as either a text id or a literal.
 */
#include "ui/text_slot.h"

#include "kit/ui/label.h"

namespace zrn::ui {

namespace {

constexpr char kIdPrefix[] = "STRING_";

}  // namespace

TextSlot TextSlot::FromEither(const std::string& text) {
  // rfind at position 0 tests only the prefix, so "STRING_OK" is an id and "OK" a literal.
  if (text.rfind(kIdPrefix, 0) == 0) return TextSlot{text, ""};
  return TextSlot{"", text};
}

void TextSlot::ApplyTo(kit::ui::Label* label) const {
  if (label == nullptr) return;
  if (!id.empty()) {
    label->SetTextId(id);
  } else {
    label->SetText(literal);
  }
}

}  // namespace zrn::ui
