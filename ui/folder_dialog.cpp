/*
 * Asks the host's folder picker to open over the owner window and passes its answer back through a
 * weak liveness token.
 */
#include "ui/folder_dialog.h"

#include <memory>

#include "kit/ui/global_manager.h"
#include "kit/ui/host.h"
#include "kit/ui/window.h"

namespace zrn::ui {

void FolderDialog::Show(Done done) {
  std::weak_ptr<char> alive = owner_.AliveToken();
  owner_.global().host().PickFolder(owner_.host(), title_,
                                    [alive, done = std::move(done)](int result, const std::string& path) {
                                      // The answer is dropped once the owner has closed, and a
                                      // zero result always gives an empty path.
                                      if (!alive.expired() && done) done(result, result != 0 ? path : "");
                                    });
}

}  // namespace zrn::ui
