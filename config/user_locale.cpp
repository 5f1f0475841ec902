/*
 * Turns a POSIX locale name into a Windows LCID so that LanguageFromLcid can pick the start
 * language. The name loses its codeset and modifier, its hyphens become underscores, and it is
 * looked up in a table of language and language_TERRITORY names. When only the language part is
 * known, the result is the custom-locale value, which no language row matches, so it ends as
 * English. LanguageFromUserLocale joins this to the process environment.
 */
#include "config/user_locale.h"

#include <cstdlib>
#include <string_view>

#include "config/language_table.h"

namespace zrn {
namespace {

// This value is never listed in kLcidTable, so a known language with an unlisted territory falls
// back to English rather than to its own row.
constexpr uint32_t kCustomLocale = 0x1000;

struct LocaleId {
  std::string_view name;  // "ll" (the language's default) or "ll_TT"
  uint32_t lcid;
};

// Windows identifiers of the locales that matter for the language table,
// plus their neighbours that must not match it (ar_SA, fr_CA, es_US, ru_UA...).
constexpr LocaleId kLocaleIds[] = {
    {"en", 0x0409}, {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009},
    {"en_NZ", 0x1409}, {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"en_IN", 0x4009}, {"en_SG", 0x4809},
    {"en_PH", 0x3409}, {"en_MY", 0x4409}, {"en_HK", 0x3C09},
    {"zh", 0x0804}, {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004},
    {"zh_MO", 0x1404},
    {"ja", 0x0411}, {"ja_JP", 0x0411},
    {"ko", 0x0412}, {"ko_KR", 0x0412},
    {"vi", 0x042A}, {"vi_VN", 0x042A},
    {"fr", 0x040C}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C},
    {"fr_LU", 0x140C}, {"fr_MC", 0x180C},
    {"id", 0x0421}, {"id_ID", 0x0421},
    {"it", 0x0410}, {"it_IT", 0x0410}, {"it_CH", 0x0810},
    {"es", 0x0C0A}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_GT", 0x100A}, {"es_CR", 0x140A},
    {"es_PA", 0x180A}, {"es_DO", 0x1C0A}, {"es_VE", 0x200A}, {"es_CO", 0x240A}, {"es_PE", 0x280A},
    {"es_AR", 0x2C0A}, {"es_EC", 0x300A}, {"es_CL", 0x340A}, {"es_UY", 0x380A}, {"es_PY", 0x3C0A},
    {"es_BO", 0x400A}, {"es_SV", 0x440A}, {"es_HN", 0x480A}, {"es_NI", 0x4C0A}, {"es_PR", 0x500A},
    {"es_US", 0x540A},
    {"tr", 0x041F}, {"tr_TR", 0x041F},
    {"th", 0x041E}, {"th_TH", 0x041E},
    {"pt", 0x0816}, {"pt_PT", 0x0816}, {"pt_BR", 0x0416},
    {"ar", 0x0401}, {"ar_SA", 0x0401}, {"ar_IQ", 0x0801}, {"ar_EG", 0x0C01}, {"ar_LY", 0x1001},
    {"ar_DZ", 0x1401}, {"ar_MA", 0x1801}, {"ar_TN", 0x1C01}, {"ar_OM", 0x2001}, {"ar_YE", 0x2401},
    {"ar_SY", 0x2801}, {"ar_JO", 0x2C01}, {"ar_LB", 0x3001}, {"ar_KW", 0x3401}, {"ar_AE", 0x3801},
    {"ar_BH", 0x3C01}, {"ar_QA", 0x4001},
    {"ru", 0x0419}, {"ru_RU", 0x0419}, {"ru_MD", 0x0819}, {"ru_UA", 0x0819},
    {"de", 0x0407}, {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007},
    {"de_LI", 0x1407},
    {"pl", 0x0415}, {"pl_PL", 0x0415},
    {"ms", 0x043E}, {"ms_MY", 0x043E}, {"ms_BN", 0x083E},
    {"nl", 0x0413}, {"nl_NL", 0x0413}, {"nl_BE", 0x0813},
    {"sv", 0x041D}, {"sv_SE", 0x041D}, {"cs", 0x0405}, {"cs_CZ", 0x0405}, {"uk", 0x0422},
    {"uk_UA", 0x0422}, {"hu", 0x040E}, {"hu_HU", 0x040E}, {"el", 0x0408}, {"el_GR", 0x0408},
};

// The lookup is linear, exact and case-sensitive, so "en_us" returns 0. Zero also means not found,
// and no row uses it.
uint32_t Lookup(std::string_view name) {
  for (const LocaleId& row : kLocaleIds) {
    if (row.name == name) return row.lcid;
  }
  return 0;
}

}  // namespace

uint32_t LcidFromPosixLocale(const std::string& locale) {
  std::string_view name(locale);
  // find_first_of gives npos when neither '.' nor '@' occurs, and substr(0, npos) then keeps the
  // whole name. For example, "fr_CA.UTF-8@euro" becomes "fr_CA".
  name = name.substr(0, name.find_first_of(".@"));
  // "pt-BR" is seen in hand-set variables; glibc spells it "pt_BR".
  std::string spelled(name);
  for (char& c : spelled) {
    if (c == '-') c = '_';
  }
  // An empty locale, "C" and "POSIX" find no row here and have no underscore, so they return 0 on
  // the next test.
  if (uint32_t lcid = Lookup(spelled); lcid != 0) return lcid;
  // For example, "fr_SN" misses, then "fr" hits with 0x040C, so the result is 0x1000 and the
  // language becomes English.
  const size_t underscore = spelled.find('_');
  if (underscore == std::string::npos) return 0;
  // A known language in a territory without an identifier of its own.
  return Lookup(std::string_view(spelled).substr(0, underscore)) != 0 ? kCustomLocale : 0;
}

std::string UserMessageLocale(const std::function<const char*(const char*)>& getEnv) {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getEnv(variable);
    // An empty value counts as unset. With LC_ALL set but empty and LANG=fr_FR, the result is
    // "fr_FR".
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

int LanguageFromUserLocale() {
  // std::getenv returns nullptr for an unset variable, which is the value UserMessageLocale treats
  // as unset.
  const std::string locale = UserMessageLocale([](const char* name) { return std::getenv(name); });
  return LanguageFromLcid(LcidFromPosixLocale(locale));
}

}  // namespace zrn
