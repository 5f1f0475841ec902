#include "kit/ui/host.h"

#include "kit/ui/gtk_host.h"
#include "kit/ui/headless_host.h"

namespace kit::ui {

// GTK is tried only when headless is not forced. If TryInit fails, the headless host is returned
// instead, so the result is never null.
std::unique_ptr<Host> CreateHost(bool forceHeadless, const std::string& applicationId) {
  if (!forceHeadless && GtkHost::TryInit(applicationId)) return std::make_unique<GtkHost>();
  return std::make_unique<HeadlessHost>();
}

}  // namespace kit::ui
