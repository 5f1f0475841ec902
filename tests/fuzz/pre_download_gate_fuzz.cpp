// The gate answer as the pre-download and the idle poll read it: the
// download addresses, and the next release's addresses inside "Others".
#include <string>
#include <vector>

#include "states/pre_download_rules.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> download{"stale"}, preDownload{"stale"};
  std::string errors;
  zrn::states::GateDocument answer;
  answer.Read(zrn::fuzz::AsText(data, size));
  const bool parsed = zrn::states::ReadPreDownloadGateAnswer(answer, &download, &preDownload, &errors);
  if (parsed && (download.empty() || !errors.empty())) zrn::fuzz::Fail("an answer without addresses was accepted");
  if (!parsed && (errors.empty() || !download.empty() || !preDownload.empty())) {
    zrn::fuzz::Fail("a refused answer left addresses or no reason");
  }
  return 0;
}
