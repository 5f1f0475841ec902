/*
 * Checks the 18-entry language table and the lookups between codes, indices and Windows locale
 * identifiers. It also checks how a POSIX locale from the environment becomes an identifier and
 * then a first-start language.
 */
#include "config/language_table.h"

#include <gtest/gtest.h>

#include "config/user_locale.h"

namespace zrn {
namespace {

TEST(LanguageTable, CodesAndIndicesRoundTrip) {
  ASSERT_EQ(Languages().size(), 18u);
  for (const Language& language : Languages()) {
    EXPECT_EQ(LanguageIndex(language.code), language.index);
    EXPECT_EQ(LanguageCode(language.index), language.code);
  }
}

TEST(LanguageTable, CodeOutsideTheTableIsEnglish) {
  // Any index outside 0..17 gives "en".
  EXPECT_EQ(LanguageCode(-1), "en");
  EXPECT_EQ(LanguageCode(18), "en");
}

TEST(LanguageTable, IndexOfCodeIsExactAndCaseSensitive) {
  // Codes must match exactly, so a lower-case region or a bare language gives -1.
  EXPECT_EQ(LanguageIndex("pt_BR"), 12);
  EXPECT_EQ(LanguageIndex("pt_br"), -1);
  EXPECT_EQ(LanguageIndex("pt"), -1);
  EXPECT_EQ(LanguageIndex(""), -1);
}

TEST(LanguageTable, NormalisationSwitchesOffJapaneseKoreanMalay) {
  const struct {
    int in;
    int out;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 0}, {4, 4}, {10, 10}, {16, 16}, {17, 0}, {18, 0}, {-3, 0}};
  // Indices 2, 3 and 17, and anything out of range, become 0; every other index is kept.
  for (const auto& c : cases) EXPECT_EQ(NormalizeLanguage(c.in), c.out) << c.in;
}

TEST(LanguageTable, OnlyTurkishPutsThePercentSignFirst) {
  // Only index 10 puts the percent sign first.
  for (const Language& language : Languages()) EXPECT_EQ(PercentSignFirst(language.index), language.index == 10);
}

TEST(LanguageTable, SettingsOrderOffersExactlyTheSwitchedOnLanguages) {
  // Fifteen indices are listed: all but the three that NormalizeLanguage turns into 0, and each is
  // marked offered.
  const std::vector<int> expected = {0, 6, 15, 14, 12, 9, 8, 1, 4, 7, 10, 11, 5, 13, 16};
  const auto order = SettingsLanguageOrder();
  EXPECT_EQ(std::vector<int>(order.begin(), order.end()), expected);
  for (int index : order) EXPECT_TRUE(Languages()[index].offered);
}

TEST(LanguageTable, LcidMatchesTheWholeIdentifier) {
  const struct {
    uint32_t lcid;
    int index;
  } cases[] = {
      {0x0804, 1},  {0x20804, 1}, {0x0411, 2},  {0x0412, 3},  {0x1004, 4},  {0x30404, 4},
      {0x042A, 5},  {0x040C, 6},  {0x0C0C, 0},  {0x0421, 7},  {0x0810, 8},  {0x500A, 9},
      {0x540A, 0},  {0x041F, 10}, {0x041E, 11}, {0x0816, 12}, {0x0401, 0},  {0x3C01, 13},
      {0x2001, 0},  {0x0419, 14}, {0x0819, 0},  {0x10407, 15}, {0x0415, 16}, {0x083E, 17},
      {0x0409, 0},  {0, 0},
  };
  // The whole value is looked up, so identifiers that share low bits can differ. 0x040C gives 6
  // but 0x0C0C gives 0, and 0x0419 gives 14 but 0x0819 gives 0. Unlisted values, 0 among them,
  // give 0.
  for (const auto& c : cases) EXPECT_EQ(LanguageFromLcid(c.lcid), c.index) << std::hex << c.lcid;
}

TEST(UserLocale, PosixNamesMapToTheWindowsIdentifier) {
  const struct {
    const char* locale;
    uint32_t lcid;
  } cases[] = {
      {"fr_CA.UTF-8", 0x0C0C}, {"fr_FR.UTF-8", 0x040C}, {"fr", 0x040C},        {"ja_JP.UTF-8", 0x0411},
      {"zh_CN.GB2312", 0x0804}, {"zh_HK.UTF-8", 0x0C04}, {"pt_BR", 0x0416},     {"pt-BR", 0x0416},
      {"de_AT.UTF-8@euro", 0x0C07}, {"ar_SA.UTF-8", 0x0401}, {"ar_EG.UTF-8", 0x0C01},
      {"fr_XX.UTF-8", 0x1000}, {"C", 0},                 {"C.UTF-8", 0},        {"POSIX", 0},
      {"", 0},                 {"xx_YY", 0},
  };
  // Encoding suffixes and @ modifiers are ignored, and '-' works like '_'. Bare "fr" gives the
  // same value as fr_FR, while a known language with an unknown region gets a value of its own. C,
  // POSIX, empty and unknown names give 0.
  for (const auto& c : cases) EXPECT_EQ(LcidFromPosixLocale(c.locale), c.lcid) << c.locale;
}

TEST(UserLocale, FirstStartLanguageFollowsTheLocaleTable) {
  const struct {
    const char* locale;
    int index;
  } cases[] = {
      {"fr_CA.UTF-8", 0}, {"ja_JP.UTF-8", 2}, {"ru_RU.UTF-8", 14}, {"es_MX.UTF-8", 9},
      {"es_US.UTF-8", 0}, {"ar_SA.UTF-8", 0}, {"zh_TW.UTF-8", 4},  {"ms_MY.UTF-8", 17},
  };
  // LanguageFromLcid does not normalise, so ms_MY still gives 17, while fr_CA, es_US and ar_SA
  // give 0.
  for (const auto& c : cases) EXPECT_EQ(LanguageFromLcid(LcidFromPosixLocale(c.locale)), c.index) << c.locale;
}

TEST(UserLocale, MessageLocaleFollowsPosixPrecedence) {
  const struct {
    const char* all;
    const char* messages;
    const char* lang;
    const char* expected;
  } cases[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8"},
      {"", "fr_FR.UTF-8", "ja_JP.UTF-8", "fr_FR.UTF-8"},
      {nullptr, nullptr, "ja_JP.UTF-8", "ja_JP.UTF-8"},
      {nullptr, "", nullptr, ""},
  };
  // LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty value counts as unset. When
  // nothing usable is set, the result is empty.
  for (const auto& c : cases) {
    auto env = [&c](const char* name) -> const char* {
      if (std::string(name) == "LC_ALL") return c.all;
      if (std::string(name) == "LC_MESSAGES") return c.messages;
      if (std::string(name) == "LANG") return c.lang;
      return nullptr;
    };
    EXPECT_EQ(UserMessageLocale(env), c.expected);
  }
}

}  // namespace
}  // namespace zrn
