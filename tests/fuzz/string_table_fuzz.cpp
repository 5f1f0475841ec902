// The language file parser ("lang/<code>.ini"): every kept entry has a
// trimmed, non-empty id without "=" or ";", and overrides show only for ids
// the file has.
#include <string>

#include "kit/base/string_table.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Trimmed(const std::string& text) {
  auto blank = [](char c) { return c == ' ' || static_cast<unsigned char>(c) < 30; };
  return text.empty() || (!blank(text.front()) && !blank(text.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kit::StringTable table;
  table.LoadText(std::string(zrn::fuzz::AsText(data, size)));
  for (const std::string& id : table.Ids()) {
    if (id.empty() || !Trimmed(id) || id.find_first_of("=;\n") != std::string::npos) {
      zrn::fuzz::Fail("an id that no line of a language file can give");
    }
    if (!table.Contains(id)) zrn::fuzz::Fail("a listed id is missing");
    (void)table.Lookup(id);
  }
  constexpr char kOverridden[] = "STRING_FUZZ_OVERRIDE";
  table.SetOverride(kOverridden, "x\\ny");
  if (table.Contains(kOverridden) != (table.Lookup(kOverridden) == "x\ny")) {
    zrn::fuzz::Fail("an override shows for an id the file lacks");
  }
  return 0;
}
