// The in-memory patch applier: loads the old file whole, builds the new file
// in one buffer and writes it in one piece. Used when the gate selects patch
// method 1. Runs on the worker thread. Failures print one diagnostic line on
// standard output (seen only when the output is redirected).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "patch/patch_files.h"

namespace zrn {

inline constexpr int32_t kInMemoryFailed = -1;
// The new file could not be made here: no memory for it, or creating or
// writing it failed for lack of space, quota, an I/O error or a size limit.
inline constexpr int32_t kInMemoryNewWriteFailed = -2;

// 0 on success, kInMemoryNewWriteFailed as above, kInMemoryFailed on any
// other failure. The new file is created (replacing) with the old file's
// permission bits; the new path naming the old file itself is refused.
[[nodiscard]] int32_t ApplyPatchInMemory(const std::string& old_path, const std::string& new_path,
                                         const std::string& patch_path);
// The same for files opened through `files`.
[[nodiscard]] int32_t ApplyPatchInMemory(const PatchFiles& files);

// Applies a decompressed payload to `old_bytes`, writing exactly
// `expected_new_size` bytes to `new_bytes` (which holds at least that many).
// False, after its diagnostic line, when the payload is corrupt or declares
// another new size.
[[nodiscard]] bool ApplyPayloadInMemory(const uint8_t* payload, size_t payload_length,
                                        const uint8_t* old_bytes, int64_t old_size, uint8_t* new_bytes,
                                        int64_t expected_new_size);

}  // namespace zrn
