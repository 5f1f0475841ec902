// The lenient reading of a version map text: jsoncpp with the settings of
// every local JSON file (comments and trailing commas accepted), a document
// tree, then the entries and the version from it. It decides every text the
// fast reading leaves open. Any thread.
#pragma once

#include <string_view>

#include "states/version_map.h"

namespace zrn::states {

// ReadMapText's answer for `text`, read this way alone.
[[nodiscard]] MapReading ReadLenientMapText(std::string_view text, VersionMap* map);

}  // namespace zrn::states
