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

// Reads R, P and the P packed bytes from the current position of `fd` and
// decompresses them (buffer of R + 1000 bytes; 2 x R when the stream needs more).
// A stream that does not decompress to exactly R bytes is refused with
// kPayloadDecompressFailed, so no unwritten byte is ever taken as patch data.
[[nodiscard]] int32_t ReadPatchPayload(int fd, PatchPayload* payload);

}  // namespace zrn
