/*
 * Starts "xdg-open" for each web address in a new session and keeps its pid. Each pid is dropped
 * once a non-blocking wait no longer times out.
 */
#include "ui/link_opener.h"

#include <algorithm>

#include "kit/ui/browser_control.h"
#include "platform/process.h"

namespace zrn::ui {

namespace {

constexpr char kOpener[] = "xdg-open";
constexpr int kLastWaitMs = 200;

}  // namespace

LinkOpener::~LinkOpener() {
  // Each remaining helper gets up to 200 ms to end before the opener goes away.
  for (pid_t pid : helpers_) (void)platform::WaitProcess(pid, kLastWaitMs);
}

bool LinkOpener::Open(const std::string& url) {
  if (!kit::ui::BrowserControl::IsWebAddress(url)) return false;
  // Ended helpers are collected on each open, so the list does not grow.
  Reap();
  platform::SpawnOptions options;
  options.new_session = true;
  pid_t pid = -1;
  if (!platform::SpawnProcess({kOpener, url}, options, &pid)) return false;
  helpers_.push_back(pid);
  return true;
}

void LinkOpener::Reap() {
  // Any wait result other than kTimedOut (ended or error) removes the pid.
  std::erase_if(helpers_, [](pid_t pid) { return platform::WaitProcess(pid, 0) != platform::WaitResult::kTimedOut; });
}

}  // namespace zrn::ui
