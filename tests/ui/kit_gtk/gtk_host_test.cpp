// The GTK3 host on a real display (the test command runs ui tests under
// Xvfb): the GLib loop, a skin window with a WebKitGTK browser control
// showing a page from a loopback server (over HTTPS from an operator's own
// authority only with its CA file), and closing the window ending the loop.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "kit/base/thread_manager.h"
#include "kit/ui/browser_control.h"
#include "kit/ui/glib_message_loop.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/gtk_host.h"
#include "kit/ui/gtk_host_window.h"
#include "kit/ui/rich_edit.h"
#include "kit/ui/window_impl_base.h"
#include "tests/support/nginx_server.h"
#include "tests/support/loopback_port.h"
#include "tests/support/temp_folder.h"

// Last: the X headers define names (None, Status) that clash with the others.
#include <gdk/gdkx.h>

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

// Work put off until a window's first frame runs once that frame is on the
// screen, at once for a window hidden before it, and never for one closed.
TEST_F(GtkHostTest, WorkAfterTheFirstFrameRunsAfterItOrOnHideButNotAfterClose) {
  zrn::test::TempFolder folder;
  folder.WriteFile("resources/themes/default/global.xml", "<Global><Font id=\"f\" name=\"system\" size=\"12\"/></Global>");
  folder.WriteFile("resources/themes/default/page/skin.xml", R"(<Window size="200,100"><VBox bkcolor="#FF0000FF"/></Window>)");
  GtkHost host;
  GlobalManager global(host, folder.path());
  ASSERT_TRUE(global.Startup("resources/", "themes/default", "en"));
  PageForm* shown = WindowImplBase::Create(std::make_unique<PageForm>(global, loop_), nullptr);
  PageForm* hidden = WindowImplBase::Create(std::make_unique<PageForm>(global, loop_), nullptr);
  PageForm* closed = WindowImplBase::Create(std::make_unique<PageForm>(global, loop_), nullptr);
  ASSERT_TRUE(shown != nullptr && hidden != nullptr && closed != nullptr);
  int shownRuns = 0, hiddenRuns = 0, closedRuns = 0;
  bool paintedWhenRun = false;
  shown->AfterFirstFrame([&] {
    ++shownRuns;
    paintedWhenRun = shown->firstFramePainted();
  });
  hidden->AfterFirstFrame([&] { ++hiddenRuns; });
  closed->AfterFirstFrame([&] { ++closedRuns; });

  hidden->Hide();
  EXPECT_EQ(hiddenRuns, 1);
  shown->Show();
  EXPECT_EQ(shownRuns, 0) << "ran before the window was painted";
  const kit::Micros deadline = kit::NowMicros() + 10'000'000;
  std::function<void()> wait = [&] {
    if (shownRuns > 0 || kit::NowMicros() > deadline) loop_.Quit();
    else loop_.PostTask(wait, 20'000);
  };
  loop_.PostTask(wait, 20'000);
  loop_.Run();
  EXPECT_EQ(shownRuns, 1);
  EXPECT_TRUE(paintedWhenRun);

  closed->Close();
  EXPECT_EQ(closedRuns, 0);
  bool late = false;
  shown->AfterFirstFrame([&] { late = true; });
  EXPECT_TRUE(late) << "a window already painted runs new work at once";
  shown->Close();
  hidden->Close();
  EXPECT_EQ(hiddenRuns, 1);
}

// Keys typed with xdotool into a skin window on the display.
class GtkTypingTest : public GtkHostTest {
 protected:
  void SetUp() override {
    GtkHostTest::SetUp();
    if (IsSkipped()) return;
    gchar* xdotool = g_find_program_in_path("xdotool");
    const bool canType = xdotool != nullptr;
    g_free(xdotool);
    if (!canType) GTEST_SKIP() << "no xdotool";
  }
  void TearDown() override {
    global_.reset();
    host_.reset();
    GtkHostTest::TearDown();
  }

  // Opens the window of `skin` (a whole layout file), centred and shown.
  PageForm* Open(const std::string& skin) {
    folder_.WriteFile("resources/themes/default/global.xml",
                      "<Global><Font id=\"f\" name=\"system\" size=\"12\"/></Global>");
    folder_.WriteFile("resources/themes/default/page/skin.xml", skin);
    host_ = std::make_unique<GtkHost>();
    global_ = std::make_unique<GlobalManager>(*host_, folder_.path());
    if (!global_->Startup("resources/", "themes/default", "en")) return nullptr;
    PageForm* form = WindowImplBase::Create(std::make_unique<PageForm>(*global_, loop_), nullptr);
    if (form != nullptr) {
      form->Center();
      form->Show();
    }
    return form;
  }

  // Once `form`'s window shows, xdotool types `keys` into it; the loop runs
  // until `done` holds or 10 s have passed.
  void TypeInto(PageForm* form, const std::string& keys, const std::function<bool()>& done) {
    auto* gtkWindow = dynamic_cast<GtkHostWindow*>(form->host());
    ASSERT_NE(gtkWindow, nullptr);
    bool typed = false;
    const kit::Micros deadline = kit::NowMicros() + 10'000'000;
    std::function<void()> step = [&] {
      GdkWindow* window = gtk_widget_get_window(gtkWindow->toplevel());
      if (!typed && window != nullptr && gdk_window_is_viewable(window)) {
        typed = true;
        const std::string command = "xdotool windowfocus --sync " +
                                    std::to_string(gdk_x11_window_get_xid(window)) + " key --delay 20 " + keys;
        EXPECT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, nullptr, nullptr));
      }
      if (done() || kit::NowMicros() > deadline) loop_.Quit();
      else loop_.PostTask(step, 20'000);
    };
    loop_.PostTask(step, 20'000);
    loop_.Run();
  }

  zrn::test::TempFolder folder_;
  std::unique_ptr<GtkHost> host_;
  std::unique_ptr<GlobalManager> global_;
};

// Keys typed into a focused edit field go through the input method: GTK's
// own composes a character from Ctrl+Shift+U and its code (what an IME
// commits arrives the same way), plain keys still type, Enter still reaches
// the field as a key.
TEST_F(GtkTypingTest, EditFieldTakesTextComposedByTheInputMethod) {
  PageForm* form =
      Open(R"(<Window size="300,80"><VBox bkcolor="#FFFFFFFF"><RichEdit name="edit" height="30"/></VBox></Window>)");
  ASSERT_NE(form, nullptr);
  auto* edit = form->Find<RichEdit>("edit");
  ASSERT_NE(edit, nullptr);
  int returns = 0;
  edit->AttachEvent(EventType::kReturn, [&](const EventArgs&) {
    ++returns;
    return true;
  });
  form->SetFocus(edit);
  TypeInto(form, "ctrl+shift+u e 9 space a Return", [&] { return returns > 0; });
  EXPECT_EQ(edit->text(), "\xC3\xA9" "a");  // "é" then "a"
  EXPECT_EQ(returns, 1);
  form->Close();
}

// Shift+Tab as the X server delivers it (ISO_Left_Tab) moves the kit's focus
// backwards, from the last control on; the toolkit's own focus chain, which
// knows nothing of the kit's controls, never gets it.
TEST_F(GtkTypingTest, ShiftTabFromTheKeyboardMovesTheFocusBackwards) {
  PageForm* form = Open(R"(<Window size="300,120"><VBox bkcolor="#FFFFFFFF">
      <Button name="first" height="30"/><Button name="second" height="30"/><Button name="last" height="30"/>
    </VBox></Window>)");
  ASSERT_NE(form, nullptr);
  auto focusName = [form] { return form->focus() != nullptr ? form->focus()->name() : std::string(); };
  TypeInto(form, "shift+Tab shift+Tab", [&] { return focusName() == "second"; });
  EXPECT_EQ(focusName(), "second");
  form->Close();
}

// What a page window showed: its load ended, the page's green showed over
// the browser control, the skin's red around it, and the close ended the loop.
struct PageOutcome {
  bool loaded = false;
  bool green = false;
  bool red = false;
  std::string lastLoaded;  // the address of the last load that ended
  bool closed = false;
  int width = 0;  // the window's size on the screen once the page showed
  int height = 0;
};

// Wider and taller than its control: the view must not grow the window.
constexpr char kGreenPage[] =
    "<html><body style='margin:0;background:#00ff00'><div style='width:2000px;height:1500px'></div>"
    "<script>localStorage.setItem('seen', '1')</script></body></html>";

// The green page over plain HTTP on a loopback port, for the test's life.
struct GreenPageServer {
  httplib::Server http;
  int port = 0;
  std::atomic<int> pageRequests{0};
  std::thread serving;
  GreenPageServer() {
    http.Get("/page", [this](const httplib::Request&, httplib::Response& response) {
      ++pageRequests;
      response.set_content(kGreenPage, "text/html");
    });
    // What a hostile page server might answer instead of a page.
    http.Get("/payload.bin", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Content-Disposition", "attachment; filename=\"payload.bin\"");
      response.set_content(std::string(4096, 'P'), "application/octet-stream");
    });
    http.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("<html><body style='background:#0000ff'>not found</body></html>", "text/html");
    });
    port = http.bind_to_any_port("127.0.0.1");
    serving = std::thread([this] { http.listen_after_bind(); });
  }
  ~GreenPageServer() {
    http.stop();
    serving.join();
  }
  [[nodiscard]] std::string url(const std::string& path = "/page") const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
};

// Opens a 400 x 300 skin window whose browser control loads `url`, polls the
// screen until the page's green shows under the control (or `settle` after
// the load ended without it), then closes the window the way the window
// manager does. The control shows plain http pages unless told otherwise.
PageOutcome ShowPage(GtkHost& host, GlibMessageLoop& loop, const std::string& url, kit::Micros settle,
                     bool controlVisible = true, const std::string& fallbackPage = "",
                     bool plainHttpAllowed = true) {
  zrn::test::TempFolder folder;
  folder.WriteFile("resources/themes/default/global.xml", "<Global><Font id=\"f\" name=\"system\" size=\"12\"/></Global>");
  folder.WriteFile("resources/themes/default/page/skin.xml",
                   std::string(R"(<Window size="400,300" caption="0,0,0,30"><VBox bkcolor="#FFFF0000">)") +
                       R"(<Control height="100"/><CefControl name="webview" visible=")" +
                       (controlVisible ? "true" : "false") + R"("/></VBox></Window>)");
  GlobalManager global(host, folder.path());
  PageOutcome outcome;
  if (!global.Startup("resources/", "themes/default", "en")) return outcome;
  PageForm* form = WindowImplBase::Create(std::make_unique<PageForm>(global, loop), nullptr);
  if (form == nullptr) return outcome;
  form->Center();
  form->Show();
  auto* web = form->Find<BrowserControl>("webview");
  auto* gtkWindow = dynamic_cast<GtkHostWindow*>(form->host());
  if (web == nullptr || gtkWindow == nullptr) return outcome;
  kit::Micros loadedAt = 0;
  web->AttachLoadEnd([&](const std::string& loaded) {
    outcome.loaded = true;
    outcome.lastLoaded = loaded;
    if (loadedAt == 0) loadedAt = kit::NowMicros();
    // A hidden control shows once its page has loaded, as the launcher's news page does.
    if (!controlVisible) web->SetVisible(true);
  });
  web->SetFallbackPage(fallbackPage);
  web->SetPlainHttpAllowed(plainHttpAllowed);
  if (!web->LoadUrl(url)) return outcome;

  const kit::Micros deadline = kit::NowMicros() + 20'000'000;
  std::function<void()> look = [&] {
    GdkWindow* window = gtk_widget_get_window(gtkWindow->toplevel());
    if (outcome.loaded && window != nullptr) {
      // What the screen shows where the window is.
      gint x = 0, y = 0;
      gdk_window_get_origin(window, &x, &y);
      if (GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 400, 300)) {
        const guchar* pixels = gdk_pixbuf_get_pixels(shot);
        const int stride = gdk_pixbuf_get_rowstride(shot);
        const int channels = gdk_pixbuf_get_n_channels(shot);
        auto at = [&](int px, int py) { return pixels + py * stride + px * channels; };
        const guchar* page = at(200, 200);
        const guchar* skin = at(200, 50);
        outcome.green = page[0] < 40 && page[1] > 215 && page[2] < 40;
        outcome.red = skin[0] > 215 && skin[1] < 40 && skin[2] < 40;
        g_object_unref(shot);
      }
    }
    const kit::Micros now = kit::NowMicros();
    if ((outcome.green && outcome.red) || now > deadline || (loadedAt != 0 && now - loadedAt > settle)) {
      if (window != nullptr) {
        outcome.width = gdk_window_get_width(window);
        outcome.height = gdk_window_get_height(window);
      }
      gtk_window_close(GTK_WINDOW(gtkWindow->toplevel()));
      return;
    }
    loop.PostTask(look, 50'000);
  };
  loop.PostTask(look, 50'000);
  loop.Run();
  outcome.closed = form->closed;
  return outcome;
}

TEST_F(GtkHostTest, BrowserControlShowsALoopbackPageAndClosingEndsTheLoop) {
  GreenPageServer server;

  zrn::test::TempFolder data;
  GtkHost host;
  const std::string browserData = data.Join("browser_data");
  host.SetBrowserDataFolder(browserData);
  const PageOutcome outcome = ShowPage(host, loop_, server.url(), 20'000'000);
  EXPECT_TRUE(outcome.loaded);
  EXPECT_TRUE(outcome.green) << "the page did not show over the browser control";
  EXPECT_TRUE(outcome.red) << "the skin did not paint around it";
  EXPECT_TRUE(outcome.closed);
  EXPECT_EQ(outcome.width, 400) << "the page's view grew the window";
  EXPECT_EQ(outcome.height, 300);
  // The page's storage went to the host's data folder, not the user's own.
  EXPECT_TRUE(std::filesystem::exists(browserData)) << browserData;
}

// Whatever the page server answers, the view shows a page or the fallback:
// it never downloads and never shows the engine's or the server's error page.
struct FallbackCase {
  const char* name;
  const char* path;  // on the page server; empty: an address nobody listens on
};

class BrowserFallbackTest : public GtkHostTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(BrowserFallbackTest, ShowsTheFallbackInsteadOfDownloadsAndErrors) {
  GreenPageServer server;
  zrn::test::TempHome home;  // downloads would land below it
  GtkHost host;
  // A free port (not one the engine keeps off limits, such as 9).
  const std::string url = *GetParam().path != '\0' ? server.url(GetParam().path)
                                                    : "http://127.0.0.1:" + std::to_string(zrn::test::FreeLoopbackPort());
  const std::string fallback = "<html><body style='margin:0;height:100vh;background:#00ff00'></body></html>";
  const PageOutcome outcome = ShowPage(host, loop_, url, 20'000'000, true, fallback);
  EXPECT_TRUE(outcome.green) << "the fallback did not show";
  EXPECT_TRUE(outcome.closed);
  // GLib may have read the download folder before the test home was set: look there too.
  std::vector<std::string> folders = {home.path(), std::string(g_get_home_dir()) + "/Downloads"};
  if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) folders.push_back(downloads);
  for (const std::string& folder : folders) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
      EXPECT_EQ(entry.path().filename().string().find("payload"), std::string::npos) << entry.path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, BrowserFallbackTest,
                         ::testing::Values(FallbackCase{"Download", "/payload.bin"},
                                           FallbackCase{"HttpError", "/missing"},
                                           FallbackCase{"NobodyListening", ""}),
                         [](const ::testing::TestParamInfo<FallbackCase>& info) { return info.param.name; });

// A page shown only once it has loaded (the launcher's news page) still loads,
// shows, and leaves the window its size: the view starts after the window's
// first frame, not after its control's.
TEST_F(GtkHostTest, BrowserControlHiddenUntilItsPageLoadsShowsIt) {
  GreenPageServer server;
  GtkHost host;
  const PageOutcome outcome = ShowPage(host, loop_, server.url(), 20'000'000, false);
  EXPECT_TRUE(outcome.loaded);
  EXPECT_TRUE(outcome.green);
  EXPECT_EQ(outcome.width, 400) << "the page's view grew the window";
  EXPECT_EQ(outcome.height, 300);
}

// An HTTPS page whose certificate comes from the operator's own authority
// shows only when that authority's file is given, as for the downloads.
class GtkHostTlsTest : public GtkHostTest {
 protected:
  zrn::test::TempFolder site_;
  std::unique_ptr<zrn::test::NginxServer> nginx_;
  void SetUp() override {
    GtkHostTest::SetUp();
    if (IsSkipped()) return;
    site_.WriteFile("page.html", kGreenPage);
    // The test server knows no MIME types: the page must not arrive as a download.
    nginx_ = std::make_unique<zrn::test::NginxServer>(zrn::test::NginxOptions{
        .documentRoot = site_.path(), .extraLocations = "location = /page.html { default_type text/html; }"});
  }
};

TEST_F(GtkHostTlsTest, PageOfAnUnknownAuthorityIsNotShown) {
  GtkHost host;
  EXPECT_FALSE(ShowPage(host, loop_, nginx_->BaseUrl() + "page.html", 2'000'000).green);
}

TEST_F(GtkHostTlsTest, PageOfTheCaFilesAuthorityIsShown) {
  GtkHost host;
  host.SetBrowserCaFile(nginx_->caFile());
  EXPECT_TRUE(ShowPage(host, loop_, nginx_->BaseUrl() + "page.html", 20'000'000).green);
}

// The page's own navigations keep to https: a redirect, a link or a script
// that leads to a plain http address leaves the view on https (the page
// itself, or the fallback when its load was cut), and that address is never
// asked for, unless plain http is allowed. Judged by what the view loaded
// and the plain server was asked, not by the screen another test's window
// may cover.
struct NavigationCase {
  const char* name;
  const char* path;  // on the https server
  bool plainHttpAllowed;
  bool reachesPlainHttp;
};

class GtkNavigationTest : public GtkHostTest, public ::testing::WithParamInterface<NavigationCase> {
 protected:
  void SetUp() override {
    GtkHostTest::SetUp();
    if (IsSkipped()) return;
    const std::string target = plain_.url();
    site_.WriteFile("link.html", "<html><body><a id='go' href='" + target + "'>news</a>" +
                                     "<script>window.onload = () => document.getElementById('go').click()</script>"
                                     "</body></html>");
    site_.WriteFile("script.html", "<html><body><script>window.onload = () => { location.href = '" + target +
                                       "' }</script></body></html>");
    nginx_ = std::make_unique<zrn::test::NginxServer>(zrn::test::NginxOptions{
        .documentRoot = site_.path(),
        .extraLocations = "location = /redirect { return 302 " + target + "; }\n"
                          "location ~ \\.html$ { default_type text/html; }"});
  }

  GreenPageServer plain_;
  zrn::test::TempFolder site_;
  std::unique_ptr<zrn::test::NginxServer> nginx_;
};

TEST_P(GtkNavigationTest, ViewStaysOnHttpsUnlessPlainHttpIsAllowed) {
  const NavigationCase& c = GetParam();
  GtkHost host;
  host.SetBrowserCaFile(nginx_->caFile());
  const std::string fallback = "<html><body>offline</body></html>";
  // Where the plain page may show, up to 20 s for it; where it may not, 3 s after the first load.
  const PageOutcome outcome = ShowPage(host, loop_, nginx_->BaseUrl() + (c.path + 1),
                                       c.reachesPlainHttp ? 20'000'000 : 3'000'000, true, fallback, c.plainHttpAllowed);
  ASSERT_TRUE(outcome.loaded);
  EXPECT_EQ(plain_.pageRequests > 0, c.reachesPlainHttp);
  if (c.reachesPlainHttp) {
    EXPECT_EQ(outcome.lastLoaded, plain_.url());
  } else {
    // The https page itself, or the fallback when the redirect was refused.
    EXPECT_TRUE(outcome.lastLoaded.rfind(nginx_->BaseUrl(), 0) == 0 || outcome.lastLoaded == "about:blank")
        << outcome.lastLoaded;
  }
}

INSTANTIATE_TEST_SUITE_P(Navigations, GtkNavigationTest,
                         ::testing::Values(NavigationCase{"Redirect", "/redirect", false, false},
                                           NavigationCase{"Link", "/link.html", false, false},
                                           NavigationCase{"Script", "/script.html", false, false},
                                           NavigationCase{"RedirectAllowed", "/redirect", true, true},
                                           NavigationCase{"LinkAllowed", "/link.html", true, true}),
                         [](const ::testing::TestParamInfo<NavigationCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kit::ui
