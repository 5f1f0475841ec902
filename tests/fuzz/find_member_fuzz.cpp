// The member search of the display configuration and the gate answers on
// any JSON document. The first line of the input is the name looked for; the
// rest is the document.
#include <string>

#include "config/json_member.h"
#include "files/json_util.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [name_part, document] = zrn::fuzz::SplitAt(zrn::fuzz::AsText(data, size), "\n");
  // The search takes a C string: the name ends at a NUL.
  const std::string name(std::string(name_part).c_str());
  Json::Value value;
  if (!zrn::ParseJson(std::string(document), &value)) return 0;
  const Json::Value* found = zrn::FindMember(value, name.c_str());
  if (found != nullptr && found->isNull()) zrn::fuzz::Fail("a null member was found");
  if (found == nullptr && value.isObject() && value.isMember(name) && !value[name].isNull()) {
    zrn::fuzz::Fail("a top-level member was missed");
  }
  std::string text;
  (void)zrn::StringMember(value, name.c_str(), &text);
  return 0;
}
