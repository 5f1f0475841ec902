/*
 * Posts tasks to GLib's default main context, one idle or timeout source per task. Each source's
 * payload shares the Pending block, whose set lists the sources attached but not yet run. A
 * source's callback removes itself from that set before running its task, so a source that Quit
 * has already claimed never runs. Quit marks the block, destroys every listed source and stops the
 * loop. After that, new posts are not attached and Run returns at once.
 */
#include "kit/ui/glib_message_loop.h"

#include <glib.h>

#include <mutex>
#include <set>

namespace kit::ui {

// Sources not yet run, so Quit can drop them; shared with every source.
struct GlibMessageLoop::Pending {
  std::mutex mutex;
  std::set<GSource*> sources;
  bool quit = false;
};

namespace {

struct Payload {
  std::shared_ptr<GlibMessageLoop::Pending> pending;
  kit::Task task;
  GSource* source = nullptr;
};

}  // namespace

GlibMessageLoop::GlibMessageLoop()
    : pending_(std::make_shared<Pending>()), loop_(g_main_loop_new(g_main_context_default(), FALSE)) {}

GlibMessageLoop::~GlibMessageLoop() {
  Quit();
  g_main_loop_unref(loop_);
}

void GlibMessageLoop::PostTask(kit::Task task, kit::Micros delay) {
  auto* payload = new Payload{pending_, std::move(task)};
  // The delay is in microseconds, rounded up to whole milliseconds: 1500 becomes 2 ms.
  GSource* source = delay > 0 ? g_timeout_source_new(static_cast<guint>((delay + 999) / 1000)) : g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);  // one priority keeps posting order
  payload->source = source;
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Payload*>(data);
        bool run = false;
        {
          std::lock_guard<std::mutex> lock(p->pending->mutex);
          // Erasing under the lock makes each task run at most once, and never after Quit has
          // claimed its source.
          run = !p->pending->quit && p->pending->sources.erase(p->source) != 0;
        }
        if (run) p->task();
        return G_SOURCE_REMOVE;
      },
      payload,
      [](gpointer data) {
        // The destroy notify runs when the source is finalized, whether or not it ran, so the set
        // never keeps a freed source.
        auto* p = static_cast<Payload*>(data);
        {
          std::lock_guard<std::mutex> lock(p->pending->mutex);
          p->pending->sources.erase(p->source);
        }
        delete p;
      });
  {
    std::lock_guard<std::mutex> lock(pending_->mutex);
    if (!pending_->quit) {
      pending_->sources.insert(source);
      // Attached under the lock so Quit never sees a source without a context.
      g_source_attach(source, g_main_context_default());
    }
  }
  g_source_unref(source);  // after a Quit this frees the payload: outside the lock
}

void GlibMessageLoop::Run() {
  {
    std::lock_guard<std::mutex> lock(pending_->mutex);
    if (pending_->quit) return;
  }
  g_main_loop_run(loop_);
}

void GlibMessageLoop::Quit() {
  std::set<GSource*> dropped;
  {
    std::lock_guard<std::mutex> lock(pending_->mutex);
    pending_->quit = true;
    dropped = pending_->sources;
    // Each source is referenced before the lock is dropped. Destroying it outside the lock, where
    // the destroy notify takes that same lock, then still works on a live pointer.
    for (GSource* source : dropped) g_source_ref(source);
  }
  for (GSource* source : dropped) {
    g_source_destroy(source);
    g_source_unref(source);
  }
  g_main_loop_quit(loop_);
}

}  // namespace kit::ui
