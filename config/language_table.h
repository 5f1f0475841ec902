// The 18 languages the launcher knows: index (the stored `languageType`),
// code (string-table file name), display-name id, and the rules that choose
// a language at start. Constant data and pure functions; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zrn {

struct Language {
  int index;
  const char* code;
  const char* displayNameId;
  const char* displayName;  // the same in every language file
  bool offered;             // listed in the settings window
};

inline constexpr int kLanguageCount = 18;
inline constexpr int kEnglish = 0;
inline constexpr int kTurkish = 10;
inline constexpr int kArabic = 13;
inline constexpr int kRussian = 14;
inline constexpr char kFallbackLanguageCode[] = "en";

// All 18 rows in index order.
[[nodiscard]] std::span<const Language> Languages();

// The code of `index`; "en" outside 0-17.
[[nodiscard]] std::string LanguageCode(int index);

// Index of an exact, case-sensitive code; -1 when no row has it.
[[nodiscard]] int LanguageIndex(const std::string& code);

// The switched-off languages (ja, ko, ms) and unknown indices become English.
[[nodiscard]] int NormalizeLanguage(int index);

// Indices in the order the settings window lists them (offered ones only).
[[nodiscard]] std::span<const int> SettingsLanguageOrder();

// Language of a Windows locale identifier, matched on the whole LCID;
// anything not listed is English.
[[nodiscard]] int LanguageFromLcid(uint32_t lcid);

// Turkish writes a percentage with the sign first ("%42").
[[nodiscard]] inline bool PercentSignFirst(int languageType) { return languageType == kTurkish; }

}  // namespace zrn
