// A skin in a temporary launcher folder, a headless host, the kit's global
// manager and a plain UI loop registered as thread 0, for kit tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/base/thread_manager.h"
#include "kit/ui/global_manager.h"
#include "kit/ui/headless_host.h"
#include "kit/ui/window_impl_base.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_test_loop.h"

namespace kit::ui::test {

// A PNG of one colour (0xAARRGGBB), made with cairo.
std::string SolidPng(int width, int height, uint32_t argb);
// The pixel at (x, y) of an image surface as 0xAARRGGBB (unpremultiplied
// for opaque pixels, which is what the tests look at).
uint32_t PixelAt(cairo_surface_t* surface, int x, int y);
// True when every channel differs by at most `tolerance`.
bool CloseColor(uint32_t a, uint32_t b, int tolerance = 8);

inline constexpr char kGlobalXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Global>
  <Font id="system_14" name="system" size="14" default="true"/>
  <Font id="system_bold_14" name="system" size="14" bold="true"/>
  <TextColor name="white" value="#FFFFFFFF"/>
  <TextColor name="red" value="#FFFF0000"/>
  <TextColor name="graya2" value="#FFA2A2A2"/>
  <Class name="btn_big" value="width=&quot;120&quot; height=&quot;40&quot; bkcolor=&quot;#FF0000FF&quot;"/>
  <Class name="btn_small" value="width=&quot;60&quot; height=&quot;20&quot; bkcolor=&quot;#FF00FF00&quot;"/>
  <Default name="Button" value="textcolor=&quot;white&quot;"/>
</Global>
)";

inline constexpr char kEnglish[] =
    "STRING_HELLO=Hello\nSTRING_CONFIRM=Confirm\nSTRING_TWO_LINES=first\\nsecond\nSTRING_TIP=A tip\n";
inline constexpr char kFrench[] = "STRING_HELLO=Bonjour\nSTRING_CONFIRM=Confirmer\nSTRING_TIP=Une astuce\n";

class KitTest : public ::testing::Test {
 protected:
  KitTest();
  ~KitTest() override;

  // Writes a theme file ("main/skin.xml") or a skin file under "resources/".
  void WriteTheme(const std::string& relative, const std::string& bytes);
  void WriteResource(const std::string& relative, const std::string& bytes);
  // Runs the UI loop until `done` holds or 10 s pass; false on time-out.
  // A quit loop cannot run again, so a fresh one takes its place after.
  bool RunUntil(const std::function<bool()>& done) { return loop_.RunUntil(done); }
  // Runs what is queued on the UI loop now (and what that posts at once).
  void Drain() { loop_.Drain(); }

  zrn::test::TempFolder folder_;
  zrn::test::UiTestLoop loop_;
  HeadlessHost host_;
  std::unique_ptr<GlobalManager> global_;
};

// A window from a theme layout file with hooks for tests.
class TestForm : public WindowImplBase {
 public:
  TestForm(GlobalManager& global, std::string folder, std::string file, std::string className = "TestForm")
      : WindowImplBase(global), folder_(std::move(folder)), file_(std::move(file)), class_(std::move(className)) {}

  std::string className() const override { return class_; }
  std::string skinFolder() const override { return folder_; }
  std::string skinFile() const override { return file_; }

  struct Message {
    uint32_t id;
    int64_t wParam;
    int64_t lParam;
  };
  std::vector<Message> messages;
  std::vector<Key> keys;
  int closeHandlerRuns = 0;
  std::vector<int> sysCommands;  // as they reached the form
  std::function<void(TestForm&)> onInit;
  std::function<std::unique_ptr<Control>(const std::string&)> factory;
  // Keys the form takes for itself.
  std::vector<Key> ownKeys;

 protected:
  void InitWindow() override {
    if (onInit) onInit(*this);
  }
  std::unique_ptr<Control> CreateControl(const std::string& kind) override {
    return factory ? factory(kind) : nullptr;
  }
  int64_t HandleMessage(uint32_t id, int64_t wParam, int64_t lParam, bool& handled) override {
    messages.push_back({id, wParam, lParam});
    handled = true;
    return static_cast<int64_t>(id) + 1;
  }
  bool OnKeyDown(Key key) override {
    keys.push_back(key);
    return std::find(ownKeys.begin(), ownKeys.end(), key) != ownKeys.end();
  }
  void OnClose() override { ++closeHandlerRuns; }
  void OnSysCommand(int command) override {
    sysCommands.push_back(command);
    WindowImplBase::OnSysCommand(command);
  }

 private:
  std::string folder_;
  std::string file_;
  std::string class_;
};

}  // namespace kit::ui::test
