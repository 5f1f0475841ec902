/*
 * Holds the constant tables behind the language functions: 18 language rows, a 15-entry order for
 * the settings list, and a map from whole Windows locale identifiers to row indices. Every lookup
 * is a linear scan over these arrays. LanguageFromLcid can return a row that is switched off, and
 * NormalizeLanguage is what turns such rows, and any out-of-range index, into English.
 */
#include "config/language_table.h"

#include <algorithm>
#include <array>

namespace zrn {
namespace {

// Each row's index equals its position. LanguageCode and NormalizeLanguage rely on this when they
// subscript the array directly, while LanguageIndex returns the stored field instead.
constexpr std::array<Language, kLanguageCount> kLanguages = {{
    {0, "en", "STRING_LANG_ENGLAND", "English", true},
    {1, "zh_CN", "STRING_LANG_CHINA", "简体中文", true},
    {2, "ja", "STRING_LANG_JAPANESE", "日本語", false},
    {3, "ko", "STRING_LANG_KOREAN", "한국어", false},
    {4, "zh_TW", "STRING_LANG_TAIWAN", "繁體中文", true},
    {5, "vi", "STRING_LANG_VIETNAMESE", "Tiếng Việt", true},
    {6, "fr", "STRING_LANG_FRENCH", "Français", true},
    {7, "id", "STRING_LANG_INDONESIAN", "Indonesia", true},
    {8, "it", "STRING_LANG_ITALIAN", "Italiano", true},
    {9, "es", "STRING_LANG_SPAISH", "Español", true},  // sic: kept as the system spells it
    {10, "tr", "STRING_LANG_TURKIC", "Türkçe", true},  // sic: kept as the system spells it
    {11, "th", "STRING_LANG_THAI", "ไทย", true},
    {12, "pt_BR", "STRING_LANG_PORTGUESE", "Português", true},  // sic: kept as the system spells it
    {13, "ar", "STRING_LANG_ARABIC", "العربية", true},
    {14, "ru", "STRING_LANG_RUSSIAN", "Русский", true},
    {15, "de", "STRING_LANG_GERMAN", "Deutsch", true},
    {16, "pl", "STRING_LANG_POLISH", "Polski", true},
    {17, "ms", "STRING_LANG_MALAY", "Melayu", false},
}};

// Holds exactly the 15 rows whose offered flag is true, with 2, 3 and 17 left out. An offered row
// that is missing here has no place in the settings order.
constexpr std::array<int, 15> kSettingsOrder = {0, 6, 15, 14, 12, 9, 8, 1, 4, 7, 10, 11, 5, 13, 16};

struct LcidLanguage {
  uint32_t lcid;
  int index;
};

// Whole identifiers only: 0x0401 (Arabic, Saudi Arabia) and 0x0C0C (French,
// Canada) are deliberately absent and give English.
constexpr LcidLanguage kLcidTable[] = {
    {0x0804, 1},  {0x20804, 1},
    {0x0411, 2},
    {0x0412, 3},
    {0x0404, 4},  {0x0C04, 4},  {0x1004, 4},  {0x1404, 4},  {0x30404, 4},
    {0x042A, 5},
    {0x040C, 6},
    {0x0421, 7},
    {0x0410, 8},  {0x0810, 8},
    {0x040A, 9},  {0x080A, 9},  {0x0C0A, 9},  {0x100A, 9},  {0x140A, 9},  {0x180A, 9},  {0x1C0A, 9},
    {0x200A, 9},  {0x240A, 9},  {0x280A, 9},  {0x2C0A, 9},  {0x300A, 9},  {0x340A, 9},  {0x380A, 9},
    {0x3C0A, 9},  {0x400A, 9},  {0x440A, 9},  {0x480A, 9},  {0x4C0A, 9},  {0x500A, 9},
    {0x041F, 10},
    {0x041E, 11},
    {0x0416, 12}, {0x0816, 12},
    {0x0801, 13}, {0x0C01, 13}, {0x1001, 13}, {0x1401, 13}, {0x1801, 13}, {0x2C01, 13}, {0x3001, 13},
    {0x3401, 13}, {0x3801, 13}, {0x3C01, 13},
    {0x0419, 14},
    {0x0407, 15}, {0x0807, 15}, {0x0C07, 15}, {0x1007, 15}, {0x1407, 15}, {0x10407, 15},
    {0x0415, 16},
    {0x043E, 17}, {0x083E, 17},
};

}  // namespace

std::span<const Language> Languages() { return kLanguages; }

std::string LanguageCode(int index) {
  if (index < 0 || index >= kLanguageCount) return kFallbackLanguageCode;
  return kLanguages[index].code;
}

int LanguageIndex(const std::string& code) {
  auto row = std::find_if(kLanguages.begin(), kLanguages.end(),
                          [&code](const Language& language) { return code == language.code; });
  return row == kLanguages.end() ? -1 : row->index;
}

int NormalizeLanguage(int index) {
  // An index no row has would leave the settings list without a selection.
  if (index < 0 || index >= kLanguageCount || !kLanguages[index].offered) return kEnglish;
  return index;
}

std::span<const int> SettingsLanguageOrder() { return kSettingsOrder; }

// Matching is exact and the first hit wins. 0x0C0C finds no row and gives English, while 0x0804
// gives 1. Rows 2, 3 and 17 can come back from here even though they are not offered.
int LanguageFromLcid(uint32_t lcid) {
  for (const LcidLanguage& row : kLcidTable) {
    if (row.lcid == lcid) return row.index;
  }
  return kEnglish;
}

}  // namespace zrn
