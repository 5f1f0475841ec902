// The skin's XML: "global.xml" (fonts, colours, classes, default attribute
// lists) and a window layout built into a control tree and laid out, on the
// headless host. The input is global.xml, a NUL byte, then the layout.
#include <memory>
#include <string>

#include "kit/base/plain_message_loop.h"
#include "kit/base/thread_manager.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/headless_host.h"
#include "kit/ui/window_impl_base.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr char kEnglish[] = "STRING_HELLO=Hello\nSTRING_TWO_LINES=first\\nsecond\n";

class FuzzForm : public kit::ui::WindowImplBase {
 public:
  using WindowImplBase::WindowImplBase;
  std::string className() const override { return "FuzzForm"; }
  std::string skinFolder() const override { return "fuzz"; }
  std::string skinFile() const override { return "skin.xml"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [global_xml, layout] = zrn::fuzz::SplitAt(zrn::fuzz::AsText(data, size), std::string_view("\0", 1));
  zrn::fuzz::WriteScratchFile("skin/resources/themes/default/global.xml", global_xml);
  zrn::fuzz::WriteScratchFile("skin/resources/themes/default/fuzz/skin.xml", layout);
  zrn::fuzz::WriteScratchFile("skin/resources/lang/en.ini", kEnglish);

  kit::PlainMessageLoop loop;
  kit::ThreadManager::RegisterThread(kit::kThreadUi, &loop);
  {
    kit::ui::HeadlessHost host;
    kit::ui::GlobalManager global(host, zrn::fuzz::ScratchPath("skin"));
    (void)global.Startup("resources/", "themes/default", "en");
    (void)global.ResolveColor("white");
    if (FuzzForm* form = kit::ui::WindowImplBase::Create(std::make_unique<FuzzForm>(global), nullptr)) {
      form->EnsureLayout();
      form->Resize({640, 480});
      form->EnsureLayout();
      form->Close();
    }
    global.windows().FreeClosed();
  }
  kit::ThreadManager::UnregisterThread(kit::kThreadUi);
  return 0;
}
