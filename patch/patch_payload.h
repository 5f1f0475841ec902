// The decompressed payload of a patch file and the reader that produces it.
// Owned by the applier that reads it; not shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zrn {

// Status codes of ReadPatchPayload.
enum PatchPayloadStatus : int32_t {
  kPayloadOk = 1,
  kPayloadRawSizeReadFailed = -1,
  kPayloadRawSizeShort = -2,
  kPayloadPackedSizeReadFailed = -3,
  kPayloadPackedSizeShort = -4,
  kPayloadPackedReadFailed = -5,
  kPayloadPackedShort = -6,
  kPayloadDecompressFailed = -7,
};

struct PatchPayload {
  std::unique_ptr<uint8_t[]> bytes;
  size_t length = 0;  // R as declared by the file
};

// The largest raw payload that can describe a new file of `newSize` bytes:
// the header, every difference and extra byte, and a control entry per byte.
[[nodiscard]] uint64_t MaxRawPayloadFor(int64_t newSize);

// Reads R, P and the P packed bytes from the current position of `fd` and
// decompresses them (buffer of R + 1000 bytes; 2 x R when the stream needs more).
// A stream that does not decompress to exactly R bytes is refused with
// kPayloadDecompressFailed, so no unwritten byte is ever taken as patch data;
// so is an R beyond what a new file of `newSize` bytes can need (when
// `newSize` is not negative), before anything is read or allocated for it.
[[nodiscard]] int32_t ReadPatchPayload(int fd, PatchPayload* payload, int64_t newSize = -1);

}  // namespace zrn
