// The in-memory applier's core on a decompressed payload and an old file
// held in memory, with a new-file buffer of exactly the declared size so
// that any write past it is caught. The input is a 2-byte little-endian
// old-file length, the old bytes, then the payload.
#include <cstdio>
#include <memory>

#include "patch/apply_patch_in_memory.h"
#include "patch/patch_format.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

namespace pf = zrn::patch_format;

// Larger declared sizes only measure the allocator.
constexpr int64_t kNewSizeLimit = int64_t{1} << 24;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The applier's diagnostics go to standard output.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) zrn::fuzz::Fail("cannot silence stdout");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t old_length = std::min<size_t>(size - 2, data[0] | size_t{data[1]} << 8);
  // Copies, so that the applier sees allocations of exactly these sizes.
  std::unique_ptr<uint8_t[]> old_bytes(new uint8_t[old_length]);
  std::copy(data + 2, data + 2 + old_length, old_bytes.get());
  const size_t payload_length = size - 2 - old_length;
  std::unique_ptr<uint8_t[]> payload(new uint8_t[payload_length]);
  std::copy(data + 2 + old_length, data + size, payload.get());

  // The size the caller expects: the declared one when it decodes, else a
  // small one the applier must refuse.
  int64_t new_size = 0;
  if (payload_length >= pf::kPayloadHeaderSize && !pf::DecodeInteger(payload.get() + 24, &new_size)) new_size = 0;
  if (new_size < 0 || new_size > kNewSizeLimit) return 0;
  std::unique_ptr<uint8_t[]> new_bytes(new uint8_t[static_cast<size_t>(new_size)]);
  (void)zrn::ApplyPayloadInMemory(payload.get(), payload_length, old_bytes.get(),
                                  static_cast<int64_t>(old_length), new_bytes.get(), new_size);
  return 0;
}
