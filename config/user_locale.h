// The user's locale as the Windows locale identifier (LCID) it stands for,
// so the first-start language follows the same table as on Windows
// ("fr_CA.UTF-8" is French-Canada 0x0C0C and gives English, "ja_JP" is
// 0x0411). Pure functions apart from reading the environment; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zrn {

// LCID of a POSIX locale name ("language[_TERRITORY][.codeset][@modifier]").
// A language alone gives its default country; a territory Windows has no
// identifier for gives 0x1000 (custom locale); an unknown language, "C" or
// "POSIX" gives 0.
[[nodiscard]] uint32_t LcidFromPosixLocale(const std::string& locale);

// The message locale by POSIX precedence: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG read through `getEnv` (nullptr: unset).
[[nodiscard]] std::string UserMessageLocale(const std::function<const char*(const char*)>& getEnv);

// Language index (unnormalised) of the process environment's locale.
[[nodiscard]] int LanguageFromUserLocale();

}  // namespace zrn
