// The UI's side of dialog requests: the main window registers one with the
// launcher context, which calls it on the UI thread. Without a presenter a
// request is dropped, as without an owner window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "states/dialog_request.h"

namespace zrn {

class DialogPresenter {
 public:
  virtual ~DialogPresenter() = default;
  // UI thread. The answer goes to request.callback on the UI thread.
  virtual void ShowMessageBox(states::DialogRequest request) = 0;
  // The option box: `options` are text ids, option 0 preselected; the
  // callback gets the chosen index (or -1 when closed).
  virtual void ShowOptionsBox(const std::string& content, const std::string& groupName,
                              const std::vector<std::string>& options, const std::string& okButton,
                              std::function<void(int32_t)> callback) = 0;
};

}  // namespace zrn
