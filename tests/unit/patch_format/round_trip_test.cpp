// Generator -> appliers on seeded data: every pair must come back byte-exact
// through both appliers.
#include <gtest/gtest.h>

#include <random>

#include "patch/apply_patch_file.h"
#include "patch/apply_patch_in_memory.h"
#include "kit/base/exit_flag.h"
#include "patch/patch_format.h"
#include "tests/support/temp_folder.h"
#include "tools/publish/patch_generator.h"

namespace zrn::test {
namespace {

// Takes the low 8 bits of each draw, so a given seed always yields the same bytes.
std::string RandomBytes(std::mt19937* random, size_t length) {
  std::string bytes(length, '\0');
  for (char& byte : bytes) byte = static_cast<char>((*random)() & 0xff);
  return bytes;
}

// Text-like data with repeats, closer to real game files than pure noise.
std::string Structured(std::mt19937* random, size_t length) {
  // Seven tokens, matching the modulo 7 below.
  static const char* const words[] = {"mesh", "texture", "\x00\x00\x00\x01", "level_", "0123", "shader", "\xff\xfe"};
  std::string bytes;
  while (bytes.size() < length) bytes += words[(*random)() % 7];
  // Appending whole tokens usually overshoots, so the result is trimmed to exactly length.
  bytes.resize(length);
  return bytes;
}

// Takes bytes by value and returns the edited copy. Each edit either overwrites one byte, inserts
// 1 to 64 random bytes, or erases up to 64 bytes, and the loop stops early if the string becomes
// empty.
std::string Edited(std::mt19937* random, std::string bytes, int edits) {
  for (int i = 0; i < edits && !bytes.empty(); ++i) {
    // The loop guard keeps bytes non-empty, so at is always a valid position.
    const size_t at = (*random)() % bytes.size();
    switch ((*random)() % 3) {
      case 0:
        bytes[at] = static_cast<char>((*random)() & 0xff);
        break;
      case 1:
        bytes.insert(at, RandomBytes(random, 1 + (*random)() % 64));
        break;
      default:
        // erase shortens the count to what follows at, so an erase near the end removes fewer
        // bytes.
        bytes.erase(at, 1 + (*random)() % 64);
    }
  }
  return bytes;
}

struct Pair {
  std::string name;
  std::string old_bytes;
  std::string new_bytes;
};

std::vector<Pair> Pairs() {
  // A fixed seed makes every pair the same on each run, so a failure reproduces.
  std::mt19937 random(20240611);
  const std::string base = RandomBytes(&random, 200000);
  const std::string text = Structured(&random, 150000);
  // The cases cover empty sides, identity, scattered edits, a one-byte shift, a block inserted,
  // deleted or rotated, unrelated content and long zero runs.
  std::vector<Pair> pairs = {
      {"both empty", "", ""},
      {"empty old", "", RandomBytes(&random, 5000)},
      {"empty new", RandomBytes(&random, 5000), ""},
      {"one byte each", "a", "b"},
      {"identical", base, base},
      {"random edits", base, Edited(&random, base, 300)},
      {"shifted by one byte", base, "!" + base},
      {"block inserted", base, base.substr(0, 70000) + RandomBytes(&random, 9000) + base.substr(70000)},
      {"block deleted", base, base.substr(0, 50000) + base.substr(90000)},
      {"blocks moved", base, base.substr(120000) + base.substr(0, 120000)},
      {"unrelated", base.substr(0, 60000), RandomBytes(&random, 70000)},
      {"structured edits", text, Edited(&random, text, 200)},
      {"grown from repeats", std::string(40000, '\0'), std::string(30000, '\0') + "x" + std::string(50000, '\0')},
  };
  return pairs;
}

TEST(RoundTripTest, GeneratedPatchesRebuildTheNewFileWithBothAppliers) {
  TempFolder folder;
  // Resets the process-wide exit flag so these runs start without an exit requested.
  SetExitRequested(false);
  for (const Pair& pair : Pairs()) {
    // Tags every failure in this iteration with the pair's name.
    SCOPED_TRACE(pair.name);
    folder.WriteFile("old", pair.old_bytes);
    folder.WriteFile("new", pair.new_bytes);
    std::string error;
    // The patch file is then applied three ways: streamed with default buffers, streamed with
    // 997-byte buffers, and in memory.
    ASSERT_TRUE(publish::CreatePatchFile(folder.Join("old"), folder.Join("new"), folder.Join("p.patch"), &error))
        << error;
    int32_t detail = 0;
    // detail holds the applier's secondary code and is printed only on failure.
    ASSERT_EQ(ApplyPatchFile(folder.Join("old"), folder.Join("streamed"), folder.Join("p.patch"), &detail), 0)
        << detail;
    // Comparing with == inside EXPECT_TRUE reports only false on a mismatch, not both large
    // buffers.
    EXPECT_TRUE(folder.ReadFile("streamed") == pair.new_bytes);
    // Buffers far smaller than the runs: every difference and extra run is
    // produced in many chunks, with old-file reads crossing its end.
    ASSERT_EQ(ApplyPatchFileWithBuffers(folder.Join("old"), folder.Join("chunked"), folder.Join("p.patch"), &detail,
                                        997),
              0)
        << detail;
    EXPECT_TRUE(folder.ReadFile("chunked") == pair.new_bytes);
    ::testing::internal::CaptureStdout();
    // Stdout is captured around the in-memory applier and must stay empty.
    EXPECT_EQ(ApplyPatchInMemory(folder.Join("old"), folder.Join("in_memory"), folder.Join("p.patch")), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(folder.ReadFile("in_memory") == pair.new_bytes);
  }
}

// A 300000-byte file with 20 edits must patch in under 4000 bytes, and an unchanged file in under
// 1000.
TEST(RoundTripTest, SimilarFilesGiveSmallPatches) {
  std::mt19937 random(7);
  const std::string base = RandomBytes(&random, 300000);
  std::string patch, error;
  ASSERT_TRUE(publish::CreatePatchBytes(base, Edited(&random, base, 20), &patch, &error)) << error;
  EXPECT_LT(patch.size(), 4000u);
  ASSERT_TRUE(publish::CreatePatchBytes(base, base, &patch, &error)) << error;
  EXPECT_LT(patch.size(), 1000u);
}

// The file form gives the mapped new file's pages back as it goes (in steps of
// a few MiB), so the large case reads released pages again in the payload's
// passes; it must still write exactly what the in-memory form writes.
TEST(RoundTripTest, FileAndMemoryFormsWriteTheSameBytes) {
  TempFolder folder;
  SetExitRequested(false);
  std::mt19937 random(3);
  // size_t{7} << 20 is 7340032 bytes, the large case in the note above.
  for (const size_t size : {size_t{20000}, size_t{7} << 20}) {
    SCOPED_TRACE(size);
    const std::string old_bytes = RandomBytes(&random, size);
    std::string new_bytes = Edited(&random, old_bytes, 30);
    // Swapping the two halves moves the matching content far from its old offsets.
    new_bytes = new_bytes.substr(size / 2) + new_bytes.substr(0, size / 2);
    folder.WriteFile("old", old_bytes);
    folder.WriteFile("new", new_bytes);
    std::string patch, error;
    ASSERT_TRUE(publish::CreatePatchBytes(old_bytes, new_bytes, &patch, &error));
    ASSERT_TRUE(publish::CreatePatchFile(folder.Join("old"), folder.Join("new"), folder.Join("p.patch"), &error));
    // The byte form and the file form of the generator must give identical patches.
    EXPECT_TRUE(folder.ReadFile("p.patch") == patch);
    int32_t detail = 0;
    ASSERT_EQ(ApplyPatchFile(folder.Join("old"), folder.Join("out"), folder.Join("p.patch"), &detail), 0) << detail;
    EXPECT_TRUE(folder.ReadFile("out") == new_bytes);
  }
}

TEST(RoundTripTest, GeneratorReportsUnreadableInputsAndLeavesNoPartialPatch) {
  TempFolder folder;
  folder.WriteFile("old", "abc");
  std::string error;
  // A missing new file fails, and the error text contains the missing path.
  EXPECT_FALSE(publish::CreatePatchFile(folder.Join("old"), folder.Join("missing"), folder.Join("p.patch"), &error));
  EXPECT_NE(error.find("missing"), std::string::npos);
  // Writing into a folder that does not exist fails. Reading back either the patch or its .partial
  // name must then give an empty string.
  EXPECT_FALSE(publish::CreatePatchFile(folder.Join("old"), folder.Join("old"), folder.Join("no/p.patch"), &error));
  EXPECT_EQ(folder.ReadFile("p.patch"), "");
  EXPECT_EQ(folder.ReadFile("p.patch.partial"), "");
}

}  // namespace
}  // namespace zrn::test
