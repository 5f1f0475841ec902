/*
 * Read fills the entries, or only the result when reading the version alone; Clear empties both.
 */
#include "states/map_document.h"

namespace zrn::states {

bool MapDocument::Read(std::string_view text) {
  result_ = ReadMapText(text, reading_ == Reading::kEntries ? &entries_ : nullptr);
  return result_.json;
}

void MapDocument::Clear() {
  entries_.clear();
  result_ = {};
}

}  // namespace zrn::states
