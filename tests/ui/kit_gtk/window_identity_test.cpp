// What the desktop reads from the GTK host's windows, read back from the X
// server as a dock or window switcher reads it: the title the window was
// given, WM_CLASS (both parts) from the application id, the window's role,
// and for a hover popup the tooltip type, no input focus and no taskbar or
// pager entry.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "kit/base/thread_manager.h"
#include "kit/ui/glib_message_loop.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/gtk_host.h"
#include "kit/ui/gtk_host_window.h"
#include "kit/ui/window_impl_base.h"
#include "tests/support/temp_folder.h"
#include "tools/xscreen/x_screen.h"

// Last: the X headers define names (None, Status) that clash with the others.
#include <gdk/gdkx.h>

namespace kit::ui {
namespace {

constexpr char kApplicationId[] = "zrn-identity-test";

class KindForm : public WindowImplBase {
 public:
  KindForm(GlobalManager& global, std::string kind, bool popup)
      : WindowImplBase(global), kind_(std::move(kind)), popup_(popup) {}
  std::string className() const override { return kind_; }
  std::string skinFolder() const override { return "page"; }
  std::string skinFile() const override { return "skin.xml"; }
  bool hoverPopup() const override { return popup_; }

 private:
  std::string kind_;
  bool popup_;
};

uint64_t XidOf(Window& window) {
  auto* host = dynamic_cast<GtkHostWindow*>(window.host());
  GdkWindow* native = host != nullptr ? gtk_widget_get_window(host->toplevel()) : nullptr;
  return native != nullptr ? gdk_x11_window_get_xid(native) : 0;
}

TEST(WindowIdentity, TitleClassRoleAndPopupKindReachTheXServer) {
  setenv("NO_AT_BRIDGE", "1", 1);
  std::string why;
  if (!zrn::tools::XScreen::Available(&why)) GTEST_SKIP() << why;
  ASSERT_TRUE(GtkHost::TryInit(kApplicationId));
  GlibMessageLoop loop;
  kit::ThreadManager::RegisterThread(kit::kThreadUi, &loop);
  zrn::test::TempFolder folder;
  folder.WriteFile("resources/themes/default/global.xml", "<Global><Font id=\"f\" name=\"system\" size=\"12\"/></Global>");
  folder.WriteFile("resources/themes/default/page/skin.xml", R"(<Window size="200,100"><VBox bkcolor="#FF0000FF"/></Window>)");
  GtkHost host;
  GlobalManager global(host, folder.path());
  ASSERT_TRUE(global.Startup("resources/", "themes/default", "en"));
  KindForm* main = WindowImplBase::Create(std::make_unique<KindForm>(global, "Launcher", false), nullptr);
  KindForm* popup = WindowImplBase::Create(std::make_unique<KindForm>(global, "PreDlcPopupForm", true), main);
  ASSERT_TRUE(main != nullptr && popup != nullptr);
  main->SetTitle("Лаунчер Zerathyn");
  main->Show(true);
  popup->Show(true);
  main->host()->Flush();

  zrn::tools::XScreen screen;
  std::optional<zrn::tools::XWindowIdentity> shown = screen.Identity(XidOf(*main));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->title, "Лаунчер Zerathyn");
  EXPECT_EQ(shown->instanceName, kApplicationId);
  EXPECT_EQ(shown->className, kApplicationId);
  EXPECT_EQ(shown->role, "Launcher");
  EXPECT_TRUE(shown->takesFocus);
  EXPECT_EQ(shown->states.find("SKIP_TASKBAR"), std::string::npos);

  std::optional<zrn::tools::XWindowIdentity> hover = screen.Identity(XidOf(*popup));
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->role, "PreDlcPopupForm");
  EXPECT_EQ(hover->type, "_NET_WM_WINDOW_TYPE_TOOLTIP");
  EXPECT_FALSE(hover->takesFocus);
  EXPECT_NE(hover->states.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << hover->states;
  EXPECT_NE(hover->states.find("_NET_WM_STATE_SKIP_PAGER"), std::string::npos) << hover->states;

  const std::vector<uint64_t> byRole = screen.FindVisibleByRole("Launcher");
  EXPECT_EQ(byRole, std::vector<uint64_t>{XidOf(*main)});
  popup->Close();
  main->Close();
  kit::ThreadManager::UnregisterThread(kit::kThreadUi);
}

}  // namespace
}  // namespace kit::ui
