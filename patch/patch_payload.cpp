#include "patch/patch_payload.h"

#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <cerrno>
#include <new>

#include "patch/patch_format.h"

namespace zrn {
namespace {

// Reads exactly `length` bytes unless the file ends or fails: -1 failure,
// 0 short, 1 complete.
int ReadFully(int fd, uint8_t* buffer, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t got = ::read(fd, buffer + done, length - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) return 0;
    done += static_cast<size_t>(got);
  }
  return 1;
}

int32_t ReadSizeField(int fd, uint32_t* value, int32_t failed, int32_t short_read) {
  uint8_t bytes[4];
  const int read = ReadFully(fd, bytes, sizeof bytes);
  if (read < 0) return failed;
  if (read == 0) return short_read;
  *value = patch_format::ReadUint32(bytes);
  return kPayloadOk;
}

enum class Inflated { kOk, kNoRoom, kFailed };

// Decompresses the zlib stream (checksum included) into a fresh buffer of
// `capacity` bytes. libdeflate reads the same format as zlib's uncompress
// at two to three times its speed (its adler32 is vectorised), and like it
// reports a stream that needs more room than it was given.
Inflated Decompress(const uint8_t* packed, size_t packed_length, size_t capacity, std::unique_ptr<uint8_t[]>* out,
                    size_t* out_length) {
  // One spare byte so that a zero capacity still has an address.
  out->reset(new (std::nothrow) uint8_t[capacity + 1]);
  std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> decompressor(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (!*out || !decompressor) return Inflated::kFailed;
  *out_length = 0;
  switch (libdeflate_zlib_decompress(decompressor.get(), packed, packed_length, out->get(), capacity, out_length)) {
    case LIBDEFLATE_SUCCESS: return Inflated::kOk;
    case LIBDEFLATE_INSUFFICIENT_SPACE: return Inflated::kNoRoom;
    default: return Inflated::kFailed;
  }
}

// Bytes between the read position and the end of the file; -1 when unknown
// (a pipe), in which case the reads themselves find a short file.
int64_t BytesLeft(int fd) {
  struct stat info {};
  const off_t position = lseek(fd, 0, SEEK_CUR);
  if (position < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size - position;
}

// deflate cannot shrink data by more than about 1032:1, so a larger raw size
// is a corrupt header, refused before anything that large is allocated.
constexpr uint64_t kMaxDeflateRatio = 1032;

}  // namespace

uint64_t MaxRawPayloadFor(int64_t newSize) {
  const uint64_t bytes = static_cast<uint64_t>(newSize);
  return patch_format::kPayloadHeaderSize + bytes + patch_format::kControlEntrySize * (bytes + 1);
}

int32_t ReadPatchPayload(int fd, PatchPayload* payload, int64_t newSize) {
  uint32_t raw_size = 0;
  uint32_t packed_size = 0;
  int32_t status = ReadSizeField(fd, &raw_size, kPayloadRawSizeReadFailed, kPayloadRawSizeShort);
  if (status != kPayloadOk) return status;
  status = ReadSizeField(fd, &packed_size, kPayloadPackedSizeReadFailed, kPayloadPackedSizeShort);
  if (status != kPayloadOk) return status;

  // A declared size beyond the file's end is a short file: no point in
  // reserving gigabytes for it first.
  const int64_t left = BytesLeft(fd);
  if (left >= 0 && int64_t{packed_size} > left) return kPayloadPackedShort;
  if (uint64_t{raw_size} > uint64_t{packed_size} * kMaxDeflateRatio + 64) return kPayloadDecompressFailed;
  if (newSize >= 0 && uint64_t{raw_size} > MaxRawPayloadFor(newSize)) return kPayloadDecompressFailed;

  std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[size_t{packed_size} + 1]);
  if (!packed) return kPayloadPackedReadFailed;
  const int read = ReadFully(fd, packed.get(), packed_size);
  if (read < 0) return kPayloadPackedReadFailed;
  if (read == 0) return kPayloadPackedShort;

  std::unique_ptr<uint8_t[]> raw;
  size_t raw_length = 0;
  Inflated inflated = Decompress(packed.get(), packed_size, size_t{raw_size} + 1000, &raw, &raw_length);
  if (inflated == Inflated::kNoRoom) {
    inflated = Decompress(packed.get(), packed_size, 2 * size_t{raw_size}, &raw, &raw_length);
  }
  if (inflated != Inflated::kOk || raw_length != raw_size) return kPayloadDecompressFailed;
  payload->bytes = std::move(raw);
  payload->length = raw_size;
  return kPayloadOk;
}

}  // namespace zrn
