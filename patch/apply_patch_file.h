// The streaming patch applier: produces the new file from the old file and a
// ".patch" file while holding only the payload and two 50 MiB work buffers.
// Runs on the worker thread; it reads the exit-requested flag (kit/base/exit_flag.h)
// between chunks and entries so that the user's exit interrupts a long run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "patch/patch_files.h"

namespace zrn {

enum ApplyPatchResult : int32_t {
  kApplyOk = 0,
  kApplyPatchUnreadable = -1,   // detail: errno when the patch cannot be opened
  kApplyBadHeader = -2,
  kApplyOldUnopenable = -3,
  kApplyNewUncreatable = -4,
  kApplyControlPastPayload = -8,
  kApplyDifferencePastPayload = -9,
  kApplyFirstBufferFailed = -10,
  kApplySecondBufferFailed = -11,
  kApplyFailed = -12,           // detail: one of ApplyPatchDetail
  // The new file could not be created or written here (no space, quota, I/O
  // error, size limit): the patch and the old file are not at fault.
  // detail: errno.
  kApplyNewWriteFailed = -13,
};

// Whether `result` comes from this machine (the new file could not be made,
// or no memory for the work buffers) rather than from the patch or the old
// file: the same patch may well succeed once there is room.
[[nodiscard]] constexpr bool ApplyFailedLocally(int32_t result) {
  return result == kApplyNewWriteFailed || result == kApplyFirstBufferFailed ||
         result == kApplySecondBufferFailed;
}

enum ApplyPatchDetail : int32_t {
  kDetailNone = 0,
  kDetailControlTruncated = -1,   // the control block ended inside an entry
  kDetailBadDifferenceLength = -2,  // x or y negative or out of range, or x past N
  kDetailDifferenceRunFailed = -3,  // block exhausted, I/O failed, or exit requested
  kDetailExtraPastEnd = -4,       // y runs past N
  kDetailExtraRunFailed = -5,     // block exhausted, write failed, or exit requested
  kDetailExitAfterEntry = -6,
};

// Applies `patch_path` to `old_path`, creating or replacing `new_path` with
// the old file's permission bits. `*detail` is set as documented above. A
// failed run leaves the new file partly written; the caller removes it. The
// new path naming the old file itself is refused with kApplyNewUncreatable.
[[nodiscard]] int32_t ApplyPatchFile(const std::string& old_path, const std::string& new_path,
                                     const std::string& patch_path, int32_t* detail);
// The same for files opened through `files`.
[[nodiscard]] int32_t ApplyPatchFile(const PatchFiles& files, int32_t* detail);

// The same with work buffers of `buffer_size` (> 0) bytes each instead of
// 50 MiB: tests and fuzzing reach the chunked runs with small files this way.
[[nodiscard]] int32_t ApplyPatchFileWithBuffers(const std::string& old_path, const std::string& new_path,
                                                const std::string& patch_path, int32_t* detail,
                                                size_t buffer_size);
[[nodiscard]] int32_t ApplyPatchFileWithBuffers(const PatchFiles& files, int32_t* detail, size_t buffer_size);

}  // namespace zrn
