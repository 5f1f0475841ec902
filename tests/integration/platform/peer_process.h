// A zrn-platform-peer process for one test: started in the constructor,
// killed and reaped in the destructor.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"

namespace zrn::test {

class PeerProcess {
 public:
  explicit PeerProcess(std::vector<std::string> args) {
    args.insert(args.begin(), BinDir() + "/zrn-platform-peer");
    std::string error;
    started_ = platform::SpawnProcess(args, {}, &pid_, &error);
    EXPECT_TRUE(started_) << error;
  }
  ~PeerProcess() { Kill(); }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool started() const { return started_; }

  // SIGKILL, then reap; returns how it ended.
  platform::ProcessExit Kill() {
    if (!started_) return exit_;
    kill(pid_, SIGKILL);
    return Wait();
  }
  platform::ProcessExit Wait() {
    if (started_ && platform::WaitProcess(pid_, -1, &exit_) == platform::WaitResult::kExited) started_ = false;
    return exit_;
  }

 private:
  pid_t pid_ = 0;
  bool started_ = false;
  platform::ProcessExit exit_;
};

}  // namespace zrn::test
