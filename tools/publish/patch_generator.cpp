#include "tools/publish/patch_generator.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "patch/patch_format.h"
#include "platform/descriptor_io.h"
#include "platform/unique_fd.h"
#include "tools/publish/even_suffix_sort.h"

namespace zrn::publish {
namespace {

namespace pf = patch_format;
using platform::UniqueFd;

struct Control {
  int64_t copy_with_old;  // x
  int64_t extra;          // y
  int64_t seek;           // z
};

using Bytes = const uint8_t*;

// Told that the new file's bytes in [from, to) will not be read again soon,
// so a mapped input can give their pages back (re-reading stays correct).
using Release = std::function<void(int64_t from, int64_t to)>;

// Hands consumed stretches of the new file to a Release in steps of
// kReleaseStep bytes, so the generator's resident memory holds a window of the
// new file instead of all of it.
class ConsumedPrefix {
 public:
  explicit ConsumedPrefix(const Release& release) : release_(release) {}
  void Reached(int64_t position) {
    if (position - released_ < kReleaseStep) return;
    release_(released_, position);
    released_ = position;
  }

 private:
  static constexpr int64_t kReleaseStep = int64_t{2} << 20;
  const Release& release_;
  int64_t released_ = 0;
};

int64_t MatchLength(Bytes old_bytes, int64_t old_length, Bytes new_bytes, int64_t new_length) {
  const int64_t limit = std::min(old_length, new_length);
  int64_t i = 0;
  while (i + 8 <= limit && std::memcmp(old_bytes + i, new_bytes + i, 8) == 0) i += 8;
  while (i < limit && old_bytes[i] == new_bytes[i]) ++i;
  return i;
}

// Longest match of `target` among the old file's suffixes that start at an
// even offset; its old position goes to `*position`. A match at an odd offset
// is found one new byte later, and the backward extension of the scan takes
// back the byte it skipped.
int64_t Search(const std::vector<int32_t>& suffixes, Bytes old_bytes, int64_t old_size, Bytes target,
               int64_t target_length, int64_t* position) {
  int64_t first = 0;
  int64_t last = static_cast<int64_t>(suffixes.size()) - 1;
  while (last - first >= 2) {
    const int64_t middle = first + (last - first) / 2;
    const int64_t at = suffixes[middle];
    const size_t length = static_cast<size_t>(std::min(old_size - at, target_length));
    if (std::memcmp(old_bytes + at, target, length) < 0) {
      first = middle;
    } else {
      last = middle;
    }
  }
  const int64_t first_length = MatchLength(old_bytes + suffixes[first], old_size - suffixes[first], target, target_length);
  const int64_t last_length = MatchLength(old_bytes + suffixes[last], old_size - suffixes[last], target, target_length);
  if (first_length > last_length) {
    *position = suffixes[first];
    return first_length;
  }
  *position = suffixes[last];
  return last_length;
}

// The bsdiff scan: approximate matches extended forwards and backwards,
// overlaps split where they score best.
std::vector<Control> ComputeControls(Bytes old_bytes, int64_t old_size, Bytes new_bytes, int64_t new_size,
                                     const std::vector<int32_t>& suffixes, const Release& release) {
  std::vector<Control> controls;
  ConsumedPrefix consumed(release);
  int64_t scan = 0, length = 0, position = 0;
  int64_t last_scan = 0, last_position = 0, last_offset = 0;
  auto old_at = [&](int64_t i) { return i >= 0 && i < old_size ? old_bytes[i] : -1; };
  while (scan < new_size) {
    int64_t old_score = 0;
    scan += length;
    for (int64_t scored = scan; scan < new_size; ++scan) {
      length = old_size > 0 ? Search(suffixes, old_bytes, old_size, new_bytes + scan, new_size - scan, &position) : 0;
      for (; scored < scan + length; ++scored) {
        if (old_at(scored + last_offset) == new_bytes[scored]) ++old_score;
      }
      if ((length == old_score && length != 0) || length > old_score + 8) break;
      if (old_at(scan + last_offset) == new_bytes[scan]) --old_score;
    }
    if (length == old_score && scan != new_size) continue;

    int64_t forward = 0;
    for (int64_t i = 0, score = 0, best = 0; last_scan + i < scan && last_position + i < old_size;) {
      if (old_bytes[last_position + i] == new_bytes[last_scan + i]) ++score;
      ++i;
      if (score * 2 - i > best * 2 - forward) {
        best = score;
        forward = i;
      }
    }
    int64_t backward = 0;
    if (scan < new_size) {
      for (int64_t i = 1, score = 0, best = 0; scan >= last_scan + i && position >= i; ++i) {
        if (old_bytes[position - i] == new_bytes[scan - i]) ++score;
        if (score * 2 - i > best * 2 - backward) {
          best = score;
          backward = i;
        }
      }
    }
    if (last_scan + forward > scan - backward) {
      const int64_t overlap = (last_scan + forward) - (scan - backward);
      int64_t split = 0;
      for (int64_t i = 0, score = 0, best = 0; i < overlap; ++i) {
        if (new_bytes[last_scan + forward - overlap + i] == old_bytes[last_position + forward - overlap + i]) ++score;
        if (new_bytes[scan - backward + i] == old_bytes[position - backward + i]) --score;
        if (score > best) {
          best = score;
          split = i + 1;
        }
      }
      forward += split - overlap;
      backward -= split;
    }
    controls.push_back({forward, (scan - backward) - (last_scan + forward),
                        (position - backward) - (last_position + forward)});
    last_scan = scan - backward;
    last_position = position - backward;
    last_offset = position - scan;
    consumed.Reached(last_scan);
  }
  return controls;
}

using Sink = std::function<bool(const uint8_t*, size_t)>;

// Streams the payload through one zlib stream into `sink`; the difference
// bytes are recomputed from the controls instead of being held in memory.
// Tuned on seeded asset-like data: Z_FILTERED with the largest symbol buffer
// (memLevel 9) codes the difference block's long zero runs with sparse
// literals best, and ending a deflate block where the payload's blocks meet
// gives each of them Huffman codes of its own (about 3 % smaller patches).
class PayloadCompressor {
 public:
  explicit PayloadCompressor(const Sink& sink) : sink_(sink), out_(kChunk) {}
  ~PayloadCompressor() {
    if (started_) deflateEnd(&stream_);
  }

  bool Start() {
    started_ = deflateInit2(&stream_, Z_BEST_COMPRESSION, Z_DEFLATED, kWindowBits, kMemLevel, Z_FILTERED) == Z_OK;
    return started_;
  }
  bool Add(const uint8_t* bytes, size_t length) { return Deflate(bytes, length, Z_NO_FLUSH); }
  // Closes the current deflate block (no byte alignment, no empty block).
  bool EndBlock() { return Deflate(nullptr, 0, Z_BLOCK); }
  bool Finish() { return Deflate(nullptr, 0, Z_FINISH); }
  uint64_t packed_size() const { return stream_.total_out; }

 private:
  static constexpr size_t kChunk = 1 << 20;
  static constexpr int kWindowBits = 15;  // a zlib stream, as uncompress expects
  static constexpr int kMemLevel = 9;

  bool Deflate(const uint8_t* bytes, size_t length, int flush) {
    stream_.next_in = const_cast<uint8_t*>(bytes);
    stream_.avail_in = static_cast<uInt>(length);
    int status = Z_OK;
    do {
      stream_.next_out = out_.data();
      stream_.avail_out = static_cast<uInt>(out_.size());
      status = deflate(&stream_, flush);
      if (status == Z_STREAM_ERROR) return false;
      const size_t produced = out_.size() - stream_.avail_out;
      if (produced > 0 && !sink_(out_.data(), produced)) return false;
    } while (stream_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    return true;
  }

  const Sink& sink_;
  std::vector<uint8_t> out_;
  z_stream stream_{};
  bool started_ = false;
};

bool WritePayload(Bytes old_bytes, int64_t old_size, Bytes new_bytes, int64_t new_size,
                  const std::vector<Control>& controls, const Sink& sink, const Release& release,
                  uint32_t* raw_size, uint64_t* packed_size, std::string* error) {
  int64_t difference_length = 0;
  for (const Control& control : controls) difference_length += control.copy_with_old;
  const int64_t control_length = static_cast<int64_t>(controls.size() * pf::kControlEntrySize);
  const int64_t total = static_cast<int64_t>(pf::kPayloadHeaderSize) + control_length + new_size;
  if (control_length > pf::kMaxMagnitude || total > int64_t{UINT32_MAX}) {
    *error = "the patch payload would exceed the format's 32-bit sizes";
    return false;
  }
  PayloadCompressor compressor(sink);
  if (!compressor.Start()) {
    *error = "zlib could not be initialised";
    return false;
  }
  std::vector<uint8_t> buffer(pf::kPayloadHeaderSize);
  std::memcpy(buffer.data(), pf::kMagic.data(), pf::kMagic.size());
  pf::EncodeInteger(control_length, buffer.data() + 8);
  pf::EncodeInteger(difference_length, buffer.data() + 16);
  pf::EncodeInteger(new_size, buffer.data() + 24);
  bool ok = compressor.Add(buffer.data(), buffer.size());

  buffer.resize(controls.size() * pf::kControlEntrySize);
  for (size_t i = 0; i < controls.size(); ++i) {
    uint8_t* entry = buffer.data() + i * pf::kControlEntrySize;
    pf::EncodeInteger(controls[i].copy_with_old, entry);
    pf::EncodeInteger(controls[i].extra, entry + 8);
    pf::EncodeInteger(controls[i].seek, entry + 16);
  }
  ok = ok && compressor.Add(buffer.data(), buffer.size()) && compressor.EndBlock();

  // Difference block: new minus old over every x run.
  buffer.resize(1 << 20);
  int64_t new_pos = 0, old_pos = 0;
  ConsumedPrefix difference_read(release);
  for (const Control& control : controls) {
    for (int64_t done = 0; ok && done < control.copy_with_old;) {
      const int64_t chunk = std::min<int64_t>(buffer.size(), control.copy_with_old - done);
      for (int64_t i = 0; i < chunk; ++i) {
        const int64_t at = old_pos + done + i;
        const uint8_t old_byte = at >= 0 && at < old_size ? old_bytes[at] : 0;
        buffer[i] = static_cast<uint8_t>(new_bytes[new_pos + done + i] - old_byte);
      }
      ok = compressor.Add(buffer.data(), chunk);
      done += chunk;
    }
    new_pos += control.copy_with_old + control.extra;
    old_pos += control.copy_with_old + control.seek;
    difference_read.Reached(new_pos);
  }
  ok = ok && compressor.EndBlock();
  // Extra block: the new bytes of every y run, verbatim.
  new_pos = 0;
  ConsumedPrefix extra_read(release);
  for (const Control& control : controls) {
    new_pos += control.copy_with_old;
    ok = ok && compressor.Add(new_bytes + new_pos, control.extra);
    new_pos += control.extra;
    extra_read.Reached(new_pos);
  }
  ok = ok && compressor.Finish();
  if (!ok) {
    if (error->empty()) *error = "compressing the patch payload failed";
    return false;
  }
  *raw_size = static_cast<uint32_t>(total);
  *packed_size = compressor.packed_size();
  if (*packed_size > UINT32_MAX) {
    *error = "the compressed patch exceeds the format's 32-bit size";
    return false;
  }
  return true;
}

// Generates the payload for the given inputs, handing compressed bytes to
// `sink`; the two header numbers come back for the caller to write first.
bool Generate(std::string_view old_view, std::string_view new_view, const Sink& sink, const Release& release,
              uint32_t* raw_size, uint32_t* packed_size, std::string* error) {
  const auto old_size = static_cast<int64_t>(old_view.size());
  const auto new_size = static_cast<int64_t>(new_view.size());
  if (old_size > kMaxPatchedFileSize || new_size > kMaxPatchedFileSize) {
    *error = "files larger than 2147483647 bytes cannot be patched";
    return false;
  }
  Bytes old_bytes = reinterpret_cast<Bytes>(old_view.data());
  Bytes new_bytes = reinterpret_cast<Bytes>(new_view.data());
  std::vector<Control> controls;
  {
    std::vector<int32_t> suffixes;
    try {
      suffixes = SortEvenSuffixes(old_bytes, old_size);
    } catch (const std::bad_alloc&) {
      *error = "not enough memory for the suffix array";
      return false;
    }
    controls = ComputeControls(old_bytes, old_size, new_bytes, new_size, suffixes, release);
  }
  uint64_t packed = 0;
  if (!WritePayload(old_bytes, old_size, new_bytes, new_size, controls, sink, release, raw_size, &packed, error)) {
    return false;
  }
  *packed_size = static_cast<uint32_t>(packed);
  return true;
}

// A read-only mapping of a whole file (empty files map to an empty view).
class MappedFile {
 public:
  bool Open(const std::string& path, std::string* error) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
      *error = path + ": " + std::strerror(errno);
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      *error = path + ": not a regular file";
      return false;
    }
    length_ = static_cast<size_t>(info.st_size);
    if (length_ == 0) return true;
    void* address = ::mmap(nullptr, length_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (address == MAP_FAILED) {
      *error = path + ": " + std::strerror(errno);
      length_ = 0;
      return false;
    }
    address_ = address;
    return true;
  }
  ~MappedFile() {
    if (address_ != nullptr) ::munmap(address_, length_);
  }
  std::string_view view() const {
    return address_ == nullptr ? std::string_view() : std::string_view(static_cast<const char*>(address_), length_);
  }
  // Drops the whole pages inside [from, to) from this process's memory; a
  // later read faults them in again from the file.
  void Release(int64_t from, int64_t to) const {
    static const int64_t page = ::sysconf(_SC_PAGESIZE);
    const int64_t begin = (from + page - 1) / page * page;
    const int64_t end = std::min<int64_t>(to, static_cast<int64_t>(length_)) / page * page;
    if (address_ != nullptr && begin < end) {
      (void)::madvise(static_cast<char*>(address_) + begin, static_cast<size_t>(end - begin), MADV_DONTNEED);
    }
  }

 private:
  void* address_ = nullptr;
  size_t length_ = 0;
};

}  // namespace

bool CreatePatchBytes(std::string_view old_bytes, std::string_view new_bytes, std::string* patch,
                      std::string* error) {
  patch->assign(pf::kFileHeaderSize, '\0');
  const Sink sink = [patch](const uint8_t* bytes, size_t length) {
    patch->append(reinterpret_cast<const char*>(bytes), length);
    return true;
  };
  const Release keep = [](int64_t, int64_t) {};
  uint32_t raw_size = 0, packed_size = 0;
  if (!Generate(old_bytes, new_bytes, sink, keep, &raw_size, &packed_size, error)) return false;
  pf::WriteUint32(raw_size, reinterpret_cast<uint8_t*>(patch->data()));
  pf::WriteUint32(packed_size, reinterpret_cast<uint8_t*>(patch->data()) + 4);
  return true;
}

bool CreatePatchFile(const std::string& old_path, const std::string& new_path, const std::string& patch_path,
                     std::string* error) {
  MappedFile old_file, new_file;
  if (!old_file.Open(old_path, error) || !new_file.Open(new_path, error)) return false;
  const std::string temporary = patch_path + ".partial";
  UniqueFd out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!out.valid()) {
    *error = temporary + ": " + std::strerror(errno);
    return false;
  }
  uint8_t header[pf::kFileHeaderSize] = {};
  bool written = platform::WriteAll(out.get(), header, sizeof header);
  const Sink sink = [&](const uint8_t* bytes, size_t length) {
    written = written && platform::WriteAll(out.get(), bytes, length);
    return written;
  };
  uint32_t raw_size = 0, packed_size = 0;
  const Release release = [&new_file](int64_t from, int64_t to) { new_file.Release(from, to); };
  const bool generated = Generate(old_file.view(), new_file.view(), sink, release, &raw_size, &packed_size, error);
  if (generated) {
    pf::WriteUint32(raw_size, header);
    pf::WriteUint32(packed_size, header + 4);
    written = written && ::pwrite(out.get(), header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
              ::fsync(out.get()) == 0;
  }
  out.Reset();
  if (generated && written && ::rename(temporary.c_str(), patch_path.c_str()) == 0) return true;
  if (generated) *error = patch_path + ": " + std::strerror(errno);
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace zrn::publish
