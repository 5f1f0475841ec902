// Opens web addresses in the desktop's browser ("xdg-open", no shell) and
// reaps the helper processes on later calls. Only http and https addresses
// are opened. UI thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zrn::ui {

class LinkOpener {
 public:
  ~LinkOpener();
  // False when the address is not http(s) or the helper cannot start.
  bool Open(const std::string& url);
  // Collects helpers that have ended.
  void Reap();

 private:
  std::vector<pid_t> helpers_;
};

}  // namespace zrn::ui
