/*
 * Applies a patch as a stream. The public entry points all end in ApplyPatchFileWithBuffers, which
 * reads the whole payload and checks its header and block bounds. It then opens the old file,
 * creates the new one, allocates two work buffers and hands everything to StreamingRun.
 * StreamingRun walks the control block entry by entry and writes each run straight to the new file
 * in chunks of at most buffer_size: difference runs are patch bytes plus old bytes, extra runs are
 * patch bytes alone. The result code names the stage that failed, and the detail code gives the
 * cause; a write error replaces the run's detail.
 */
#include "patch/apply_patch_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "kit/base/exit_flag.h"
#include "patch/block_reader.h"
#include "patch/patch_files.h"
#include "patch/patch_format.h"
#include "patch/patch_payload.h"
#include "platform/descriptor_io.h"
#include "platform/unique_fd.h"

namespace zrn {
namespace {

using platform::UniqueFd;
namespace pf = patch_format;

// Repeats pread until all `length` bytes are in, retrying on EINTR. End of file (0 returned) or
// any other error gives false.
bool ReadAt(int fd, uint8_t* buffer, size_t length, int64_t offset) {
  while (length > 0) {
    const ssize_t got = ::pread(fd, buffer, length, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer += got;
    length -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

// One application of a checked payload: the control loop with its difference
// and extra runs, chunked through the two work buffers.
class StreamingRun {
 public:
  // The payload after its header is split into control, then difference, then extra, and extra
  // takes all that is left. The caller checks beforehand that the first two blocks fit, so the
  // extra length cannot go negative.
  StreamingRun(const PatchPayload& payload, const pf::PayloadHeader& header, int old_fd,
               int64_t old_size, int new_fd, uint8_t* work, uint8_t* old_bytes, int64_t buffer_size)
      : header_(header),
        control_(payload.bytes.get() + pf::kPayloadHeaderSize, header.control_length),
        difference_(payload.bytes.get() + pf::kPayloadHeaderSize + header.control_length,
                    header.difference_length),
        extra_(payload.bytes.get() + pf::kPayloadHeaderSize + header.control_length +
                   header.difference_length,
               payload.length - pf::kPayloadHeaderSize - header.control_length -
                   header.difference_length),
        old_fd_(old_fd),
        old_size_(old_size),
        new_fd_(new_fd),
        work_(work),
        old_bytes_(old_bytes),
        buffer_size_(buffer_size) {}

  // Returns the detail code: kDetailNone when the whole new file was written.
  int32_t Run() {
    int64_t new_pos = 0;
    int64_t old_pos = 0;
    while (new_pos < header_.new_size) {
      int64_t entry[3];
      for (int64_t& value : entry) {
        const uint8_t* bytes = nullptr;
        if (!control_.Take(pf::kIntegerSize, &bytes)) return kDetailControlTruncated;
        if (!pf::DecodeInteger(bytes, &value)) return kDetailBadDifferenceLength;
      }
      const auto [x, y, z] = entry;
      // x is the length of the difference run, y the length of the extra run, and z the jump in
      // the old position. For example, entry (4, 2, -1) starting at new 0 and old 10 writes
      // new[0..4) from the difference bytes plus old[10..14), then new[4..6) from the extra bytes,
      // and moves old to 13.
      if (x < 0 || y < 0 || new_pos + x > header_.new_size) return kDetailBadDifferenceLength;
      if (!Produce(new_pos, old_pos, x, &difference_, true)) return kDetailDifferenceRunFailed;
      new_pos += x;
      // y is checked only after the difference run is written, so a failure here leaves x bytes
      // already in the new file.
      if (new_pos + y > header_.new_size) return kDetailExtraPastEnd;
      if (!Produce(new_pos, 0, y, &extra_, false)) return kDetailExtraRunFailed;
      new_pos += y;
      if (ExitRequested()) return kDetailExitAfterEntry;
      // z may be negative, and old_pos may leave the old file's range; AddOld clips each read to
      // the bytes that exist.
      old_pos += x + z;
    }
    return kDetailNone;
  }

  // errno of the failed write of the new file; 0 when no write failed.
  [[nodiscard]] int write_error() const { return write_error_; }

 private:
  // Writes `length` bytes at `new_pos` from `source`, adding the old bytes
  // from `old_pos` on when `with_old`. Whole chunks first, then the rest; the
  // exit flag is looked at after every whole chunk.
  bool Produce(int64_t new_pos, int64_t old_pos, int64_t length, BlockReader* source, bool with_old) {
    for (int64_t done = 0; done < length;) {
      // For example, with buffer 4 and length 10 the chunks are 4, 4 and 2, and the exit flag is
      // checked only after the first two.
      const int64_t chunk = std::min(buffer_size_, length - done);
      const uint8_t* bytes = nullptr;
      if (!source->Take(chunk, &bytes)) return false;
      std::copy(bytes, bytes + chunk, work_);
      if (with_old && !AddOld(old_pos + done, chunk)) return false;
      if (!platform::WriteAt(new_fd_, work_, chunk, new_pos + done)) {
        // A failed write that sets no errno is reported as EIO, so write_error() stays non-zero
        // and the caller still classes the failure as a write failure.
        write_error_ = errno != 0 ? errno : EIO;
        return false;
      }
      done += chunk;
      // Stopping for exit returns false, which Run reports as a failed difference or extra run
      // rather than kDetailExitAfterEntry.
      if (chunk == buffer_size_ && ExitRequested()) return false;
    }
    return true;
  }

  // Adds the old file's bytes that [position, position + length) covers.
  bool AddOld(int64_t position, int64_t length) {
    // Clips [position, position + length) to [0, old_size). For example, position -2, length 5 and
    // old size 10 read old[0..3) and add it into work_[2..5).
    const int64_t from = std::max<int64_t>(position, 0);
    const int64_t to = std::min(position + length, old_size_);
    if (to <= from) return true;
    if (!ReadAt(old_fd_, old_bytes_, to - from, from)) return false;
    uint8_t* target = work_ + (from - position);
    for (int64_t i = 0; i < to - from; ++i) {
      // The addition wraps modulo 256.
      target[i] = static_cast<uint8_t>(target[i] + old_bytes_[i]);
    }
    return true;
  }

  // This is a reference, so the header passed in must outlive the run.
  const pf::PayloadHeader& header_;
  BlockReader control_;
  BlockReader difference_;
  BlockReader extra_;
  int old_fd_;
  int64_t old_size_;
  int new_fd_;
  uint8_t* work_;
  uint8_t* old_bytes_;
  int64_t buffer_size_;
  int write_error_ = 0;
};

}  // namespace

int32_t ApplyPatchFile(const std::string& old_path, const std::string& new_path,
                       const std::string& patch_path, int32_t* detail) {
  return ApplyPatchFile(PatchFiles::ByPath(old_path, new_path, patch_path), detail);
}

int32_t ApplyPatchFile(const PatchFiles& files, int32_t* detail) {
  return ApplyPatchFileWithBuffers(files, detail, pf::kWorkBufferSize);
}

int32_t ApplyPatchFileWithBuffers(const std::string& old_path, const std::string& new_path,
                                  const std::string& patch_path, int32_t* detail, size_t buffer_size) {
  return ApplyPatchFileWithBuffers(PatchFiles::ByPath(old_path, new_path, patch_path), detail, buffer_size);
}

int32_t ApplyPatchFileWithBuffers(const PatchFiles& files, int32_t* detail, size_t buffer_size) {
  *detail = kDetailNone;
  PatchPayload payload;
  {
    UniqueFd patch(files.openPatch());
    if (!patch.valid()) {
      *detail = errno;
      return kApplyPatchUnreadable;
    }
    // files.newSize is passed on to ReadPatchPayload. A result of zero or less counts as
    // unreadable, and the detail stays kDetailNone.
    if (ReadPatchPayload(patch.get(), &payload, files.newSize) <= 0) return kApplyPatchUnreadable;
  }
  pf::PayloadHeader header;
  if (pf::ReadPayloadHeader(payload.bytes.get(), payload.length, &header) != pf::HeaderStatus::kOk) {
    return kApplyBadHeader;
  }
  UniqueFd old_file(files.openOld());
  struct stat old_info {};
  if (!old_file.valid() || ::fstat(old_file.get(), &old_info) != 0) return kApplyOldUnopenable;
  // Sizes are 32-bit in this format: the old size is its low 32 bits.
  const int64_t old_size = static_cast<uint32_t>(old_info.st_size);
  // errno is cleared so that a failed creation is classed only by the errno it set: storage errors
  // give kApplyNewWriteFailed with errno as the detail, and anything else gives
  // kApplyNewUncreatable.
  errno = 0;
  UniqueFd new_file = CreateNewFile(files, old_info);
  if (!new_file.valid() && IsStorageFailure(errno)) {
    *detail = errno;
    return kApplyNewWriteFailed;
  }
  if (!new_file.valid()) return kApplyNewUncreatable;

  const int64_t length = static_cast<int64_t>(payload.length);
  // Both bounds are checked before StreamingRun is built, because its constructor sizes the extra
  // block from whatever remains.
  if (static_cast<int64_t>(pf::kPayloadHeaderSize) + header.control_length > length) {
    return kApplyControlPastPayload;
  }
  if (static_cast<int64_t>(pf::kPayloadHeaderSize) + header.control_length + header.difference_length >
      length) {
    return kApplyDifferencePastPayload;
  }
  // Using nothrow new turns an allocation failure into a result code that ApplyFailedLocally
  // counts as local.
  std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[buffer_size]);
  if (!work) return kApplyFirstBufferFailed;
  std::unique_ptr<uint8_t[]> old_bytes(new (std::nothrow) uint8_t[buffer_size]);
  if (!old_bytes) return kApplySecondBufferFailed;

  StreamingRun run(payload, header, old_file.get(), old_size, new_file.get(), work.get(), old_bytes.get(),
                   static_cast<int64_t>(buffer_size));
  *detail = run.Run();
  // A write error takes precedence over whatever detail Run returned, since Run reports it only as
  // a failed run.
  if (run.write_error() != 0) {
    *detail = run.write_error();
    return kApplyNewWriteFailed;
  }
  return *detail == kDetailNone ? kApplyOk : kApplyFailed;
}

}  // namespace zrn
