// The GTK3 host on a real display (the test command runs ui tests under
// Xvfb): the GLib loop, a skin window with a WebKitGTK browser control
// showing a page from a loopback server, and closing the window ending the
// loop.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "kit/base/thread_manager.h"
#include "kit/ui/browser_control.h"
#include "kit/ui/glib_message_loop.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/gtk_host.h"
#include "kit/ui/gtk_host_window.h"
#include "kit/ui/window_impl_base.h"
#include "tests/support/temp_folder.h"

namespace kit::ui {
namespace {

class PageForm : public WindowImplBase {
 public:
  PageForm(GlobalManager& global, kit::MessageLoop& loop) : WindowImplBase(global), loop_(loop) {}
  std::string className() const override { return "PageForm"; }
  std::string skinFolder() const override { return "page"; }
  std::string skinFile() const override { return "skin.xml"; }
  bool closed = false;

 protected:
  std::unique_ptr<Control> CreateControl(const std::string& kind) override {
    return kind == "CefControl" ? std::make_unique<BrowserControl>() : nullptr;
  }
  void OnClose() override {
    closed = true;
    loop_.Quit();
  }

 private:
  kit::MessageLoop& loop_;
};

class GtkHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus under Xvfb
    if (!GtkHost::TryInit()) GTEST_SKIP() << "no display";
    kit::ThreadManager::RegisterThread(kit::kThreadUi, &loop_);
  }
  void TearDown() override { kit::ThreadManager::UnregisterThread(kit::kThreadUi); }

  GlibMessageLoop loop_;
};

TEST_F(GtkHostTest, LoopRunsDelayedTasksInDueOrderAndTakesPostsFromOtherThreads) {
  std::vector<int> order;
  loop_.PostTask([&] { order.push_back(3); }, 30'000);
  loop_.PostTask([&] { order.push_back(1); });
  loop_.PostTask([&] { order.push_back(2); });
  std::thread poster([&] { loop_.PostTask([&] { order.push_back(4); loop_.Quit(); }, 60'000); });
  poster.join();
  loop_.Run();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(GtkHostTest, BrowserControlShowsALoopbackPageAndClosingEndsTheLoop) {
  httplib::Server server;
  server.Get("/page", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(
        "<html><body style='margin:0;background:#00ff00'><script>localStorage.setItem('seen', '1')</script></body></html>",
        "text/html");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });

  zrn::test::TempFolder folder;
  folder.WriteFile("resources/themes/default/global.xml", "<Global><Font id=\"f\" name=\"system\" size=\"12\"/></Global>");
  folder.WriteFile("resources/themes/default/page/skin.xml", R"(<Window size="400,300" caption="0,0,0,30">
      <VBox bkcolor="#FFFF0000"><Control height="100"/><CefControl name="webview"/></VBox></Window>)");
  GtkHost host;
  const std::string browserData = folder.Join("browser_data");
  host.SetBrowserDataFolder(browserData);
  GlobalManager global(host, folder.path());
  ASSERT_TRUE(global.Startup("resources/", "themes/default", "en"));
  PageForm* form = WindowImplBase::Create(std::make_unique<PageForm>(global, loop_), nullptr);
  ASSERT_NE(form, nullptr);
  form->Center();
  form->Show();
  auto* web = form->Find<BrowserControl>("webview");
  ASSERT_NE(web, nullptr);
  bool loaded = false;
  web->AttachLoadEnd([&](const std::string&) { loaded = true; });
  ASSERT_TRUE(web->LoadUrl("http://127.0.0.1:" + std::to_string(port) + "/page"));

  // Poll the screen until the page's green shows under the control; then
  // close the window the way the window manager does.
  auto* gtkWindow = dynamic_cast<GtkHostWindow*>(form->host());
  ASSERT_NE(gtkWindow, nullptr);
  bool green = false;
  bool red = false;
  kit::Micros deadline = kit::NowMicros() + 20'000'000;
  std::function<void()> look;
  look = [&] {
    GdkWindow* window = gtk_widget_get_window(gtkWindow->toplevel());
    if (loaded && window != nullptr) {
      // What the screen shows where the window is.
      gint x = 0, y = 0;
      gdk_window_get_origin(window, &x, &y);
      GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 400, 300);
      if (shot != nullptr) {
        const guchar* pixels = gdk_pixbuf_get_pixels(shot);
        int stride = gdk_pixbuf_get_rowstride(shot);
        int channels = gdk_pixbuf_get_n_channels(shot);
        auto at = [&](int x, int y) { return pixels + y * stride + x * channels; };
        const guchar* page = at(200, 200);
        const guchar* skin = at(200, 50);
        green = page[0] < 40 && page[1] > 215 && page[2] < 40;
        red = skin[0] > 215 && skin[1] < 40 && skin[2] < 40;
        g_object_unref(shot);
      }
    }
    if ((green && red) || kit::NowMicros() > deadline) {
      gtk_window_close(GTK_WINDOW(gtkWindow->toplevel()));
      return;
    }
    loop_.PostTask(look, 50'000);
  };
  loop_.PostTask(look, 50'000);
  loop_.Run();

  server.stop();
  serving.join();
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(green) << "the page did not show over the browser control";
  EXPECT_TRUE(red) << "the skin did not paint around it";
  EXPECT_TRUE(form->closed);
  // The page's storage went to the host's data folder, not the user's own.
  EXPECT_TRUE(std::filesystem::exists(browserData)) << browserData;
}

}  // namespace
}  // namespace kit::ui
