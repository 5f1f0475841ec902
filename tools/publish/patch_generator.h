// The publisher's patch generator: the bsdiff algorithm over a suffix array
// of the old file's even offsets, written in the launcher's "BSDIFN40" patch
// format with the whole payload compressed as one zlib stream. Kept out of
// zrn_patch: the launcher only applies patches.
// Stateless; any thread. At its peak a call holds the old file and its suffix
// array (2 bytes per old byte): about 3 x the old file's size, plus the new
// file (CreatePatchBytes) or a window of a few MiB of it (CreatePatchFile).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "patch/patch_format.h"

namespace zrn::publish {

using patch_format::kMaxPatchedFileSize;

// The complete patch file (8-byte header and compressed payload) that turns
// `old_bytes` into `new_bytes`. False with a reason in `error`.
[[nodiscard]] bool CreatePatchBytes(std::string_view old_bytes, std::string_view new_bytes,
                                    std::string* patch, std::string* error);

// The same between files. The patch is written to a temporary sibling and
// renamed into place, so `patch_path` is either complete or untouched.
[[nodiscard]] bool CreatePatchFile(const std::string& old_path, const std::string& new_path,
                                   const std::string& patch_path, std::string* error);

}  // namespace zrn::publish
