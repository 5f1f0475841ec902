// The gate answer as PrepareState reads it: in game mode the address lists
// and the embedded remote map ("cdn"), in launcher mode the "Others"
// document and its switches. The first byte picks the mode; the rest is the
// answer's body, read by the state's document as the port hands it over. The
// state runs against the recording host of the state tests, in a scratch
// folder.
#include <string>

#include "states/prepare_state.h"
#include "states/state_names.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/unit/states/fake_host.h"

using namespace zrn::states;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t mode = (data[0] & 1) != 0 ? kGameMode : kLauncherMode;
  const std::string body(zrn::fuzz::AsText(data + 1, size - 1));
  zrn::fuzz::ResetScratchFolder("gate");
  test::FakeHost host(zrn::fuzz::ScratchPath("gate"));
  host.fake().answers["get/urls"] = {0, body, ""};
  host.machine.SetState(std::make_unique<PrepareState>(host, mode));
  return 0;
}
