/*
 * Skin tests of GlobalManager and its reader: language-adapted images, channel filters, classes
 * and defaults, text ids across language reloads, and skins read from zip archives, including a
 * fallback archive that supplies missing or oversized entries. Each test writes its skin into the
 * fixture's folder or builds archives with libzip, then creates a TestForm through
 * WindowImplBase::Create and checks sizes, visibility or texts. Tests that change the language
 * call Reload before checking. The archive tests use GlobalManager instances of their own
 * alongside the fixture's.
 */
#include <zip.h>

#include <fstream>
#include <map>
#include <sstream>

#include "kit/ui/button.h"
#include "kit/ui/label.h"
#include "tests/ui/kit/kit_fixture.h"

namespace kit::ui::test {
namespace {

// Shared by the image and channel tests. logo and plain differ only in bkimageadaptlanguage.
// channel holds a space-separated list, or is absent for a control shown on every channel.
constexpr char kLogoSkin[] = R"(<Window size="200,100">
  <VBox>
    <Control name="logo" width="auto" height="auto" bkimage="img_logo.png" bkimageadaptlanguage="true"/>
    <Control name="plain" width="auto" height="auto" bkimage="img_logo.png"/>
    <Control name="vn_only" width="10" height="10" channel="VN"/>
    <Control name="tw_or_vn" width="10" height="10" channel="TW VN"/>
    <Control name="everyone" width="10" height="10"/>
  </VBox>
</Window>)";

class SkinTest : public KitTest {
 protected:
  // Writes a zip archive of `files` into the test folder: its path and bytes.
  std::pair<std::string, std::string> MakeZip(const std::string& name,
                                              const std::map<std::string, std::string>& files) {
    const std::string path = folder_.Join(name);
    int error = 0;
    // ZIP_TRUNCATE gives an empty archive even when name was written before.
    zip* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [file, bytes] : files) {
      // With freep 0, libzip neither copies nor frees the buffer and reads it at zip_close, so the
      // bytes in files must live until then, which they do for this call.
      zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
      EXPECT_GE(zip_file_add(archive, file.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // The archive exists on disk only after zip_close; it is read back so tests can hand its bytes
    // to SetFallbackArchiveBytes.
    EXPECT_EQ(zip_close(archive), 0);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::make_pair(path, bytes.str());
  }
};

// A layout found only in the built-in archive of the fallback tests, at kBoxLayoutPath; finding
// its Label named here shows the window was built from it.
constexpr char kBoxLayout[] = R"(<Window size="120,80"><VBox><Label name="here" text="built in"/></VBox></Window>)";
constexpr char kBoxLayoutPath[] = "resources/themes/default/box/skin.xml";

TEST_F(SkinTest, AdaptiveImagePrefersTheLanguageVariantAndFallsBack) {
  WriteTheme("main/img_logo.png", SolidPng(30, 10, 0xFF0000FF));
  WriteTheme("main/img_logo_en.png", SolidPng(50, 20, 0xFFFF0000));
  WriteTheme("main/skin.xml", kLogoSkin);
  TestForm* form = WindowImplBase::Create(std::make_unique<TestForm>(*global_, "main", "skin.xml"), nullptr);
  ASSERT_NE(form, nullptr);
  form->EnsureLayout();
  // With language en, the _en variant (50 x 20) sets the auto width.
  EXPECT_EQ(form->FindControl("logo")->pos().width(), 50);   // img_logo_en.png
  EXPECT_EQ(form->FindControl("plain")->pos().width(), 30);  // not marked: the plain file

  // A language without a variant falls back to the plain file.
  global_->SetLanguage("fr");
  // The new language applies on Reload; EnsureLayout then sizes logo from the plain 30 px image,
  // as no _fr variant exists.
  ASSERT_TRUE(global_->Reload());
  form->EnsureLayout();
  EXPECT_EQ(form->FindControl("logo")->pos().width(), 30);
}

TEST_F(SkinTest, ChannelListHidesControlsOfOtherChannels) {
  WriteTheme("main/skin.xml", kLogoSkin);
  // The channel is set before each form is created, and each form is checked against the channel
  // current at its creation.
  global_->SetChannel("VN");
  TestForm* vn = WindowImplBase::Create(std::make_unique<TestForm>(*global_, "main", "skin.xml"), nullptr);
  ASSERT_NE(vn, nullptr);
  EXPECT_TRUE(vn->FindControl("vn_only")->visible());
  EXPECT_TRUE(vn->FindControl("tw_or_vn")->visible());
  EXPECT_TRUE(vn->FindControl("everyone")->visible());

  global_->SetChannel("KR");
  TestForm* kr = WindowImplBase::Create(std::make_unique<TestForm>(*global_, "main", "skin.xml"), nullptr);
  ASSERT_NE(kr, nullptr);
  EXPECT_FALSE(kr->FindControl("vn_only")->visible());
  // KR is in neither list, so both listed controls are hidden; a control with no channel shows for
  // any.
  EXPECT_FALSE(kr->FindControl("tw_or_vn")->visible());
  EXPECT_TRUE(kr->FindControl("everyone")->visible());
}

TEST_F(SkinTest, ClassesDefaultsAndOwnAttributesApplyInThatOrder) {
  WriteTheme("main/skin.xml", R"(<Window size="300,100"><HBox>
      <Button name="a" class="btn_big"/>
      <Button name="b" class="btn_big" width="70" textcolor="red"/>
    </HBox></Window>)");
  TestForm* form = WindowImplBase::Create(std::make_unique<TestForm>(*global_, "main", "skin.xml"), nullptr);
  ASSERT_NE(form, nullptr);
  form->EnsureLayout();
  auto* a = form->Find<Button>("a");
  auto* b = form->Find<Button>("b");
  // Width and height come from class btn_big (120 x 40).
  EXPECT_EQ(a->pos().width(), 120);
  EXPECT_EQ(a->pos().height(), 40);
  EXPECT_EQ(a->StateTextColor(ControlState::kNormal), "white");  // <Default name="Button">
  // Own attributes win over the class: width 70 and textcolor red replace 120 and the Default's
  // white.
  EXPECT_EQ(b->pos().width(), 70);
  EXPECT_EQ(b->StateTextColor(ControlState::kNormal), "red");
}

TEST_F(SkinTest, ClassChangeKeepsFixedSizeWhenAsked) {
  WriteTheme("main/skin.xml", R"(<Window size="300,100"><HBox>
      <Button name="keep" class="btn_big"/><Button name="take" class="btn_big"/></HBox></Window>)");
  TestForm* form = WindowImplBase::Create(std::make_unique<TestForm>(*global_, "main", "skin.xml"), nullptr);
  ASSERT_NE(form, nullptr);
  // true keeps the fixed 120 x 40 from btn_big; take, without the flag, gets btn_small's width of
  // 60.
  form->FindControl("keep")->SetClass("btn_small", true);
  form->FindControl("take")->SetClass("btn_small");
  form->EnsureLayout();
  EXPECT_EQ(form->FindControl("keep")->pos().width(), 120);
  EXPECT_EQ(form->FindControl("keep")->pos().height(), 40);
  EXPECT_EQ(form->FindControl("take")->pos().width(), 60);
}

TEST_F(SkinTest, ClassSetBeforeJoiningAWindowAppliesOnJoinWithLaterAttributesWinning) {
  WriteTheme("main/skin.xml", R"(<Window size="300,100"><HBox name="row"/></Window>)");
  TestForm* form = WindowImplBase::Create(std::make_unique<TestForm>(*global_, "main", "skin.xml"), nullptr);
  ASSERT_NE(form, nullptr);
  auto button = std::make_unique<Button>();
  button->SetClass("btn_big");
  button->SetAttribute("height", "25");
  // Joining row applies btn_big, but the later height of 25 still wins over the class height of
  // 40, while the width comes from the class.
  Button* raw = form->Find<Box>("row")->Add(std::move(button));
  form->EnsureLayout();
  EXPECT_EQ(raw->pos().width(), 120);
  EXPECT_EQ(raw->pos().height(), 25);
}

TEST_F(SkinTest, TextIdsFollowTheLanguageOnReloadWhileLiteralsStay) {
  WriteTheme("main/skin.xml", R"(<Window size="300,100"><VBox>
      <Label name="by_id" textid="STRING_HELLO"/>
      <Label name="literal" text="Fixed" textid="STRING_HELLO"/>
      <Label name="lines" textid="STRING_TWO_LINES"/>
      <Control name="tipped" tooltiptextid="STRING_TIP"/>
    </VBox></Window>)");
  TestForm* form = WindowImplBase::Create(std::make_unique<TestForm>(*global_, "main", "skin.xml"), nullptr);
  ASSERT_NE(form, nullptr);
  auto* byId = form->Find<Label>("by_id");
  auto* literal = form->Find<Label>("literal");
  EXPECT_EQ(byId->DisplayText(), "Hello");
  // On the same control, the text attribute wins over textid.
  EXPECT_EQ(literal->DisplayText(), "Fixed");
  // The \n escape in the language file becomes a real newline.
  EXPECT_EQ(form->Find<Label>("lines")->DisplayText(), "first\nsecond");
  EXPECT_EQ(form->FindControl("tipped")->ToolTipText(), "A tip");

  global_->SetLanguage("fr");
  ASSERT_TRUE(global_->Reload());
  EXPECT_EQ(byId->DisplayText(), "Bonjour");
  EXPECT_EQ(literal->DisplayText(), "Fixed");
  EXPECT_EQ(form->FindControl("tipped")->ToolTipText(), "Une astuce");
  EXPECT_FALSE(form->TakeInvalidRect().empty());  // the window repaints with the new texts

  // Setting an id without clearing keeps a literal; clearing shows the id.
  literal->SetTextId("STRING_CONFIRM", false);
  EXPECT_EQ(literal->DisplayText(), "Fixed");
  // Clearing drops the literal, so the id shows in the current language, French.
  literal->SetTextId("STRING_CONFIRM", true);
  EXPECT_EQ(literal->DisplayText(), "Confirmer");
}

TEST_F(SkinTest, MissingLanguageFileLeavesEveryTextEmpty) {
  global_->SetLanguage("xx");
  // Reload's result is not checked; the test only checks that lookups give empty text with no
  // language file.
  global_->Reload();
  EXPECT_EQ(global_->GetText("STRING_HELLO"), "");
}

TEST_F(SkinTest, ReadsTheSkinFromTheArchiveWhenOneIsOpen) {
  std::string zipPath = folder_.Join("resources.zip");
  int error = 0;
  // The archive holds only en.ini and global.xml, under the same paths the folder uses.
  zip* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  std::string ini = "STRING_HELLO=From the archive\n";
  zip_source_t* source = zip_source_buffer(archive, ini.data(), ini.size(), 0);
  ASSERT_GE(zip_file_add(archive, "resources/lang/en.ini", source, ZIP_FL_ENC_UTF_8), 0);
  std::string global = kGlobalXml;
  zip_source_t* globalSource = zip_source_buffer(archive, global.data(), global.size(), 0);
  ASSERT_GE(zip_file_add(archive, "resources/themes/default/global.xml", globalSource, ZIP_FL_ENC_UTF_8), 0);
  ASSERT_EQ(zip_close(archive), 0);

  // A separate GlobalManager with the archive opened before Startup, so Startup reads the
  // archive's en.ini.
  GlobalManager fromZip(host_, folder_.path());
  ASSERT_TRUE(fromZip.reader().OpenArchive(zipPath));
  ASSERT_TRUE(fromZip.Startup("resources/", "themes/default", "en"));
  EXPECT_EQ(fromZip.GetText("STRING_HELLO"), "From the archive");
  EXPECT_FALSE(fromZip.reader().Exists("resources/lang/fr.ini"));  // only in the folder

  GlobalManager notZip(host_, folder_.path());
  // A plain text file is not a zip, so opening fails and usesArchive stays false.
  EXPECT_FALSE(notZip.reader().OpenArchive(folder_.Join("resources/lang/en.ini")));
  EXPECT_FALSE(notZip.reader().usesArchive());
}

// A skin archive without one window's layout: that layout comes from the
// built-in archive, file by file, and the window opens; without a fallback
// it cannot.
TEST_F(SkinTest, MissingLayoutComesFromTheFallbackArchive) {
  // Files both archives share; only the built-in one adds kBoxLayoutPath.
  const std::map<std::string, std::string> common = {{"resources/themes/default/global.xml", kGlobalXml},
                                                     {"resources/lang/en.ini", "STRING_HELLO=Hi\n"}};
  auto builtIn = common;
  builtIn[kBoxLayoutPath] = kBoxLayout;
  const auto [incompletePath, incompleteBytes] = MakeZip("incomplete.zip", common);
  const auto [builtInPath, builtInBytes] = MakeZip("builtin.zip", builtIn);

  GlobalManager without(host_, folder_.path());
  ASSERT_TRUE(without.reader().OpenArchive(incompletePath));
  ASSERT_TRUE(without.Startup("resources/", "themes/default", "en"));
  // Without a fallback, the missing layout makes Create return nullptr.
  EXPECT_EQ(WindowImplBase::Create(std::make_unique<TestForm>(without, "box", "skin.xml"), nullptr), nullptr);

  GlobalManager with(host_, folder_.path());
  ASSERT_TRUE(with.reader().OpenArchive(incompletePath));
  // The fallback is set before Startup, from bytes in memory rather than a path.
  ASSERT_TRUE(with.reader().SetFallbackArchiveBytes(builtInBytes));
  ASSERT_TRUE(with.Startup("resources/", "themes/default", "en"));
  // Exists also sees entries found only in the fallback archive.
  EXPECT_TRUE(with.reader().Exists(kBoxLayoutPath));
  TestForm* form = WindowImplBase::Create(std::make_unique<TestForm>(with, "box", "skin.xml"), nullptr);
  ASSERT_NE(form, nullptr);
  EXPECT_NE(form->FindControl("here"), nullptr);
  form->Close();
  // Bytes that are not a zip are refused with false.
  EXPECT_FALSE(with.reader().SetFallbackArchiveBytes("not a zip"));
}

// An archive entry over 64 MiB is damaged or hostile: it is not read, and the
// built-in archive's file stands in for it, so the window still opens. An
// entry of exactly 64 MiB is still read. Zeros deflate to a small archive.
TEST_F(SkinTest, EntryOverTheSizeLimitIsNotReadAndTheBuiltInFileStandsIn) {
  // 64 MiB = 67,108,864 bytes; the entries are kLimit + 1 and kLimit bytes long.
  constexpr size_t kLimit = size_t{64} << 20;
  const std::string atLimitPath = "resources/themes/default/box/at_limit.bin";
  std::map<std::string, std::string> skin = {{"resources/themes/default/global.xml", kGlobalXml},
                                             {"resources/lang/en.ini", "STRING_HELLO=Hi\n"}};
  // Moved in, not copied from an initializer list: each is 64 MiB.
  skin.emplace(kBoxLayoutPath, std::string(kLimit + 1, '\0'));
  skin.emplace(atLimitPath, std::string(kLimit, '\0'));
  // MakeZip also returns the archive's bytes, which are dropped here; only the path is kept.
  const std::string skinPath = MakeZip("oversized.zip", skin).first;
  skin.clear();  // written: the 128 MiB are not needed any more
  const std::string builtInBytes = MakeZip("builtin.zip", {{kBoxLayoutPath, kBoxLayout}}).second;

  GlobalManager without(host_, folder_.path());
  // These reader checks need no Startup, only OpenArchive.
  ASSERT_TRUE(without.reader().OpenArchive(skinPath));
  EXPECT_TRUE(without.reader().Exists(kBoxLayoutPath));
  // The oversized entry is listed, but ReadFile gives no value.
  EXPECT_FALSE(without.reader().ReadFile(kBoxLayoutPath).has_value());
  const std::optional<std::string> atLimit = without.reader().ReadFile(atLimitPath);
  ASSERT_TRUE(atLimit.has_value());
  EXPECT_EQ(atLimit->size(), kLimit);

  GlobalManager with(host_, folder_.path());
  ASSERT_TRUE(with.reader().OpenArchive(skinPath));
  ASSERT_TRUE(with.reader().SetFallbackArchiveBytes(builtInBytes));
  ASSERT_TRUE(with.Startup("resources/", "themes/default", "en"));
  // With the fallback set, ReadFile of the oversized entry returns the built-in file instead.
  EXPECT_EQ(with.reader().ReadFile(kBoxLayoutPath), kBoxLayout);
  TestForm* form = WindowImplBase::Create(std::make_unique<TestForm>(with, "box", "skin.xml"), nullptr);
  ASSERT_NE(form, nullptr);
  EXPECT_NE(form->FindControl("here"), nullptr);
  form->Close();
}

}  // namespace
}  // namespace kit::ui::test
