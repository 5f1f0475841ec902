// Moving a finished file into place. Stateless; any thread.
#pragma once

#include <string>

namespace zrn::states {

// Renames `from` over `to` (atomic on one file system); across file systems
// copies through a temporary sibling of `to` and a rename, then removes
// `from`. `to` never holds a partial file. False when `to` was not replaced.
bool MoveFileReplacing(const std::string& from, const std::string& to);

// Creates the folder that will hold `path`.
void CreateParentFolder(const std::string& path);

}  // namespace zrn::states
