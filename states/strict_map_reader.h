// The fast reading of a version map text: one streaming pass of RapidJSON
// over strict JSON, straight into the map, without a document tree. It
// decides only what it can decide exactly as the lenient jsoncpp reading
// would; everything else (comments, trailing commas, bytes RapidJSON refuses,
// duplicate "list" members, deep nesting, bad or fractional entries, a
// "version" inside arrays) is left to that reading. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "states/version_map.h"

namespace zrn::states {

// Reads `text` into `entries` (skipped when null) and `version` (what
// VersionOfText gives). True when the text is JSON, its entries could be
// read and both results are final; false when the lenient reading must
// decide (`entries` and `version` are then unspecified).
[[nodiscard]] bool ReadStrictMapText(std::string_view text, VersionMap* entries, std::string* version);

}  // namespace zrn::states
