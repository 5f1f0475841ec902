// The ".cfg" resume file loader: the bytes of a resume file left beside a
// partial download (written by an older run, torn by a crash, or edited).
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "transfer/resume_file.h"

namespace {

constexpr char kMd5[] = "0123456789abcdef0123456789abcdef";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const zrn::DownloadTarget file{zrn::fuzz::ScratchPath("download"), "file.bin"};
  zrn::fuzz::WriteScratchFile("download/file.bin", "partial");
  zrn::fuzz::WriteScratchFile("download/file.bin.cfg", zrn::fuzz::AsText(data, size));
  (void)zrn::ResumeFile::Matches(file, kMd5);
  const auto pending = zrn::ResumeFile::Load(file, kMd5);
  if (!pending) return 0;
  for (const zrn::Segment& segment : *pending) {
    if (segment.begin < 0 || segment.begin > segment.end) zrn::fuzz::Fail("a pending range is empty or negative");
  }
  // What is loaded survives a save and a second load unchanged.
  zrn::ResumeFile::Save(file, kMd5, *pending);
  const auto again = zrn::ResumeFile::Load(file, kMd5);
  if (!again || *again != *pending) zrn::fuzz::Fail("the saved resume file loads differently");
  return 0;
}
