/*
 * Compares the embedded fixture with the file it was built from, read in binary so zero bytes
 * count.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "zrn_embedded/embed_fixture.h"

namespace {

TEST(EmbedFile, BytesMatchTheSourceFileIncludingZeros) {
  std::ifstream in(ZRN_EMBED_FIXTURE_PATH, std::ios::binary);
  std::ostringstream expected;
  expected << in.rdbuf();
  ASSERT_FALSE(expected.str().empty());
  EXPECT_EQ(zrn::embedded::embed_fixture(), expected.str());
}

}  // namespace
