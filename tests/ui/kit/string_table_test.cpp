/*
 * Tests of StringTable's text loading: a parameterised table of one-line cases, each loading a
 * text and looking up one id, plus a test of overrides.
 */
#include "kit/base/string_table.h"

#include <gtest/gtest.h>

namespace kit::ui {
namespace {

struct Case {
  const char* name;
  const char* file;
  const char* id;
  const char* expected;
};

class StringTableFormat : public ::testing::TestWithParam<Case> {};

TEST_P(StringTableFormat, LooksUp) {
  StringTable table;
  table.LoadText(GetParam().file);
  EXPECT_EQ(table.Lookup(GetParam().id), GetParam().expected);
}

// Each case's name field becomes its test name suffix, such as .../bom. Cases expecting "" show
// rejected lines. A second '=' drops the line, and a leading ';' makes it a comment. A line
// without '=' is skipped while the next line still loads.
INSTANTIATE_TEST_SUITE_P(
    Lines, StringTableFormat,
    ::testing::Values(Case{"plain", "STRING_A=Alpha\n", "STRING_A", "Alpha"},
                      Case{"trimmed", "  STRING_A  =  Alpha  \r\n", "STRING_A", "Alpha"},
                      Case{"bom", "\xEF\xBB\xBFSTRING_A=Alpha", "STRING_A", "Alpha"},
                      Case{"two_equals_ignored", "STRING_A=a=b\n", "STRING_A", ""},
                      Case{"comment_id_ignored", ";STRING_A=Alpha\n", ";STRING_A", ""},
                      Case{"later_wins", "STRING_A=one\nSTRING_A=two\n", "STRING_A", "two"},
                      Case{"escapes_expanded", "STRING_A=up\\ndown\\rend\n", "STRING_A", "up\ndown\rend"},
                      Case{"control_chars_trimmed", "\tSTRING_A=Alpha\x01\n", "STRING_A", "Alpha"},
                      Case{"missing_id", "STRING_A=Alpha\n", "STRING_B", ""},
                      Case{"no_equals_ignored", "STRING_A\nSTRING_B=b\n", "STRING_B", "b"}),
    [](const auto& info) { return std::string(info.param.name); });

// SetOverride on STRING_B, which no loaded text defines, has no effect. Overrides expand escapes
// like loaded text, and the second LoadText discards the override on STRING_A.
TEST(StringTable, OverrideAppliesOnlyToLoadedIdsAndLoadClearsIt) {
  StringTable table;
  table.LoadText("STRING_A=Alpha\n");
  table.SetOverride("STRING_A", "Over\\nride");
  table.SetOverride("STRING_B", "Beta");
  EXPECT_EQ(table.Lookup("STRING_A"), "Over\nride");
  EXPECT_EQ(table.Lookup("STRING_B"), "");  // the main table decides whether an id exists
  table.LoadText("STRING_A=Again\n");
  EXPECT_EQ(table.Lookup("STRING_A"), "Again");
}

}  // namespace
}  // namespace kit::ui
