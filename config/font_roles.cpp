/*
 * Resolves font roles to families by row of the built-in table, so every returned family is one of
 * its four rows.
 */
#include "config/font_roles.h"

#include <array>

#include "config/language_table.h"

namespace zrn {
namespace {

// Row order matters: FromRows selects families by index.
constexpr std::array<BuiltInFont, 4> kBuiltInFonts = {{
    {"Quadrat-Serial", "Quadrat-Serial-Regular.ttf"},
    {"Quadrat-Serial Bold", "quadrat-serial-boldXXX.ttf"},  // sic: kept as the system spells it
    {"思源黑体 CN Regular", "SourceHanSansCNRegular.ttf"},
    {"思源黑体 CN Bold", "SourceHanSansCNBold.ttf"},
}};

// FromRows(2, 3, 2) gives Source Han Sans Regular, Bold, then Regular again for italic, which
// reuses the regular face.
FontFamilies FromRows(int normal, int bold, int italic) {
  return {kBuiltInFonts[normal].family, kBuiltInFonts[bold].family, kBuiltInFonts[italic].family};
}

}  // namespace

std::span<const BuiltInFont> BuiltInFonts() { return kBuiltInFonts; }

FontFamilies SystemFontFamilies() { return FromRows(2, 3, 2); }

FontFamilies ButtonFontFamilies(int languageType) {
  return languageType == kEnglish ? FromRows(0, 0, 0) : FromRows(2, 3, 2);
}

bool TextAntiAliasFor(bool selectorGiven, const std::string& selector) {
  // No selector gives true, "taa" gives true, and "aa" gives false.
  return !selectorGiven || selector == "text_anti_alias" || selector == "taa";
}

}  // namespace zrn
