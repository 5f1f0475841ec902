/*
 * Tests for the kit's window layer, run against the headless host that KitTest provides. Each test
 * opens TestForm windows from one shared skin through WindowImplBase::Create and drives them with
 * Show, ShowModal, Close, dispatched host events and simulated clicks. It then reads back the
 * global window list, the messages each form recorded, and what the headless browser view, folder
 * picker and tray icon report. Work that is posted or animated is awaited with RunUntil on the UI
 * loop. The topics are top-window handoff, modal owners, deferred callbacks, the caption band,
 * browser address rules, dev tools, fades and tray commands.
 */
#include "kit/base/thread_manager.h"
#include "kit/ui/browser_control.h"
#include "kit/ui/headless_browser_view.h"
#include "kit/ui/headless_tray_icon.h"
#include "kit/ui/input_simulator.h"
#include "kit/ui/ui_constants.h"
#include "tests/ui/kit/kit_fixture.h"

namespace kit::ui::test {
namespace {

class WindowTest : public KitTest {
 protected:
  // The skin is written under folder "w", which Open loads. The window is 300 x 200, and its
  // caption "0,0,0,30" gives a 30-pixel top band in which the title label drags and the two
  // 30-pixel buttons do not.
  WindowTest() {
    WriteTheme("w/skin.xml", R"(<Window size="300,200" caption="0,0,0,30"><VBox>
        <HBox height="30"><Label name="title" text="Title"/><Button name="minbtn" width="30"/>
          <Button name="closebtn" width="30"/></HBox>
        <Control name="body"/>
      </VBox></Window>)");
  }
  // Create takes ownership of the form and hands back a raw pointer that the window list keeps
  // alive. EXPECT is used rather than ASSERT because gtest's ASSERT macros cannot be used in a
  // function that returns a value. The class name is what FindByClassName matches.
  TestForm* Open(const std::string& className, Window* owner) {
    TestForm* form =
        WindowImplBase::Create(std::make_unique<TestForm>(*global_, "w", "skin.xml", className), owner);
    EXPECT_NE(form, nullptr);
    return form;
  }
  // Counts the recorded messages with this id, so a test can tell how many times, for example,
  // kMsgBecameTopWindow reached a form.
  static int Count(const TestForm& form, uint32_t id) {
    return static_cast<int>(std::count_if(form.messages.begin(), form.messages.end(),
                                          [id](const auto& m) { return m.id == id; }));
  }
};

TEST_F(WindowTest, ClosingTheTopWindowSends3025ToTheWindowThatBecomesTop) {
  TestForm* main = Open("Launcher", nullptr);
  TestForm* other = Open("Other", nullptr);
  other->Show();
  main->Show();
  TestForm* settings = Open("SettingForm", main);
  settings->ShowModal();
  ASSERT_EQ(global_->windows().top(), settings);
  EXPECT_EQ(global_->windows().FindByClassName("SettingForm"), settings);

  other->Close();  // below the top: the top stays
  EXPECT_EQ(Count(*main, zrn::kMsgBecameTopWindow), 0);
  EXPECT_EQ(Count(*settings, zrn::kMsgBecameTopWindow), 0);

  // Closing the top modal window makes its owner top, and the owner gets exactly one
  // kMsgBecameTopWindow.
  settings->Close();
  EXPECT_EQ(Count(*main, zrn::kMsgBecameTopWindow), 1);
  EXPECT_EQ(global_->windows().top(), main);
  EXPECT_EQ(global_->windows().FindByClassName("SettingForm"), nullptr);

  // A modal dialog whose owner is hidden (in the tray) still hands the top back.
  TestForm* box = Open("MsgBox", main);
  box->ShowModal();
  main->Hide();
  box->Close();
  // The count adds up across the test: one from closing settings, one from closing box while main
  // is hidden.
  EXPECT_EQ(Count(*main, zrn::kMsgBecameTopWindow), 2);
}

TEST_F(WindowTest, ModalWindowDisablesItsOwnerUntilItCloses) {
  TestForm* main = Open("Launcher", nullptr);
  main->Show();
  int clicks = 0;
  // The comma operator counts the click and then returns true from the handler.
  main->FindControl("body")->AttachClick([&](const EventArgs&) { return ++clicks, true; });
  TestForm* dialog = Open("MsgBox", main);
  dialog->ShowModal();
  EXPECT_FALSE(main->IsEnabled());
  EXPECT_FALSE(main->host()->IsEnabled());
  // The owner is disabled, so the simulated click must not reach its body.
  InputSimulator(*main).Click("body");
  EXPECT_EQ(clicks, 0);

  // The close result given here is what closeResult reports, and the close handler runs exactly
  // once.
  dialog->Close(1);
  EXPECT_EQ(dialog->closeHandlerRuns, 1);
  EXPECT_EQ(dialog->closeResult(), 1);
  EXPECT_TRUE(main->IsEnabled());
  EXPECT_FALSE(dialog->IsVisible());
  InputSimulator(*main).Click("body");
  EXPECT_EQ(clicks, 1);
}

// The host reports the disabled owner active (a click on it, the window
// manager's focus): the modal child is raised and stays on top, and closing
// it hands the top back to the owner with 3025.
TEST_F(WindowTest, FocusOnADisabledOwnerKeepsTheModalChildOnTopAndItsCloseSends3025) {
  TestForm* main = Open("Launcher", nullptr);
  main->Show();
  TestForm* settings = Open("SettingForm", main);
  settings->ShowModal();
  // This stands in for the host activating the disabled owner. The modal child must remain the top
  // window.
  main->DispatchActivated();
  EXPECT_EQ(global_->windows().top(), settings);
  settings->Close();
  EXPECT_EQ(Count(*main, zrn::kMsgBecameTopWindow), 1);
  EXPECT_TRUE(main->IsEnabled());
}

// The window manager's close on a window a modal child holds reaches the
// child's owner not at all (no second question, no exit under the dialog).
TEST_F(WindowTest, CloseRequestOnADisabledOwnerRaisesTheModalChildInstead) {
  TestForm* main = Open("Launcher", nullptr);
  main->Show();
  TestForm* box = Open("MsgBox", main);
  box->ShowModal();
  // A host close request on the disabled owner records no system command and starts no close on
  // it. It only raises the modal box.
  main->DispatchCloseRequest();
  EXPECT_FALSE(main->closing());
  EXPECT_EQ(main->sysCommands, std::vector<int>{});
  EXPECT_EQ(global_->windows().top(), box);
  box->Close();
  // With no modal child left, the same request records kSysCommandClose.
  main->DispatchCloseRequest();
  EXPECT_EQ(main->sysCommands, std::vector<int>{kSysCommandClose});
}

// Two boxes over one owner: the owner stays disabled until the last closes,
// whichever closes first.
TEST_F(WindowTest, OwnerStaysDisabledUntilItsLastModalChildCloses) {
  // The same scenario runs twice, so both close orders are checked. Closing main at the end of
  // each round keeps the first round's windows out of the second.
  for (bool firstClosesFirst : {true, false}) {
    TestForm* main = Open("Launcher", nullptr);
    main->Show();
    TestForm* first = Open("MsgBox", main);
    first->ShowModal();
    TestForm* second = Open("MsgBox", main);
    second->ShowModal();
    (firstClosesFirst ? first : second)->Close();
    EXPECT_FALSE(main->IsEnabled()) << firstClosesFirst;
    (firstClosesFirst ? second : first)->Close();
    EXPECT_TRUE(main->IsEnabled()) << firstClosesFirst;
    main->Close();
  }
}

// The weak callback and the message posted to the dialog must be dropped once the dialog is
// closed. Main's message 4001, posted last, is what the test waits for.
TEST_F(WindowTest, WeakCallbacksOfAClosedWindowAreDroppedAndTheWindowIsFreedLater) {
  TestForm* main = Open("Launcher", nullptr);
  TestForm* dialog = Open("MsgBox", main);
  int ran = 0;
  kit::ThreadManager::PostTask(kit::kThreadUi, dialog->ToWeakCallback([&] { ++ran; }));
  dialog->PostMessage(4000, 1, 2);
  main->PostMessage(4001, 3, 4);
  dialog->Close();
  // Main's 4001 arriving is taken as the sign that the earlier posts were handled or dropped. Only
  // main remaining in the window list shows that the closed dialog has been freed.
  EXPECT_TRUE(RunUntil([&] { return Count(*main, 4001) == 1; }));
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(global_->windows().size(), 1u);
  EXPECT_EQ(main->messages.back().wParam, 3);
  EXPECT_EQ(main->messages.back().lParam, 4);
}

TEST_F(WindowTest, SendMessageReturnsTheHandlersResult) {
  TestForm* main = Open("Launcher", nullptr);
  // SendMessage answers synchronously with whatever TestForm's handler returns, here 2127 for
  // 2126, and the message is recorded once.
  EXPECT_EQ(main->SendMessage(2126, 7, 8), 2127);
  ASSERT_EQ(main->messages.size(), 1u);
  EXPECT_EQ(main->messages[0].id, 2126u);
}

TEST_F(WindowTest, StandardTitleButtonsAndCaptionBand) {
  TestForm* main = Open("Launcher", nullptr);
  main->Show();
  InputSimulator input(*main);
  // Layout must run first, or the controls' positions used below are not set.
  main->EnsureLayout();
  EXPECT_TRUE(main->ShouldDragAt(main->FindControl("title")->pos().center()));
  EXPECT_FALSE(main->ShouldDragAt(main->FindControl("minbtn")->pos().center()));
  // The point (10,100) lies below the 30-pixel band, inside the body, so it does not drag.
  EXPECT_FALSE(main->ShouldDragAt({10, 100}));
  // The minimize and close buttons work without any handler in the skin. Close runs the form's
  // close handler once.
  input.Click("minbtn");
  EXPECT_TRUE(main->IsMinimized());
  input.Click("closebtn");
  EXPECT_TRUE(main->closing());
  EXPECT_EQ(main->closeHandlerRuns, 1);
}

TEST_F(WindowTest, ClosingAnOwnerClosesTheWindowsItOwns) {
  TestForm* main = Open("Launcher", nullptr);
  TestForm* child = Open("MsgBox", main);
  // Closing an owner also closes the windows it owns, which leaves the window list empty.
  main->Close();
  EXPECT_TRUE(child->closing());
  EXPECT_EQ(global_->windows().size(), 0u);
}

TEST_F(WindowTest, FolderPickerAnswersLaterOnTheUiLoop) {
  TestForm* main = Open("Launcher", nullptr);
  // One answer is queued for the next picker. The second pick finds none and answers {0, ""}.
  host_.QueueFolderAnswer(1, "/games");
  std::vector<std::pair<int, std::string>> answers;
  global_->host().PickFolder(main->host(), "Pick", [&](int r, const std::string& p) { answers.emplace_back(r, p); });
  EXPECT_TRUE(answers.empty());  // never inside the call
  ASSERT_TRUE(RunUntil([&] { return !answers.empty(); }));
  EXPECT_EQ(answers[0], (std::pair<int, std::string>{1, "/games"}));
  EXPECT_EQ(host_.lastPickerTitle(), "Pick");

  global_->host().PickFolder(main->host(), "Pick", [&](int r, const std::string& p) { answers.emplace_back(r, p); });
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers[1], (std::pair<int, std::string>{0, ""}));
}

// A form of the skin in `folder` whose "CefControl"s are browser controls.
TestForm* OpenBrowserForm(GlobalManager& global, const std::string& folder) {
  auto form = std::make_unique<TestForm>(global, folder, "skin.xml");
  // Only "CefControl" gets a BrowserControl. Every other kind gets nullptr from this factory.
  form->factory = [](const std::string& kind) -> std::unique_ptr<Control> {
    if (kind == "CefControl") return std::make_unique<BrowserControl>();
    return nullptr;
  };
  return WindowImplBase::Create(std::move(form), nullptr);
}

TEST_F(WindowTest, BrowserControlLoadsOnlyWebAddressesAndFollowsItsControl) {
  WriteTheme("b/skin.xml", R"(<Window size="400,300"><VBox>
      <Control height="50"/><CefControl name="webview"/><Control name="tail" height="40"/></VBox></Window>)");
  TestForm* main = OpenBrowserForm(*global_, "b");
  ASSERT_NE(main, nullptr);
  auto* web = main->Find<BrowserControl>("webview");
  ASSERT_NE(web, nullptr);
  auto* view = dynamic_cast<HeadlessBrowserView*>(web->view());
  ASSERT_NE(view, nullptr);
  std::vector<std::string> ended;
  std::vector<std::string> clicked;
  web->AttachLoadEnd([&](const std::string& url) { ended.push_back(url); });
  web->AttachLinkClick([&](const std::string& url) { return clicked.push_back(url), false; });

  // Rejected addresses leave the view's address empty. Plain http is rejected too until it is
  // allowed.
  EXPECT_FALSE(web->LoadUrl("file:///etc/passwd"));
  EXPECT_FALSE(web->LoadUrl("javascript:alert(1)"));
  EXPECT_FALSE(view->plainHttpAllowed());
  EXPECT_FALSE(web->LoadUrl("http://example.test/news"));
  EXPECT_EQ(view->url(), "");
  // The scheme is matched without regard to case, and the view gets the address exactly as given.
  EXPECT_TRUE(web->LoadUrl("HTTPS://example.test/news?lang=en"));
  EXPECT_EQ(view->url(), "HTTPS://example.test/news?lang=en");
  ASSERT_TRUE(RunUntil([&] { return !ended.empty(); }));

  main->EnsureLayout();
  // The 300-pixel VBox loses 50 at the top and 40 for the tail, so the view gets rows 50 to 260
  // across the full 400 width.
  EXPECT_EQ(view->bounds(), (Rect{0, 50, 400, 260}));
  EXPECT_TRUE(view->visible());
  // Hiding the control hides its native view at the next layout.
  web->SetVisible(false);
  main->EnsureLayout();
  EXPECT_FALSE(view->visible());

  view->ClickLink("https://example.test/forum");
  view->ClickLink("mailto:someone@example.test");
  // Only the https link reaches the link handler. The mailto link is refused before it gets there.
  EXPECT_EQ(clicked, (std::vector<std::string>{"https://example.test/forum"}));

  // Plain http only where the owner allows it; the view is told for the page's own navigations.
  web->SetPlainHttpAllowed(true);
  // Allowing plain http is passed on to the view, which also judges the page's own navigations.
  EXPECT_TRUE(view->plainHttpAllowed());
  EXPECT_TRUE(web->LoadUrl("http://example.test/news"));
  EXPECT_EQ(view->url(), "http://example.test/news");
}

// What the page may show or go to, by links, scripts and redirects alike.
TEST(BrowserControlRule, HttpsAlwaysPlainHttpOnlyWhenAllowedNothingElse) {
  // Each address is checked with plain http refused and with it allowed. about:blank passes as
  // https does, but about:srcdoc, a scheme with no slashes, and the empty string never pass.
  const struct {
    const char* url;
    bool httpsOnly;  // what MayShow says without plain http
    bool withPlainHttp;
  } cases[] = {
      {"https://example.test/news?lang=en", true, true},
      {"HTTPS://example.test/", true, true},
      {"about:blank", true, true},
      {"http://example.test/news", false, true},
      {"HTTP://127.0.0.1:8080/", false, true},
      {"httpss://example.test/", false, false},
      {"https:example.test", false, false},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"data:text/html,<p>hi</p>", false, false},
      {"blob:https://example.test/1", false, false},
      {"ftp://example.test/", false, false},
      {"about:srcdoc", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BrowserControl::MayShow(c.url, false), c.httpsOnly) << c.url;
    EXPECT_EQ(BrowserControl::MayShow(c.url, true), c.withPlainHttp) << c.url;
  }
}

TEST_F(WindowTest, DeveloperToolsShowOnlyWhereTheSkinShowsTheirControl) {
  WriteTheme("d/skin.xml", R"(<Window size="400,300"><VBox><CefControl name="webview"/>
      <CefControl name="shown_tools" height="40"/><CefControl name="hidden_tools" height="40" visible="false"/>
      </VBox></Window>)");
  TestForm* main = OpenBrowserForm(*global_, "d");
  ASSERT_NE(main, nullptr);
  auto* web = main->Find<BrowserControl>("webview");
  ASSERT_NE(web, nullptr);
  auto* view = dynamic_cast<HeadlessBrowserView*>(web->view());
  ASSERT_NE(view, nullptr);
  // Dev tools go to a control the skin marks invisible, and the view must not enable them.
  web->AttachDevTools(main->Find<BrowserControl>("hidden_tools"));
  EXPECT_FALSE(view->devTools());
  web->AttachDevTools(main->Find<BrowserControl>("shown_tools"));
  EXPECT_TRUE(view->devTools());
}

TEST_F(WindowTest, FadeVisibilityEndsHiddenOrShown) {
  TestForm* main = Open("Launcher", nullptr);
  Control* body = main->FindControl("body");
  // Fading out keeps the control visible until the animation ends on the loop.
  body->SetFadeVisible(false);
  EXPECT_TRUE(body->visible());  // fading out
  ASSERT_TRUE(RunUntil([&] { return !body->visible(); }));
  // Fading in makes the control visible at once, and its alpha climbs until it reaches 255.
  body->SetFadeVisible(true);
  EXPECT_TRUE(body->visible());
  ASSERT_TRUE(RunUntil([&] { return body->alpha() == 255; }));
}

TEST_F(WindowTest, TrayMenuChoosesCommands) {
  std::unique_ptr<TrayIcon> tray = global_->host().CreateTrayIcon("zerathyn");
  std::vector<uint32_t> chosen;
  tray->SetMenu({{2026, "Open"}, {2028, "Exit"}});
  tray->SetCommandHandler([&](uint32_t command) { chosen.push_back(command); });
  auto* headless = dynamic_cast<HeadlessTrayIcon*>(tray.get());
  ASSERT_NE(headless, nullptr);
  // Choose returns false for a command that is not in the menu and delivers nothing.
  EXPECT_TRUE(headless->Choose(2028));
  EXPECT_FALSE(headless->Choose(9999));
  // Activation delivered 2026, the first menu entry, as the expected list shows.
  EXPECT_TRUE(headless->Activate());
  EXPECT_EQ(chosen, (std::vector<uint32_t>{2028, 2026}));
  // The headless tray icon reports itself as not available even though its menu works.
  EXPECT_FALSE(tray->available());
}

}  // namespace
}  // namespace kit::ui::test
