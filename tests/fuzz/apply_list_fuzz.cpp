// The apply list "apply_list.txt" of the update folder, as an interrupted
// apply left it (or a crash tore it): read, then written and read again.
// The round trip is checked for UTF-8 texts only: the JSON writer does not
// keep other bytes (reported; see findings/README.md).
#include <algorithm>
#include <string>

#include "states/apply_list.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zrn::fuzz::WriteScratchFile("update/apply_list.txt", zrn::fuzz::AsText(data, size));
  zrn::states::ApplyList list;
  if (!list.Read(zrn::fuzz::ScratchPath("update/apply_list.txt"))) {
    if (!list.version.empty() || !list.gameFolder.empty() || !list.fileList.empty()) {
      zrn::fuzz::Fail("a refused list kept entries");
    }
    return 0;
  }
  const auto utf8 = [](const std::string& text) { return zrn::fuzz::IsValidUtf8(text); };
  if (!utf8(list.version) || !utf8(list.gameFolder) || !std::all_of(list.fileList.begin(), list.fileList.end(), utf8)) return 0;
  const std::string copy = zrn::fuzz::ScratchPath("update/apply_list_copy.txt");
  if (!list.Write(copy)) return 0;
  zrn::states::ApplyList again;
  if (!again.Read(copy) || again.version != list.version || again.gameFolder != list.gameFolder ||
      again.fileList != list.fileList) {
    zrn::fuzz::Fail("a written apply list reads differently");
  }
  return 0;
}
