/*
 * Applies a patch entirely in memory. ApplyPatchInMemory reads the payload, checks its header,
 * loads the whole old file and allocates the new file's buffer. It then builds the new file with
 * ApplyPayloadInMemory, and only after that creates and writes it through WriteNewFile.
 * ApplyPayloadInMemory checks the magic, the declared size and the block bounds again by itself,
 * then walks the x, y, z control entries over whole runs with memcpy and byte-wise addition. Each
 * failure prints a diagnostic to standard output and maps to kInMemoryFailed, except storage and
 * allocation failures of the new file, which give kInMemoryNewWriteFailed.
 */
#include "patch/apply_patch_in_memory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "patch/block_reader.h"
#include "patch/patch_format.h"
#include "patch/patch_payload.h"
#include "platform/unique_fd.h"

namespace zrn {
namespace {

using platform::UniqueFd;
namespace pf = patch_format;

constexpr char kPatchFileLabel[] = "patchfile";

// Prints and returns false, so a caller can fail in a single return statement.
bool CorruptPatch() {
  std::printf("Corrupt patch\n");
  return false;
}

// Fills all three integers of one entry. Gives false when the block runs out or an integer does
// not decode.
bool ReadControlEntry(BlockReader* control, int64_t* entry) {
  for (int i = 0; i < 3; ++i) {
    const uint8_t* bytes = nullptr;
    if (!control->Take(pf::kIntegerSize, &bytes) || !pf::DecodeInteger(bytes, &entry[i])) return false;
  }
  return true;
}

bool ReadOldFile(int fd, std::unique_ptr<uint8_t[]>* bytes, int64_t* size) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  const size_t length = static_cast<size_t>(info.st_size);
  bytes->reset(new (std::nothrow) uint8_t[length + 1]);
  if (!*bytes) return false;
  size_t done = 0;
  // If the file ends before its fstat size, read returns 0 and the load fails instead of keeping a
  // short buffer.
  while (done < length) {
    const ssize_t got = ::read(fd, bytes->get() + done, length - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  // Sizes are 32-bit in this format: the old size is its low 32 bits.
  *size = static_cast<uint32_t>(length);
  return true;
}

// Writes the whole buffer, looping over partial writes; the count written.
int64_t WriteAll(int fd, const uint8_t* bytes, int64_t length, bool* failed) {
  int64_t done = 0;
  *failed = false;
  while (done < length) {
    const ssize_t put = ::write(fd, bytes + done, static_cast<size_t>(length - done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      *failed = true;
      break;
    }
    // A zero-byte write stops the loop without setting failed; the caller catches it by comparing
    // the count it gets back.
    if (put == 0) break;
    done += put;
  }
  return done;
}

int32_t WriteNewFile(const PatchFiles& files, const struct stat& old_info, const uint8_t* bytes, int64_t length) {
  errno = 0;
  UniqueFd file = CreateNewFile(files, old_info);
  const char* path = files.newLabel.c_str();
  if (!file.valid()) {
    std::printf("failed to write new file: %s", path);
    // errno was cleared before creation, so the class depends only on this creation's errno.
    return IsStorageFailure(errno) ? kInMemoryNewWriteFailed : kInMemoryFailed;
  }
  bool failed = false;
  const int64_t written = WriteAll(file.get(), bytes, length, &failed);
  if (failed) {
    std::printf("failed to write to new file: %s", path);
    return kInMemoryNewWriteFailed;
  }
  if (written != length) {
    std::printf("failed to write to new file: %s, diff size(%u:%u)", path, static_cast<unsigned>(written),
                static_cast<unsigned>(length));
    return kInMemoryNewWriteFailed;
  }
  return 0;
}

}  // namespace

bool ApplyPayloadInMemory(const uint8_t* payload, size_t payload_length, const uint8_t* old_bytes,
                          int64_t old_size, uint8_t* new_bytes, int64_t expected_new_size) {
  // Here the header is read at fixed offsets: magic at 0, control length at 8, difference length
  // at 16, new size at 24.
  if (payload_length < pf::kPayloadHeaderSize) {
    std::printf("fread(%s)", kPatchFileLabel);
    return false;
  }
  if (std::memcmp(payload, pf::kMagic.data(), pf::kMagic.size()) != 0) return CorruptPatch();
  int64_t declared_new_size = 0;
  // The declared size must equal the caller's, because new_bytes is sized for expected_new_size.
  if (!pf::DecodeInteger(payload + 24, &declared_new_size) || declared_new_size != expected_new_size) {
    std::printf("Corrupt param of newsize\n");
    return false;
  }
  pf::PayloadHeader header;
  if (!pf::DecodeInteger(payload + 8, &header.control_length) ||
      !pf::DecodeInteger(payload + 16, &header.difference_length) || header.control_length < 0 ||
      header.difference_length < 0) {
    return CorruptPatch();
  }
  const int64_t length = static_cast<int64_t>(payload_length);
  const int64_t difference_start = static_cast<int64_t>(pf::kPayloadHeaderSize) + header.control_length;
  const int64_t extra_start = difference_start + header.difference_length;
  // Each block start must lie within the payload. A start equal to the length is allowed and gives
  // an empty block.
  for (int64_t offset : {difference_start, extra_start}) {
    if (offset > length) {
      std::printf("fseeko(%s, %lld)", kPatchFileLabel, static_cast<long long>(offset));
      return false;
    }
  }
  BlockReader control(payload + pf::kPayloadHeaderSize, header.control_length);
  BlockReader difference(payload + difference_start, header.difference_length);
  BlockReader extra(payload + extra_start, length - extra_start);

  int64_t new_pos = 0;
  int64_t old_pos = 0;
  while (new_pos < expected_new_size) {
    int64_t entry[3];
    if (!ReadControlEntry(&control, entry)) return CorruptPatch();
    const auto [x, y, z] = entry;
    const uint8_t* bytes = nullptr;
    // Take fails when fewer than x difference bytes remain.
    if (x < 0 || y < 0 || new_pos + x > expected_new_size || !difference.Take(x, &bytes)) {
      return CorruptPatch();
    }
    std::memcpy(new_bytes + new_pos, bytes, x);
    // Limits the addition to indices i with 0 <= old_pos + i < old_size. For example, old_pos -3,
    // x 5 and old_size 100 give from 3 and to 5, so only new[3..5) gets old[0..2) added.
    const int64_t from = std::clamp<int64_t>(-old_pos, 0, x);
    const int64_t to = std::clamp<int64_t>(old_size - old_pos, 0, x);
    for (int64_t i = from; i < to; ++i) {
      new_bytes[new_pos + i] = static_cast<uint8_t>(new_bytes[new_pos + i] + old_bytes[old_pos + i]);
    }
    new_pos += x;
    if (new_pos + y > expected_new_size || !extra.Take(y, &bytes)) return CorruptPatch();
    std::memcpy(new_bytes + new_pos, bytes, y);
    new_pos += y;
    // There is no exit-flag check: once started, the loop runs to the end or stops on corruption.
    old_pos += x + z;
  }
  return true;
}

int32_t ApplyPatchInMemory(const std::string& old_path, const std::string& new_path,
                           const std::string& patch_path) {
  return ApplyPatchInMemory(PatchFiles::ByPath(old_path, new_path, patch_path));
}

int32_t ApplyPatchInMemory(const PatchFiles& files) {
  PatchPayload payload;
  {
    UniqueFd patch(files.openPatch());
    if (!patch.valid() || ReadPatchPayload(patch.get(), &payload, files.newSize) <= 0) return kInMemoryFailed;
  }
  pf::PayloadHeader header;
  switch (pf::ReadPayloadHeader(payload.bytes.get(), payload.length, &header)) {
    // These print the same lines that ApplyPayloadInMemory prints for the same faults.
    case pf::HeaderStatus::kTooShort:
      std::printf("fread(%s)", files.patchLabel.c_str());
      return kInMemoryFailed;
    case pf::HeaderStatus::kBadMagic:
    case pf::HeaderStatus::kBadNumber:
      std::printf("Corrupt patch\n");
      return kInMemoryFailed;
    case pf::HeaderStatus::kOk:
      break;
  }
  UniqueFd old_file(files.openOld());
  struct stat old_info {};
  std::unique_ptr<uint8_t[]> old_bytes;
  int64_t old_size = 0;
  if (!old_file.valid() || ::fstat(old_file.get(), &old_info) != 0 ||
      !ReadOldFile(old_file.get(), &old_bytes, &old_size)) {
    std::printf("old file: %s", files.oldLabel.c_str());
    return kInMemoryFailed;
  }
  // The old file is closed before the new one is created.
  old_file.Reset();
  std::unique_ptr<uint8_t[]> new_bytes(new (std::nothrow) uint8_t[header.new_size + 1]);
  if (!new_bytes) {
    std::printf("Failed to allocate memory for new");
    return kInMemoryNewWriteFailed;
  }
  if (!ApplyPayloadInMemory(payload.bytes.get(), payload.length, old_bytes.get(), old_size,
                            new_bytes.get(), header.new_size)) {
    std::printf("bapatch failed:");  // sic: kept as the system spells it
    return kInMemoryFailed;
  }
  // The new path is created only after the whole result is built, so a corrupt patch never creates
  // or truncates it.
  return WriteNewFile(files, old_info, new_bytes.get(), header.new_size);
}

}  // namespace zrn
