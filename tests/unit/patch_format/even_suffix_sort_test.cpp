// The sparse suffix sorter against a plain comparison sort of the same
// suffixes, on texts that exercise each way SA-IS can go wrong: ties across
// many levels of recursion, the largest pair symbols, odd lengths whose last
// byte stands alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string_view>

#include "tools/publish/even_suffix_sort.h"

namespace zrn::test {
namespace {

// Reference order: even offsets only, sorted by comparing whole suffixes, so a suffix that is a
// prefix of another comes first.
std::vector<int32_t> SortedByComparison(const std::string& text) {
  std::vector<int32_t> offsets;
  for (size_t i = 0; i < text.size(); i += 2) offsets.push_back(static_cast<int32_t>(i));
  const std::string_view view(text);
  // Without the casts a signed char would sort 0xff before 0x00, unlike the sorter's uint8_t
  // input.
  std::sort(offsets.begin(), offsets.end(), [&](int32_t a, int32_t b) {
    const auto suffix = [&](int32_t at) { return view.substr(static_cast<size_t>(at)); };
    // Byte-wise, as unsigned values.
    return std::lexicographical_compare(suffix(a).begin(), suffix(a).end(), suffix(b).begin(), suffix(b).end(),
                                        [](char x, char y) { return uint8_t(x) < uint8_t(y); });
  });
  return offsets;
}

// Seeded, so every run gets the same text; each byte falls in 0 to alphabet - 1.
std::string Random(uint32_t seed, size_t length, int alphabet) {
  std::mt19937 random(seed);
  std::string text(length, '\0');
  for (char& byte : text) byte = static_cast<char>(random() % alphabet);
  return text;
}

// Repeats unit and cuts the text to exactly length, so the last copy may be partial, as with "ab"
// at 1999 bytes.
std::string Repeated(std::string_view unit, size_t length) {
  std::string text;
  while (text.size() < length) text += unit;
  text.resize(length);
  return text;
}

TEST(EvenSuffixSortTest, OrdersEvenSuffixesAsAComparisonSortDoes) {
  struct Case {
    const char* name;
    std::string text;
  };
  std::string highest = Repeated("\xff", 1001);
  // 1200 zero bytes then 801 random ones, 2001 in all, so the last byte stands alone.
  std::string runs_then_noise = Repeated(std::string(5, '\0'), 1200) + Random(5, 801, 256);
  const Case cases[] = {
      {"one byte", "x"},
      {"two bytes", "ba"},
      {"a lone last byte below the pairs it starts", "aaabaaaba"},
      {"zeros, odd length", std::string(2001, '\0')},
      {"zeros, even length", std::string(2000, '\0')},
      {"highest bytes", highest},
      {"period of two", Repeated("ab", 1999)},
      {"period of three", Repeated("abc", 2500)},
      {"period of seven with a change", Repeated("mesh_01", 2400) + "X" + Repeated("mesh_01", 700)},
      {"runs then noise", runs_then_noise},
      {"two symbols", Random(1, 3001, 2)},
      {"four symbols", Random(2, 4000, 4)},
      {"all bytes", Random(3, 100001, 256)},
  };
  for (const Case& c : cases) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.text.data());
    EXPECT_EQ(publish::SortEvenSuffixes(bytes, static_cast<int64_t>(c.text.size())), SortedByComparison(c.text))
        << c.name;
  }
  // A null text of length zero yields no offsets.
  EXPECT_TRUE(publish::SortEvenSuffixes(nullptr, 0).empty());
}

}  // namespace
}  // namespace zrn::test
