/*
 * Checks which font families each language's buttons use and when text anti-aliasing is on.
 */
#include "config/font_roles.h"

#include <gtest/gtest.h>

namespace zrn {
namespace {

TEST(FontRoles, ButtonFontsAreQuadratInEnglishOnly) {
  const FontFamilies quadrat{"Quadrat-Serial", "Quadrat-Serial", "Quadrat-Serial"};
  const FontFamilies sourceHan{"思源黑体 CN Regular", "思源黑体 CN Bold", "思源黑体 CN Regular"};
  // Only index 0 gets Quadrat-Serial. The other indices tried, and the system role, get the 思源黑体
  // families.
  EXPECT_EQ(ButtonFontFamilies(0), quadrat);
  for (int language : {1, 4, 13, 14, 16}) EXPECT_EQ(ButtonFontFamilies(language), sourceHan) << language;
  EXPECT_EQ(SystemFontFamilies(), sourceHan);
}

TEST(FontRoles, AntiAliasingSelector) {
  // Once the first argument is true, only the exact words "taa" and "text_anti_alias" keep
  // anti-aliasing on. Case and shortened forms both matter.
  EXPECT_TRUE(TextAntiAliasFor(false, ""));
  EXPECT_TRUE(TextAntiAliasFor(true, "taa"));
  EXPECT_TRUE(TextAntiAliasFor(true, "text_anti_alias"));
  EXPECT_FALSE(TextAntiAliasFor(true, "TAA"));
  EXPECT_FALSE(TextAntiAliasFor(true, "aa"));
}

}  // namespace
}  // namespace zrn
