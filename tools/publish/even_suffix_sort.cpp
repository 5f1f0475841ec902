#include "tools/publish/even_suffix_sort.h"

#include <algorithm>

namespace zrn::publish {
namespace {

constexpr int32_t kEmpty = -1;

// The text read as pairs of bytes and ended by the sentinel 0, the smallest
// symbol. A lone last byte sorts below every pair that starts with it, as a
// proper prefix does.
class PairText {
 public:
  static constexpr int32_t kAlphabet = 1 + 255 * 257 + 256 + 1;

  PairText(const uint8_t* bytes, int64_t length) : bytes_(bytes), length_(length) {}
  int32_t size() const { return static_cast<int32_t>((length_ + 1) / 2 + 1); }
  int32_t operator[](int32_t i) const {
    const int64_t at = int64_t{i} * 2;
    if (at >= length_) return 0;
    const int32_t first = 1 + bytes_[at] * 257;
    return at + 1 == length_ ? first : first + 1 + bytes_[at + 1];
  }

 private:
  const uint8_t* bytes_;
  int64_t length_;
};

// A reduced text of a deeper level, ended by its own unique 0.
class NameText {
 public:
  explicit NameText(const int32_t* names) : names_(names) {}
  int32_t operator[](int32_t i) const { return names_[i]; }

 private:
  const int32_t* names_;
};

// S (smaller than the suffix after it) or L type of every suffix, one bit each.
class SuffixTypes {
 public:
  template <class Text>
  SuffixTypes(const Text& text, int32_t size) : words_((static_cast<size_t>(size) + 63) / 64) {
    Mark(size - 1);
    for (int32_t i = size - 2; i >= 0; --i) {
      if (text[i] < text[i + 1] || (text[i] == text[i + 1] && IsS(i + 1))) Mark(i);
    }
  }
  bool IsS(int32_t i) const { return (words_[static_cast<size_t>(i) >> 6] >> (i & 63)) & 1; }
  // Leftmost S: an S suffix right after an L suffix.
  bool IsLms(int32_t i) const { return i > 0 && IsS(i) && !IsS(i - 1); }

 private:
  void Mark(int32_t i) { words_[static_cast<size_t>(i) >> 6] |= uint64_t{1} << (i & 63); }
  std::vector<uint64_t> words_;
};

// The first (or one past the last) slot of each symbol's bucket.
template <class Text>
void FindBuckets(const Text& text, int32_t size, std::vector<int32_t>* buckets, bool ends) {
  std::fill(buckets->begin(), buckets->end(), 0);
  for (int32_t i = 0; i < size; ++i) ++(*buckets)[text[i]];
  int32_t sum = 0;
  for (int32_t& bucket : *buckets) {
    sum += bucket;
    bucket = ends ? sum : sum - bucket;
  }
}

// From sorted LMS suffixes, places every L suffix, then every S suffix.
template <class Text>
void Induce(const Text& text, const SuffixTypes& types, int32_t* order, int32_t size,
            std::vector<int32_t>* buckets) {
  FindBuckets(text, size, buckets, false);
  for (int32_t i = 0; i < size; ++i) {
    const int32_t before = order[i] - 1;
    if (order[i] > 0 && !types.IsS(before)) order[(*buckets)[text[before]]++] = before;
  }
  FindBuckets(text, size, buckets, true);
  for (int32_t i = size - 1; i >= 0; --i) {
    const int32_t before = order[i] - 1;
    if (order[i] > 0 && types.IsS(before)) order[--(*buckets)[text[before]]] = before;
  }
}

template <class Text>
bool SameLmsSubstring(const Text& text, const SuffixTypes& types, int32_t a, int32_t b) {
  for (int32_t d = 0;; ++d) {
    if (text[a + d] != text[b + d] || types.IsS(a + d) != types.IsS(b + d)) return false;
    if (d > 0 && (types.IsLms(a + d) || types.IsLms(b + d))) return true;
  }
}

// Names the sorted LMS substrings (held in order[0, count)) and leaves the
// reduced text, in text order, in order[size - count, size). Returns the
// number of distinct names.
template <class Text>
int32_t NameLmsSubstrings(const Text& text, const SuffixTypes& types, int32_t* order, int32_t size, int32_t count) {
  std::fill(order + count, order + size, kEmpty);
  int32_t names = 0;
  int32_t previous = kEmpty;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t position = order[i];
    if (previous == kEmpty || !SameLmsSubstring(text, types, position, previous)) {
      ++names;
      previous = position;
    }
    // LMS positions are at least two apart, so halving keeps them distinct.
    order[count + position / 2] = names - 1;
  }
  for (int32_t i = size - 1, j = size - 1; i >= count; --i) {
    if (order[i] != kEmpty) order[j--] = order[i];
  }
  return names;
}

// SA-IS (Nong, Zhang and Chan): `text` of `size` symbols below `alphabet`,
// its last symbol a unique 0; the sorted suffixes go to order[0, size).
template <class Text>
void SortSuffixes(const Text& text, int32_t* order, int32_t size, int32_t alphabet) {
  const SuffixTypes types(text, size);
  std::vector<int32_t> buckets(static_cast<size_t>(alphabet));

  // Sort the LMS substrings by inducing from their unsorted starts.
  FindBuckets(text, size, &buckets, true);
  std::fill(order, order + size, kEmpty);
  for (int32_t i = 1; i < size; ++i) {
    if (types.IsLms(i)) order[--buckets[text[i]]] = i;
  }
  Induce(text, types, order, size, &buckets);
  int32_t count = 0;
  for (int32_t i = 0; i < size; ++i) {
    if (types.IsLms(order[i])) order[count++] = order[i];
  }

  // Sort the LMS suffixes: directly when the names are distinct, else recurse.
  const int32_t names = NameLmsSubstrings(text, types, order, size, count);
  int32_t* reduced = order + size - count;
  if (names < count) {
    SortSuffixes(NameText(reduced), order, count, names);
  } else {
    for (int32_t i = 0; i < count; ++i) order[reduced[i]] = i;
  }

  // Induce every suffix from the sorted LMS suffixes.
  for (int32_t i = 1, j = 0; i < size; ++i) {
    if (types.IsLms(i)) reduced[j++] = i;
  }
  for (int32_t i = 0; i < count; ++i) order[i] = reduced[order[i]];
  std::fill(order + count, order + size, kEmpty);
  FindBuckets(text, size, &buckets, true);
  for (int32_t i = count - 1; i >= 0; --i) {
    const int32_t position = order[i];
    order[i] = kEmpty;
    order[--buckets[text[position]]] = position;
  }
  Induce(text, types, order, size, &buckets);
}

}  // namespace

std::vector<int32_t> SortEvenSuffixes(const uint8_t* text, int64_t length) {
  if (length <= 0) return {};
  const PairText pairs(text, length);
  std::vector<int32_t> order(static_cast<size_t>(pairs.size()));
  SortSuffixes(pairs, order.data(), pairs.size(), PairText::kAlphabet);
  // order[0] is the sentinel; pair i starts at byte 2 i.
  for (size_t i = 1; i < order.size(); ++i) order[i - 1] = order[i] * 2;
  order.pop_back();
  return order;
}

}  // namespace zrn::publish
