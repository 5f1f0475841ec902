/*
 * Tests kit::StringTable, which parses id=text lines into a table that is looked up by id, with
 * line-break escapes expanded and per-id overrides applied, and then checks the shipped language
 * files under ZRN_RESOURCES_DIR with it. The first group covers the parsing rules, escape
 * expansion, overrides and a failed file load. The second group loads each language from
 * Languages() and compares ids, printf placeholders, display names and fixed English texts against
 * the English file.
 */
#include "kit/base/string_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "config/language_table.h"
#include "files/file_io.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

TEST(StringTable, ParsesLinesByTheFileRules) {
  kit::StringTable table;
  // Leading bytes before the first id are skipped, CR LF endings are handled, and spaces or tabs
  // around both id and text are trimmed. A ';' at the start makes a comment, a line with no '=' is
  // dropped, an empty text is kept, and a repeated id takes the later text while Ids() lists it
  // once.
  table.LoadText(
      "\xEF\xBB\xBF"
      "STRING_A=first\r\n"
      "  \tSTRING_B  =  padded text \t\r\n"
      "\n"
      "; STRING_COMMENT=commented out\n"
      "STR;ING_C=id with a semicolon\n"
      "STRING_D=a=b\n"
      "no equals sign here\n"
      "STRING_E=\n"
      "STRING_A=replaced");
  EXPECT_EQ(table.Lookup("STRING_A"), "replaced");
  EXPECT_EQ(table.Lookup("STRING_B"), "padded text");
  EXPECT_FALSE(table.Contains("; STRING_COMMENT"));
  EXPECT_FALSE(table.Contains("STR;ING_C"));
  EXPECT_FALSE(table.Contains("STRING_D"));  // two "=" signs: not an entry at all
  EXPECT_TRUE(table.Contains("STRING_E"));
  EXPECT_EQ(table.Lookup("STRING_E"), "");
  EXPECT_EQ(table.Ids(), (std::vector<std::string>{"STRING_A", "STRING_B", "STRING_E"}));
}

TEST(StringTable, ExpandsLineBreakEscapesOnLookup) {
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"two\\nlines", "two\nlines"},
      {"a\\rb", "a\rb"},
      {"path\\tab\\\\x", "path\\tab\\\\x"},
      {"ends with\\", "ends with\\"},
  };
  // Only \n and \r are expanded; \t, a doubled backslash and a trailing backslash stay as written.
  for (const auto& c : cases) EXPECT_EQ(kit::ExpandStringEscapes(c.stored), c.shown) << c.stored;
  kit::StringTable table;
  table.LoadText("STRING_X=Hello\\nWorld");
  EXPECT_EQ(table.Lookup("STRING_X"), "Hello\nWorld");
}

TEST(StringTable, OverrideOnlyShowsForIdsOfTheLoadedTable) {
  kit::StringTable table;
  table.LoadText("STRING_GAME_TITLE=ZERATHYN\n");
  // Overrides are stored with escapes and expanded on lookup like loaded text; an override for an
  // id the loaded table lacks still looks up empty.
  table.SetOverride("STRING_GAME_TITLE", "ZERATHYN\\nTW");
  table.SetOverride("STRING_UNKNOWN", "never shown");
  EXPECT_EQ(table.Lookup("STRING_GAME_TITLE"), "ZERATHYN\nTW");
  EXPECT_EQ(table.Lookup("STRING_UNKNOWN"), "");
  // Loading a language clears the overrides too.
  table.LoadText("STRING_GAME_TITLE=ZERATHYN\n");
  EXPECT_EQ(table.Lookup("STRING_GAME_TITLE"), "ZERATHYN");
}

TEST(StringTable, MissingFileLeavesTheTableEmpty) {
  test::TempFolder folder;
  folder.WriteFile("en.ini", "STRING_CONFIRM=Confirm\n");
  kit::StringTable table;
  ASSERT_TRUE(table.LoadFile(folder.Join("en.ini")));
  EXPECT_EQ(table.Lookup("STRING_CONFIRM"), "Confirm");
  // A failed load returns false and also empties the table instead of keeping the earlier
  // language.
  EXPECT_FALSE(table.LoadFile(folder.Join("xx.ini")));
  EXPECT_EQ(table.Lookup("STRING_CONFIRM"), "");
}

// The shipped language files.

std::string LangFile(const std::string& code) { return std::string(ZRN_RESOURCES_DIR) + "/lang/" + code + ".ini"; }

// A load failure is recorded with EXPECT rather than ASSERT, so the caller still gets an empty
// table and the loop goes on to the other languages.
kit::StringTable LoadLanguage(const std::string& code) {
  kit::StringTable table;
  EXPECT_TRUE(table.LoadFile(LangFile(code))) << code;
  return table;
}

// printf conversions in order of appearance ("%%" is not one).
std::vector<std::string> Placeholders(const std::string& text) {
  std::vector<std::string> found;
  // Each '%' starts a conversion that runs to the next 's', 'd' or 'f', so "%ls" and "%5.1f" are
  // kept whole. A "%%" is skipped by stepping past its second '%', and a '%' in last position is
  // ignored by the i + 1 bound.
  for (size_t i = text.find('%'); i != std::string::npos && i + 1 < text.size(); i = text.find('%', i + 1)) {
    if (text[i + 1] == '%') {
      ++i;
      continue;
    }
    const size_t end = text.find_first_of("sdf", i + 1);
    // A conversion with no closing letter takes the rest of the text.
    found.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i + 1));
  }
  return found;
}

TEST(LanguageFiles, EveryLanguageHasEveryIdWithTheSamePlaceholders) {
  const kit::StringTable english = LoadLanguage("en");
  const std::vector<std::string> ids = english.Ids();
  // The English file must have at least 121 ids, since every other file is only compared against
  // it.
  ASSERT_GE(ids.size(), 121u);
  for (const Language& language : Languages()) {
    const kit::StringTable table = LoadLanguage(language.code);
    // Ids are checked both ways: a translation may have no id that English lacks, and it must have
    // every English id with non-empty text and the same placeholders in the same order.
    for (const std::string& id : table.Ids()) {
      EXPECT_TRUE(english.Contains(id)) << language.code << " has an id English lacks: " << id;
    }
    for (const std::string& id : ids) {
      EXPECT_TRUE(table.Contains(id)) << language.code << " lacks " << id;
      const std::string text = table.Lookup(id);
      EXPECT_FALSE(text.empty()) << language.code << " " << id;
      EXPECT_EQ(Placeholders(text), Placeholders(english.Lookup(id))) << language.code << " " << id;
    }
  }
}

TEST(LanguageFiles, NoFileCarriesAnUnusableLine) {
  for (const Language& language : Languages()) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(LangFile(language.code), &bytes));
    size_t start = 0;
    // Splits the raw bytes on '\n' only, so each line is checked before any trimming; a trailing
    // '\r' stays on the line but adds no '='.
    while (start < bytes.size()) {
      size_t end = bytes.find('\n', start);
      if (end == std::string::npos) end = bytes.size();
      const std::string line = bytes.substr(start, end - start);
      start = end + 1;
      if (line.empty() || line[0] == ';') continue;
      // A second "=" would silently drop the entry.
      EXPECT_EQ(std::count(line.begin(), line.end(), '='), 1) << language.code << ": " << line;
    }
  }
}

TEST(LanguageFiles, DisplayNamesAreTheSameInEveryFile) {
  for (const Language& language : Languages()) {
    const kit::StringTable table = LoadLanguage(language.code);
    for (const Language& named : Languages()) {
      // Every file must give each language's display-name id the same text, the one from the
      // language table.
      EXPECT_EQ(table.Lookup(named.displayNameId), named.displayName) << language.code;
    }
  }
}

TEST(LanguageFiles, EnglishTextsTheOtherPartsQuote) {
  const kit::StringTable english = LoadLanguage("en");
  // These English texts are compared exactly, placeholders included.
  const std::pair<const char*, const char*> quoted[] = {
      {"STRING_DOWNLOAD_ASSET", "Downloading game resources: %ls"},
      {"STRING_DOWNLOAD_LAUNCHER", "Update Launcher: %ls"},
      {"STRING_DOWNLOAD_TIME", "Time remaining: %ls"},
      {"STRING_DOWNLOAD_SPEED", "Download speed: %ls/S"},
      {"STRING_DOWNLOAD_LIMIT_SPEED_RANGE", "KB/S (100-10240)"},
      {"STRING_SHUT_OPTION_NOTICE", "Click the Close button to:"},
      {"STRING_VERSION_LABEL", "Current version: %s"},
      {"STRING_ERROR_NOTICE", "NOTICE"},
      {"STRING_ERROR_EXCEED_MAX_GAME_INSTANCE", "无法启动游戏，已经超出游戏实例上限"},
      {"STRING_UPDATE_LAUNCHER", "A new version of the Launcher has been downloaded. Reset and update?"},
      {"STRING_CLOSE_CONFIRM_FOR_DOWNLOAD", "Exiting the Launcher will interrupt your download. Proceed?"},
      {"STRING_PREDLC_WND_INFO",
       "Pre-downloading the latest update will not affect your game's performance. Proceed?"},
      {"STRING_ERROR_DLC_CLOSE", "Pre-downloads disabled"},
      {"STRING_CHECK_ASSET", "Check Resources"},
      {"STRING_INSTALL_GAME", "INSTALL ZERATHYN"},
  };
  for (const auto& [id, text] : quoted) EXPECT_EQ(english.Lookup(id), text) << id;
}

}  // namespace
}  // namespace zrn
