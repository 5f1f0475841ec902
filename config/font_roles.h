// Which font families the UI draws with per language: the four built-in
// fonts, the three family names (normal, bold, italic) of the skin's "system"
// and "button" roles, and the text anti-aliasing switch. Drawing itself is
// the UI kit's. Constant data and pure functions; any thread.
#pragma once

#include <span>
#include <string>

namespace zrn {

struct BuiltInFont {
  const char* family;  // family name the UI kit asks for
  const char* file;    // font file carried by the launcher
};

// The four built-in fonts in install order.
[[nodiscard]] std::span<const BuiltInFont> BuiltInFonts();

struct FontFamilies {
  std::string normal;
  std::string bold;
  std::string italic;

  bool operator==(const FontFamilies&) const = default;
};

inline constexpr char kSystemFontRole[] = "system";
inline constexpr char kButtonFontRole[] = "button";

// "system": Source Han Sans in every language.
[[nodiscard]] FontFamilies SystemFontFamilies();

// "button": Quadrat-Serial in English, Source Han Sans otherwise.
[[nodiscard]] FontFamilies ButtonFontFamilies(int languageType);

// Text anti-aliasing once the fonts are in place: on, unless a selector was
// given on the command line that is not exactly "text_anti_alias" or "taa".
[[nodiscard]] bool TextAntiAliasFor(bool selectorGiven, const std::string& selector);

}  // namespace zrn
