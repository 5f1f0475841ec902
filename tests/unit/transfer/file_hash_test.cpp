/*
 * Checks FileHash, which can hash the front of a file ahead in steps with HashUpTo and then hash
 * the rest in Finish. Each result is compared with Md5Hex of the whole content. A step behind an
 * earlier one is ignored, a step past the end makes Finish return empty text, and a missing file
 * gives no digest.
 */
#include "transfer/file_hash.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "files/md5.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

std::string Bytes(size_t size) {
  // The fixed seed gives the same content on every run; each byte is the low 8 bits of a draw.
  std::mt19937 generator(11);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
  return bytes;
}

struct StepCase {
  const char* name;
  size_t size;
  std::vector<int64_t> steps;  // HashUpTo calls, in order
};

class FileHashTest : public ::testing::TestWithParam<StepCase> {};

// However the front is hashed ahead, the digest is the whole file's,
// including any bytes past the last step.
TEST_P(FileHashTest, StepsGiveTheWholeFilesDigest) {
  test::TempFolder temp;
  const std::string bytes = Bytes(GetParam().size);
  temp.WriteFile("f.bin", bytes);
  FileHash hash;
  // ASSERT stops at the first failed step, so Finish is only checked after steps that all
  // succeeded.
  for (int64_t step : GetParam().steps) ASSERT_TRUE(hash.HashUpTo(temp.Join("f.bin"), step));
  EXPECT_EQ(hash.Finish(temp.Join("f.bin")), Md5Hex(bytes));
}

// The two equal 1048576 steps show a repeated position adds nothing; 2500001 ends off any round
// size; 1000 after 2000000 goes backward.
INSTANTIATE_TEST_SUITE_P(Cases, FileHashTest,
                         ::testing::Values(StepCase{"NoStep", 3000000, {}},
                                           StepCase{"EmptyFile", 0, {}},
                                           StepCase{"SeveralSteps", 3000000, {1048576, 1048576, 2097152, 2500001}},
                                           StepCase{"StepToTheEnd", 3000000, {3000000}},
                                           StepCase{"BackwardStepIsIgnored", 3000000, {2000000, 1000}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileHashTest, StepPastTheEndMakesTheHashUnusable) {
  test::TempFolder temp;
  temp.WriteFile("f.bin", Bytes(1000));
  FileHash hash;
  // The step runs past the file's 1000 bytes, so Finish gives empty text even though the file can
  // be read.
  EXPECT_FALSE(hash.HashUpTo(temp.Join("f.bin"), 2000));
  EXPECT_EQ(hash.Finish(temp.Join("f.bin")), "");
}

TEST(FileHashTest, MissingFileGivesNoDigest) {
  test::TempFolder temp;
  FileHash hash;
  EXPECT_EQ(hash.Finish(temp.Join("missing.bin")), "");
}

}  // namespace
}  // namespace zrn
