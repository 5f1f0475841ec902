// Every text of every language shows whole in its control: the launcher's
// own skin (layouts and language files of the source tree) laid out on the
// headless host with the fonts the launcher carries (its four built-in
// fonts, made by the build) and those its package depends on (Noto, for the
// scripts the built-in ones lack). One case per language; each lays out
// every window and every panel page (pages in a window of their slot's
// size) and checks each control's own text and the texts the code puts
// into it, and lists every text that does not fit.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "kit/ui/box.h"
#include "kit/ui/combo.h"
#include "kit/ui/label.h"
#include "kit/ui/rich_edit.h"
#include "platform/fonts.h"
#include "tests/ui/kit/kit_fixture.h"

namespace kit::ui::test {
namespace {

namespace fs = std::filesystem;

// A layout file, and for a page the size of the slot its window puts it in
// (0: a window of its own).
struct Layout {
  const char* file;
  int width = 0;
  int height = 0;
};

// main/skin.xml: tab_assets 600 x 84, tab_predlc 260 x 40; setting/skin.xml:
// the pages' list is 844 - 241 (labels and rule) - 46 (padding) - 6 (scroll bar) wide.
const Layout kLayouts[] = {
    {"main/skin.xml"},
    {"main/tab_asset_setup.xml", 600, 84},
    {"main/tab_asset_download.xml", 600, 84},
    {"main/tab_asset_check.xml", 600, 84},
    {"main/tab_predlc_before.xml", 260, 40},
    {"main/tab_predlc_download.xml", 260, 40},
    {"main/tab_predlc_finish.xml", 260, 40},
    {"setting/skin.xml"},
    {"setting/tab_label.xml", 240, 56},
    {"setting/tab_page0.xml", 551, 520},
    {"setting/tab_page1.xml", 551, 520},
    {"setting/tab_page2.xml", 551, 520},
    {"msgbox/skin.xml"},
    {"optionsbox/skin.xml"},
    {"setup/skin.xml"},
    {"predlc/skin.xml"},
    {"predlc/popup_skin.xml"},
};

// Texts the code puts into a control besides its own, by layout and control
// name, with the suffix the code adds (the running title's dots).
struct CodeTexts {
  std::vector<std::string> ids;
  std::string suffix;
};

const std::map<std::string, CodeTexts>& CodeSetTexts() {
  static const std::map<std::string, CodeTexts> texts = {
      {"main/skin.xml btn_game",
       {{"STRING_GET_GAME", "STRING_START_GAME", "STRING_UPDATE_GAME", "STRING_DOWNLOAD_CONTINUE", "STRING_DLC_PAUSED"},
        ""}},
      {"main/tab_predlc_download.xml text_title", {{"STRING_CHECK_ASSET", "STRING_PREDLC_DOWNLOAD", "STRING_PREDLC_PAUSE"}, "..."}},
      {"setting/tab_page0.xml option_trayicon", {{"STRING_SHUT_OPTION_TRAYICON", "STRING_SHUT_OPTION_MINIMIZE_NO_TRAY"}, ""}},
  };
  return texts;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class TextFitTest : public KitTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    static const bool fontsRegistered = [] {
      bool all = true;
      for (const char* file : {"Quadrat-Serial-Regular.ttf", "quadrat-serial-boldXXX.ttf",
                               "SourceHanSansCNRegular.ttf", "SourceHanSansCNBold.ttf"}) {
        all = zrn::platform::RegisterProcessFont(zrn::test::BinDir() + "/../fonts/" + file) && all;
      }
      return all;
    }();
    ASSERT_TRUE(fontsRegistered) << "the build's built-in fonts are missing";
    // The launcher's skin and language files as the archive holds them.
    const fs::path source = fs::path(zrn::test::SourceDir()) / "resources";
    const fs::path copy = fs::path(folder_.path()) / "resources";
    fs::copy(source / "themes", copy / "themes", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(source / "lang", copy / "lang", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Pages go into a window of their slot's size.
    for (const Layout& layout : kLayouts) {
      if (layout.width == 0) continue;
      std::string page = ReadText(copy / "themes/default" / layout.file);
      if (page.rfind("<?xml", 0) == 0) page = page.substr(page.find("?>") + 2);
      WriteTheme(std::string("fit/") + fs::path(layout.file).filename().string(),
                 "<Window size=\"" + std::to_string(layout.width) + "," + std::to_string(layout.height) + "\">" +
                     page + "</Window>");
    }
    global_ = std::make_unique<GlobalManager>(host_, folder_.path());
    language_ = GetParam();
    ASSERT_TRUE(global_->Startup("resources/", "themes/default", language_));
    // The families launcher.exe gives the two font roles (config/font_roles).
    const bool english = language_ == "en";
    global_->fonts().SetRoleFamilies("system", {"思源黑体 CN Regular", "思源黑体 CN Bold", "思源黑体 CN Regular"});
    global_->fonts().SetRoleFamilies("button", english ? FontTable::RoleFamilies{"Quadrat-Serial", "Quadrat-Serial Bold",
                                                                                  "Quadrat-Serial"}
                                                       : FontTable::RoleFamilies{"思源黑体 CN Regular",
                                                                                  "思源黑体 CN Bold",
                                                                                  "思源黑体 CN Regular"});
  }

  void CheckLayout(const Layout& layout) {
    const fs::path file(layout.file);
    const std::string folder = layout.width == 0 ? file.parent_path().string() : "fit";
    TestForm* form = WindowImplBase::Create(
        std::make_unique<TestForm>(*global_, folder, file.filename().string()), nullptr);
    ASSERT_NE(form, nullptr) << layout.file;
    form->EnsureLayout();
    CheckTree(*form, form->root(), layout.file);
    form->Close();
  }

  void CheckTree(Window& window, Control* control, const std::string& where) {
    if (control == nullptr || !control->visible()) return;
    if (auto* box = dynamic_cast<Box*>(control)) {
      for (size_t i = 0; i < box->count(); ++i) CheckTree(window, box->GetItemAt(i), where);
    }
    auto* label = dynamic_cast<Label*>(control);
    // Edit fields and drop-downs show what the player typed or chose.
    if (label == nullptr || dynamic_cast<RichEdit*>(label) != nullptr || dynamic_cast<Combo*>(label) != nullptr ||
        label->pos().empty()) {
      return;
    }
    std::vector<std::pair<std::string, std::string>> texts;  // id, text
    if (!label->textId().empty()) texts.emplace_back(label->textId(), global_->GetText(label->textId()));
    if (auto code = CodeSetTexts().find(where + " " + label->name()); code != CodeSetTexts().end()) {
      for (const std::string& id : code->second.ids) texts.emplace_back(id, global_->GetText(id) + code->second.suffix);
    }
    for (const auto& [id, text] : texts) {
      if (text.empty() || label->TextFits(text)) continue;
      misfits_.insert(where + " " + label->name() + " " + id + " \"" + text + "\" (" +
                      std::to_string(label->pos().width()) + " x " + std::to_string(label->pos().height()) + ")");
    }
  }

  std::string language_;
  std::set<std::string> misfits_;
};

TEST_P(TextFitTest, EveryTextShowsWholeInItsControl) {
  for (const Layout& layout : kLayouts) CheckLayout(layout);
  std::string list;
  for (const std::string& misfit : misfits_) list += "\n  " + misfit;
  EXPECT_TRUE(misfits_.empty()) << misfits_.size() << " texts do not fit:" << list;
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, TextFitTest,
                         ::testing::Values("en", "zh_CN", "zh_TW", "ja", "ko", "th", "vi", "id", "ms", "fr", "de",
                                           "es", "it", "pt_BR", "ru", "pl", "tr", "ar"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace kit::ui::test
