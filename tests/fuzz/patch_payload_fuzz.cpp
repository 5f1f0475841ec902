// The patch payload reader on whole ".patch" files: the R and P size fields
// and the zlib stream behind them, read from a descriptor as the appliers do.
#include <sys/mman.h>
#include <unistd.h>

#include "patch/patch_payload.h"
#include "platform/unique_fd.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

uint32_t Field(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// The reader reserves R and P bytes before it learns that the file holds
// no such stream (see findings/README.md). Sizes far beyond the input are
// left out: under AddressSanitizer each gigabyte reserved and freed costs a
// second of shadow work, which would stall the search for memory faults.
constexpr uint64_t kSizeSlack = uint64_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 8 && (Field(data) > size * uint64_t{1100} + kSizeSlack || Field(data + 4) > size + kSizeSlack)) return 0;
  zrn::platform::UniqueFd fd(::memfd_create("patch", MFD_CLOEXEC));
  if (!fd.valid()) zrn::fuzz::Fail("memfd_create failed");
  if (size > 0 && ::write(fd.get(), data, size) != static_cast<ssize_t>(size)) zrn::fuzz::Fail("memfd write failed");
  if (::lseek(fd.get(), 0, SEEK_SET) != 0) zrn::fuzz::Fail("memfd seek failed");
  zrn::PatchPayload payload;
  if (zrn::ReadPatchPayload(fd.get(), &payload) != zrn::kPayloadOk) return 0;
  // The payload is exactly the declared raw size R, every byte written.
  if (size < 4) zrn::fuzz::Fail("a payload from fewer than 4 bytes");
  if (payload.length != Field(data)) zrn::fuzz::Fail("payload length differs from R");
  volatile uint8_t sum = 0;
  for (size_t i = 0; i < payload.length; ++i) sum = static_cast<uint8_t>(sum + payload.bytes[i]);
  return 0;
}
