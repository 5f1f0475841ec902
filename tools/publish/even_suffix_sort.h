// Sorting the suffixes of a byte string that start at even offsets: a sparse
// suffix array of 4 bytes per two text bytes, half of a full one. Built in
// linear time with SA-IS over the text read as pairs of bytes (an alphabet of
// 65 793 symbols), which an 8-bit suffix sorter cannot do.
// Stateless; any thread. Extra memory beyond the result: a few hundred KiB on
// varied text; up to 2 bytes per text byte on highly repetitive text.
#pragma once

#include <cstdint>
#include <vector>

namespace zrn::publish {

// The even offsets 0, 2, 4, ... below `length`, ordered by the suffix of
// `text` each starts (byte-wise, a proper prefix first). `length` must not
// exceed 2147483647. Throws std::bad_alloc when memory runs out.
std::vector<int32_t> SortEvenSuffixes(const uint8_t* text, int64_t length);

}  // namespace zrn::publish
