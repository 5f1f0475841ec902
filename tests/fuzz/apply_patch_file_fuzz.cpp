// Both appliers on the same old file and patch: the streaming file applier
// and the in-memory one, through their file entry points. The input is a
// 2-byte little-endian old-file length, the old file, then the decompressed
// payload; the target packs the payload into a well-formed ".patch" file so
// that mutations reach the control, difference and extra blocks rather than
// dying in zlib (the patch_payload target covers the packing). Both appliers
// must agree on success and, when they succeed, on every byte of the result.
// The streaming applier runs with small work buffers: its chunked runs are
// reached with small inputs, and no run pays for 2 x 50 MiB under ASan.
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "patch/apply_patch_file.h"
#include "patch/apply_patch_in_memory.h"
#include "patch/patch_format.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace pf = zrn::patch_format;

// Above this declared new size the in-memory applier is left out: it
// allocates the whole new file up front, which only measures the allocator.
constexpr int64_t kInMemoryLimit = int64_t{1} << 24;

// Odd, so chunk edges fall anywhere in a run.
constexpr size_t kWorkBufferSize = 4093;

std::string PatchFile(std::string_view payload) {
  uLongf packed_length = compressBound(payload.size());
  std::string packed(packed_length + 8, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data() + 8), &packed_length,
                reinterpret_cast<const Bytef*>(payload.data()), payload.size(), 1) != Z_OK) {
    zrn::fuzz::Fail("compress2 failed");
  }
  pf::WriteUint32(static_cast<uint32_t>(payload.size()), reinterpret_cast<uint8_t*>(packed.data()));
  pf::WriteUint32(static_cast<uint32_t>(packed_length), reinterpret_cast<uint8_t*>(packed.data() + 4));
  packed.resize(packed_length + 8);
  return packed;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The in-memory applier's diagnostics go to standard output.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) zrn::fuzz::Fail("cannot silence stdout");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t old_length = std::min<size_t>(size - 2, data[0] | size_t{data[1]} << 8);
  const std::string_view old_bytes = zrn::fuzz::AsText(data + 2, old_length);
  const std::string_view payload = zrn::fuzz::AsText(data + 2 + old_length, size - 2 - old_length);
  zrn::fuzz::WriteScratchFile("apply/old", old_bytes);
  zrn::fuzz::WriteScratchFile("apply/patch", PatchFile(payload));
  const std::string old_path = zrn::fuzz::ScratchPath("apply/old");
  const std::string patch_path = zrn::fuzz::ScratchPath("apply/patch");
  const std::string streamed_path = zrn::fuzz::ScratchPath("apply/streamed");
  const std::string in_memory_path = zrn::fuzz::ScratchPath("apply/in_memory");
  std::remove(streamed_path.c_str());
  std::remove(in_memory_path.c_str());

  int32_t detail = 0;
  const int32_t streamed =
      zrn::ApplyPatchFileWithBuffers(old_path, streamed_path, patch_path, &detail, kWorkBufferSize);
  if (streamed != zrn::kApplyOk && streamed != zrn::kApplyFailed && detail != 0 &&
      streamed != zrn::kApplyPatchUnreadable && streamed != zrn::kApplyNewWriteFailed) {
    zrn::fuzz::Fail("a detail code without a failed run");
  }

  pf::PayloadHeader header;
  const auto status = pf::ReadPayloadHeader(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), &header);
  if (status == pf::HeaderStatus::kOk && header.new_size > kInMemoryLimit) return 0;
  const int32_t in_memory = zrn::ApplyPatchInMemory(old_path, in_memory_path, patch_path);
  if ((streamed == zrn::kApplyOk) != (in_memory == 0)) zrn::fuzz::Fail("the appliers disagree on success");
  if (streamed != zrn::kApplyOk) return 0;
  const std::string result = ReadAll(streamed_path);
  if (result != ReadAll(in_memory_path)) zrn::fuzz::Fail("the appliers produced different files");
  if (static_cast<int64_t>(result.size()) != header.new_size) zrn::fuzz::Fail("the new file is not N bytes");
  return 0;
}
