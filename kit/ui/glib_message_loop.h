// The UI thread's message loop on GLib's default main context, so GTK events
// and posted tasks share one loop. PostTask may be called from any thread
// (idle and timeout sources attached to the context wake it up).
#pragma once

#include <memory>

#include "kit/base/message_loop.h"

typedef struct _GMainLoop GMainLoop;

namespace kit::ui {

class GlibMessageLoop : public kit::MessageLoop {
 public:
  GlibMessageLoop();
  ~GlibMessageLoop() override;
  void PostTask(kit::Task task, kit::Micros delay = 0) override;
  void Run() override;
  void Quit() override;

  struct Pending;  // shared with the posted sources

 private:
  std::shared_ptr<Pending> pending_;
  GMainLoop* loop_;
};

}  // namespace kit::ui
