// A named thread with its own message loop and hooks that run on it before
// the first task (Init) and after the last one (Cleanup). Start() runs the
// loop on a new thread and returns once it is ready; RunOnCurrentThread()
// runs it on the caller (the UI thread). Stop() quits the loop and joins.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "kit/base/message_loop.h"
#include "kit/base/weak_callback.h"

namespace kit {

class FrameworkThread : public SupportWeakCallback {
 public:
  explicit FrameworkThread(std::string name);
  ~FrameworkThread() override;

  // Starts a new thread running `loop` (default: a plain loop); waits until
  // its Init has run. False when the thread cannot be created.
  bool Start(std::unique_ptr<MessageLoop> loop = nullptr);

  // Runs Init, the loop and Cleanup on the calling thread. `loop` defaults to
  // a plain loop; the UI kit passes its GLib loop.
  void RunOnCurrentThread(std::unique_ptr<MessageLoop> loop = nullptr);

  // Quits the loop; joins the thread when it was started by Start().
  void Stop();

  // Asks the loop to quit without waiting; any thread. False when no loop runs.
  bool QuitLoop();

  const std::string& name() const { return name_; }
  // The running loop, or null before Run and after Cleanup.
  MessageLoop* loop() const { return loop_.get(); }

 protected:
  virtual void Init() {}
  virtual void Cleanup() {}

 private:
  void RunLoop(std::unique_ptr<MessageLoop> loop);

  std::string name_;
  std::mutex loopMutex_;  // guards loop_ against Stop() from another thread
  std::unique_ptr<MessageLoop> loop_;
  std::thread thread_;
};

}  // namespace kit
