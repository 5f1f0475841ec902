// Both appliers on hand-made payloads: the format's edge cases and one small
// case for every refusal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "files/confined_folder.h"
#include "patch/apply_patch_file.h"
#include "patch/apply_patch_in_memory.h"
#include "kit/base/exit_flag.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/patch_format/patch_bytes.h"

namespace zrn::test {
namespace {

// One payload run through both appliers. Result and detail are what ApplyPatchFile returns and
// reports, and memory_output is what ApplyPatchInMemory prints, with "{patch}" standing for the
// patch's path.
struct ApplyCase {
  const char* name;
  std::string old_bytes;
  std::string payload;
  int32_t result;            // streaming
  // Written to ApplyPatchFile's detail output: 0, an errno value or a kDetail code.
  int32_t detail;
  std::string memory_output;  // what the in-memory applier prints; empty on success
  std::string new_bytes;      // expected output when result is 0
};

// Adds b to a byte by byte, wrapping modulo 256, as a difference run adds difference bytes to old
// bytes; b must be at least as long as a. For example, Add("0123", diff4) gives "1234".
std::string Add(const std::string& a, const std::string& b) {
  std::string sum = a;
  for (size_t i = 0; i < sum.size(); ++i) sum[i] = static_cast<char>(sum[i] + b[i]);
  return sum;
}

// A payload starts with the magic "BSDIFN40" and three 8-byte numbers, a 32-byte header. The case
// names call these numbers C, D and N: control length, difference length and new size. Each
// control entry {x, y, z} adds x difference bytes to x old bytes, copies y extra bytes, then moves
// the old position by z. The classic magic is refused.
std::vector<ApplyCase> Cases() {
  // Ten bytes, so old positions 0 to 9 are valid and the cases can step past either end.
  const std::string old_bytes = "0123456789";
  // {4, 2, 0} turns "0123" into "1234" and appends "xy". After {0, 0, 8} the old position is 8, so
  // four difference bytes land on "89" and then on nothing, where they come out unchanged. With
  // zero difference bytes, {2, 0, 3} copies "01" and moves from 2 to 5, {2, 0, -4} copies "56" and
  // moves from 7 to 3, and {2, 0, 0} copies "34", giving "015634". Positions -2 and -1 likewise
  // read as zero.
  const std::string diff4 = std::string("\x01\x01\x01\x01", 4);
  // Refusals: the fseeko offsets are the header plus what precedes the block, 56 = 32 + a 24-byte
  // control block that is absent, and 61 = 32 + one 24-byte entry + 5 absent difference bytes. A
  // single entry with x = 1 falls short of N = 2, so the control block runs out. x = 4 against two
  // difference bytes, and y = 3 against two extra bytes, run out of their blocks mid-run.
  return {
      {"N = 0 with no entries", old_bytes, PayloadSpec{{}, "", "", 0}.Build(), 0, 0, "", ""},
      {"C = D = N = 0 on an empty old file", "", "BSDIFN40" + Int8(0) + Int8(0) + Int8(0), 0, 0, "", ""},
      {"difference then extra", old_bytes, PayloadSpec{{{4, 2, 0}}, diff4, "xy", 6}.Build(), 0, 0, "",
       Add("0123", diff4) + "xy"},
      {"old position past the old file's end keeps the difference bytes",
       old_bytes, PayloadSpec{{{0, 0, 8}, {4, 0, 0}}, diff4, "", 4}.Build(), 0, 0, "",
       Add("89", diff4) + diff4.substr(2)},
      {"negative z moves the old position backwards", old_bytes,
       PayloadSpec{{{2, 0, 3}, {2, 0, -4}, {2, 0, 0}}, std::string(6, '\0'), "", 6}.Build(), 0, 0, "",
       "015634"},
      {"negative old position reads no old bytes", old_bytes,
       PayloadSpec{{{0, 0, -2}, {4, 0, 0}}, diff4, "", 4}.Build(), 0, 0, "", Add(std::string("\0\0", 2) + "01", diff4)},
      {"classic magic", old_bytes, PayloadSpec{{}, "", "", 0, "BSDIFF40"}.Build(), kApplyBadHeader, 0,
       "Corrupt patch\n", ""},
      {"payload of 31 bytes", old_bytes, std::string("BSDIFN40") + std::string(23, '\0'), kApplyBadHeader, 0,
       "fread({patch})", ""},
      {"negative N", old_bytes, PayloadSpec{{}, "", "", -3}.Build(), kApplyBadHeader, 0, "Corrupt patch\n", ""},
      {"N out of range", old_bytes, "BSDIFN40" + Int8(0) + Int8(0) + RawInt8(uint64_t{1} << 32), kApplyBadHeader, 0,
       "Corrupt patch\n", ""},
      {"control block past the payload", old_bytes, PayloadSpec{{}, "", "", 1, "BSDIFN40", 24}.Build(),
       kApplyControlPastPayload, 0, "fseeko(patchfile, 56)bapatch failed:", ""},
      {"difference block past the payload", old_bytes, PayloadSpec{{{1, 0, 0}}, "", "", 1, "BSDIFN40", {}, 5}.Build(),
       kApplyDifferencePastPayload, 0, "fseeko(patchfile, 61)bapatch failed:", ""},
      {"control block ends inside an entry", old_bytes,
       PayloadSpec{{{1, 0, 0}}, "a", "", 2}.Build(), kApplyFailed, kDetailControlTruncated,
       "Corrupt patch\nbapatch failed:", ""},
      {"control length not a whole entry", old_bytes,
       PayloadSpec{{{1, 0, 0}}, "a", "", 1, "BSDIFN40", 16}.Build(), kApplyFailed, kDetailControlTruncated,
       "Corrupt patch\nbapatch failed:", ""},
      {"negative x", old_bytes, PayloadSpec{{{-1, 1, 0}}, "", "a", 1}.Build(), kApplyFailed,
       kDetailBadDifferenceLength, "Corrupt patch\nbapatch failed:", ""},
      {"negative y", old_bytes, PayloadSpec{{{0, -1, 0}}, "", "", 1}.Build(), kApplyFailed,
       kDetailBadDifferenceLength, "Corrupt patch\nbapatch failed:", ""},
      {"x past N", old_bytes, PayloadSpec{{{3, 0, 0}}, "abc", "", 2}.Build(), kApplyFailed,
       kDetailBadDifferenceLength, "Corrupt patch\nbapatch failed:", ""},
      {"z out of range", old_bytes,
       "BSDIFN40" + Int8(24) + Int8(1) + Int8(1) + Int8(1) + Int8(0) + RawInt8(uint64_t{1} << 35) + "a",
       kApplyFailed, kDetailBadDifferenceLength, "Corrupt patch\nbapatch failed:", ""},
      {"difference run would read into the extra block", old_bytes,
       PayloadSpec{{{4, 0, 0}}, "ab", "cd", 4}.Build(), kApplyFailed, kDetailDifferenceRunFailed,
       "Corrupt patch\nbapatch failed:", ""},
      {"y past N", old_bytes, PayloadSpec{{{1, 2, 0}}, "a", "bc", 2}.Build(), kApplyFailed, kDetailExtraPastEnd,
       "Corrupt patch\nbapatch failed:", ""},
      {"extra block exhausted", old_bytes, PayloadSpec{{{0, 3, 0}}, "", "ab", 3}.Build(), kApplyFailed,
       kDetailExtraRunFailed, "Corrupt patch\nbapatch failed:", ""},
  };
}

class ApplyPatchTest : public ::testing::Test {
 protected:
  // The exit flag is process-wide; clearing it before and after each test keeps a test that sets
  // it from stopping another test's applies.
  void SetUp() override { SetExitRequested(false); }
  void TearDown() override { SetExitRequested(false); }

  TempFolder folder_;
};

TEST_F(ApplyPatchTest, BothAppliersAgreeOnEveryCase) {
  // All cases share one folder. The old file and the patch are rewritten each time, and the
  // streaming output "new" and the in-memory output "new2" are kept apart.
  for (const ApplyCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    folder_.WriteFile("old", c.old_bytes);
    folder_.WriteFile("p.patch", PatchFileBytes(c.payload));
    // 99 is no expected value, so a run that never writes detail fails the comparison.
    int32_t detail = 99;
    EXPECT_EQ(ApplyPatchFile(folder_.Join("old"), folder_.Join("new"), folder_.Join("p.patch"), &detail), c.result);
    EXPECT_EQ(detail, c.detail);
    if (c.result == 0) {
      EXPECT_EQ(folder_.ReadFile("new"), c.new_bytes);
    }

    ::testing::internal::CaptureStdout();
    const int32_t memory = ApplyPatchInMemory(folder_.Join("old"), folder_.Join("new2"), folder_.Join("p.patch"));
    std::string printed = ::testing::internal::GetCapturedStdout();
    std::string expected = c.memory_output;
    // 7 is the length of "{patch}".
    if (const size_t at = expected.find("{patch}"); at != std::string::npos) {
      expected.replace(at, 7, folder_.Join("p.patch"));
    }
    // The in-memory applier only tells success from failure; its printed text carries the reason.
    EXPECT_EQ(memory, c.result == 0 ? 0 : -1);
    EXPECT_EQ(printed, expected);
    if (c.result == 0) {
      EXPECT_EQ(folder_.ReadFile("new2"), c.new_bytes);
    }
  }
}

// The payload's new size is 2 while the caller asks for 3. The 8-byte buffer is large enough, so
// only the mismatch causes the refusal; no old bytes are given.
TEST_F(ApplyPatchTest, NewSizeMustMatchWhatTheCallerExpects) {
  const std::string payload = PayloadSpec{{{0, 2, 0}}, "", "ab", 2}.Build();
  std::string out(8, '\0');
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(ApplyPayloadInMemory(reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), nullptr, 0,
                                    reinterpret_cast<uint8_t*>(out.data()), 3));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Corrupt param of newsize\n");
}

// A missing patch carries ENOENT in detail, while one that is not a patch carries 0. The in-memory
// applier prints nothing for patch problems and names the path for old or new ones. Naming the old
// file as the new one is refused, and the final check shows the old file untouched.
TEST_F(ApplyPatchTest, FileProblemsHaveTheirOwnResults) {
  folder_.WriteFile("old", "abc");
  folder_.WriteFile("p.patch", PatchFileBytes(PayloadSpec{{{0, 1, 0}}, "", "z", 1}.Build()));
  folder_.WriteFile("garbage.patch", "not a patch at all");
  struct Case {
    const char* name;
    std::string old_path, new_path, patch_path;
    int32_t result, detail;
    std::string memory_output;
  };
  const Case cases[] = {
      {"patch missing", folder_.Join("old"), folder_.Join("new"), folder_.Join("none.patch"), kApplyPatchUnreadable,
       ENOENT, ""},
      {"patch unreadable", folder_.Join("old"), folder_.Join("new"), folder_.Join("garbage.patch"),
       kApplyPatchUnreadable, 0, ""},
      {"old missing", folder_.Join("none"), folder_.Join("new"), folder_.Join("p.patch"), kApplyOldUnopenable, 0,
       "old file: " + folder_.Join("none")},
      {"new in a missing folder", folder_.Join("old"), folder_.Join("no/new"), folder_.Join("p.patch"),
       kApplyNewUncreatable, 0, "failed to write new file: " + folder_.Join("no/new")},
      {"new is the old file", folder_.Join("old"), folder_.Join("old"), folder_.Join("p.patch"),
       kApplyNewUncreatable, 0, "failed to write new file: " + folder_.Join("old")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t detail = 99;
    EXPECT_EQ(ApplyPatchFile(c.old_path, c.new_path, c.patch_path, &detail), c.result);
    EXPECT_EQ(detail, c.detail);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ApplyPatchInMemory(c.old_path, c.new_path, c.patch_path), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.memory_output);
  }
  EXPECT_EQ(folder_.ReadFile("old"), "abc");
}

// A new file this machine cannot hold (no space, no room to create it) is
// told apart from a patch or an old file at fault: the caller keeps the patch.
TEST_F(ApplyPatchTest, AFailedWriteOfTheNewFileHasItsOwnResult) {
  folder_.WriteFile("old", "abc");
  folder_.WriteFile("p.patch", PatchFileBytes(PayloadSpec{{{0, 1, 0}}, "", "z", 1}.Build()));
  folder_.WriteFile("bad.patch", PatchFileBytes(PayloadSpec{{}, "", "", 0, "BSDIFF40"}.Build()));
  // Opens of the new file: how it is made (the look for an existing one finds nothing).
  const auto writesFail = [] { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); };
  // Makes an opener that fails the way open does: it sets errno and returns -1.
  const auto fails = [](int error) {
    return [error] {
      errno = error;
      return -1;
    };
  };
  struct Case {
    const char* name;
    const char* patch;
    std::function<int()> create;
    int32_t result, detail, memory;
  };
  const Case cases[] = {
      {"writes fail: disk full", "p.patch", writesFail, kApplyNewWriteFailed, ENOSPC, kInMemoryNewWriteFailed},
      {"creating fails: disk full", "p.patch", fails(ENOSPC), kApplyNewWriteFailed, ENOSPC, kInMemoryNewWriteFailed},
      {"creating fails: quota", "p.patch", fails(EDQUOT), kApplyNewWriteFailed, EDQUOT, kInMemoryNewWriteFailed},
      {"creating fails: I/O error", "p.patch", fails(EIO), kApplyNewWriteFailed, EIO, kInMemoryNewWriteFailed},
      {"creating refused", "p.patch", fails(EACCES), kApplyNewUncreatable, 0, kInMemoryFailed},
      {"corrupt patch, writes would fail", "bad.patch", writesFail, kApplyBadHeader, 0, kInMemoryFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatchFiles files = PatchFiles::ByPath(folder_.Join("old"), folder_.Join("new"), folder_.Join(c.patch));
    // Captures the case by reference, which stays alive for the whole iteration.
    files.openNew = [&c](int flags) {
      if ((flags & O_PATH) != 0) {
        errno = ENOENT;
        return -1;
      }
      return c.create();
    };
    // Reports removal as done without touching the disk.
    files.removeNew = [] { return true; };
    int32_t detail = 99;
    // Out-of-space, quota and I/O errors give kApplyNewWriteFailed with the errno in detail. A
    // refused creation stays kApplyNewUncreatable with 0, and a corrupt header is reported as such
    // even though the new file could not have been written.
    EXPECT_EQ(ApplyPatchFile(files, &detail), c.result);
    EXPECT_EQ(detail, c.detail);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ApplyPatchInMemory(files), c.memory);
    (void)::testing::internal::GetCapturedStdout();
    // ApplyFailedLocally holds exactly for the results whose in-memory counterpart is
    // kInMemoryNewWriteFailed.
    EXPECT_TRUE(ApplyFailedLocally(c.result) == (c.memory == kInMemoryNewWriteFailed));
  }
  EXPECT_EQ(folder_.ReadFile("old"), "abc");
}

TEST_F(ApplyPatchTest, NewFileTakesTheOldFilesPermissionsAndReplacesAnExistingOne) {
  folder_.WriteFile("old", "abc");
  ASSERT_EQ(::chmod(folder_.Join("old").c_str(), 0755), 0);
  folder_.WriteFile("new", "a much longer stale content");
  // Three zero difference bytes copy the old file unchanged. The stale new file is longer, so any
  // leftover bytes would fail the "abc" check.
  folder_.WriteFile("p.patch", PatchFileBytes(PayloadSpec{{{3, 0, 0}}, std::string(3, '\0'), "", 3}.Build()));
  int32_t detail = 0;
  ASSERT_EQ(ApplyPatchFile(folder_.Join("old"), folder_.Join("new"), folder_.Join("p.patch"), &detail), 0);
  EXPECT_EQ(folder_.ReadFile("new"), "abc");
  struct stat info {};
  ASSERT_EQ(::stat(folder_.Join("new").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
}

// Files opened below their folders: a link on the way to any of the three is
// not followed, a new file that is the old one under another name (a hard
// link) is not emptied, and a link in the new file's place is replaced, not
// written through. Both appliers.
TEST_F(ApplyPatchTest, FilesBelowFoldersAreNeverReachedThroughALink) {
  folder_.WriteFile("outside/d/old", "abc");
  folder_.WriteFile("outside/d/p.patch", PatchFileBytes(PayloadSpec{{{0, 1, 0}}, "", "z", 1}.Build()));
  folder_.WriteFile("outside/d/new", "victim");
  struct Case {
    const char* name;
    std::string linked;  // the folder below "game" or "staged" that is a link to outside/d
    int32_t result;
  };
  // A link at game/d stops the old file's open. A link at staged/d is reported as an unreadable
  // patch. Either way, the new file outside keeps "victim".
  const Case cases[] = {
      {"old", "game/d", kApplyOldUnopenable},
      {"patch and new", "staged/d", kApplyPatchUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from real folders; remove_all takes away a link left by the previous case
    // without following it.
    std::filesystem::remove_all(folder_.Join("game"));
    std::filesystem::remove_all(folder_.Join("staged"));
    folder_.WriteFile("game/d/old", "abc");
    folder_.WriteFile("staged/d/p.patch", PatchFileBytes(PayloadSpec{{{0, 1, 0}}, "", "z", 1}.Build()));
    std::filesystem::remove_all(folder_.Join(c.linked));
    std::filesystem::create_directory_symlink(folder_.Join("outside/d"), folder_.Join(c.linked));
    const ConfinedFolder game(folder_.Join("game")), staged(folder_.Join("staged"));
    // The old file is named below game, and the new file and the patch below staged, each relative
    // to its ConfinedFolder.
    const PatchFiles files = PatchFiles::Below(game, "d/old", staged, "d/new", "d/p.patch");
    int32_t detail = 0;
    EXPECT_EQ(ApplyPatchFile(files, &detail), c.result);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ApplyPatchInMemory(files), -1);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(folder_.ReadFile("outside/d/new"), "victim");
  }
  // The new name holds the old file itself: refused before it is emptied.
  std::filesystem::remove_all(folder_.Join("staged"));
  folder_.WriteFile("staged/d/p.patch", PatchFileBytes(PayloadSpec{{{0, 1, 0}}, "", "z", 1}.Build()));
  std::filesystem::remove_all(folder_.Join("game"));
  folder_.WriteFile("game/d/old", "abc");
  // staged/d/new and game/d/old are now one file under two names.
  std::filesystem::create_hard_link(folder_.Join("game/d/old"), folder_.Join("staged/d/new"));
  const ConfinedFolder game(folder_.Join("game")), staged(folder_.Join("staged"));
  const PatchFiles files = PatchFiles::Below(game, "d/old", staged, "d/new", "d/p.patch");
  int32_t detail = 0;
  EXPECT_EQ(ApplyPatchFile(files, &detail), kApplyNewUncreatable);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ApplyPatchInMemory(files), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "failed to write new file: d/new");
  EXPECT_EQ(folder_.ReadFile("game/d/old"), "abc");
  // And with nothing in the way, the same files give the new one.
  std::filesystem::remove(folder_.Join("staged/d/new"));
  EXPECT_EQ(ApplyPatchFile(files, &detail), kApplyOk);
  EXPECT_EQ(folder_.ReadFile("staged/d/new"), "z");
  // A second name of a file outside, or a link to it, in the new file's place
  // gives way to a file of its own; the file outside keeps its bytes.
  using PlantLink = void (*)(const std::filesystem::path&, const std::filesystem::path&);
  const std::pair<const char*, PlantLink> links[] = {
      {"hard link", [](const auto& to, const auto& at) { std::filesystem::create_hard_link(to, at); }},
      {"symbolic link", [](const auto& to, const auto& at) { std::filesystem::create_symlink(to, at); }},
  };
  for (const auto& [name, plant] : links) {
    SCOPED_TRACE(name);
    for (const bool inMemory : {false, true}) {
      std::filesystem::remove(folder_.Join("staged/d/new"));
      plant(folder_.Join("outside/d/new"), folder_.Join("staged/d/new"));
      EXPECT_EQ(inMemory ? ApplyPatchInMemory(files) : ApplyPatchFile(files, &detail), 0);
      EXPECT_EQ(folder_.ReadFile("staged/d/new"), "z");
      EXPECT_EQ(folder_.ReadFile("outside/d/new"), "victim");
      // symlink_status does not follow links, so a regular file here means the link itself was
      // replaced. A link count of 1 means the file shares nothing with the file outside.
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder_.Join("staged/d/new"))));
      EXPECT_EQ(std::filesystem::hard_link_count(folder_.Join("staged/d/new")), 1u);
    }
  }
}

// The exit flag stops a long run after its first whole 50 MiB chunk, and a
// short entry right after it.
TEST_F(ApplyPatchTest, ExitRequestStopsTheStreamingApplier) {
  // 60 MiB is more than one 50 MiB chunk, so a run stops with 52428800 bytes, exactly 50 MiB,
  // written.
  const int64_t long_run = 60 * 1024 * 1024;
  struct Case {
    const char* name;
    std::string payload;
    int32_t detail;
    int64_t written;  // bytes of the new file when it stopped
  };
  // In the last case the flag is already set, yet the first entry's two bytes are written before
  // the check that ends the run.
  const Case cases[] = {
      {"during a difference run", PayloadSpec{{{long_run, 0, 0}}, std::string(long_run, '\0'), "", long_run}.Build(),
       kDetailDifferenceRunFailed, 52428800},
      {"during an extra run", PayloadSpec{{{0, long_run, 0}}, "", std::string(long_run, 'e'), long_run}.Build(),
       kDetailExtraRunFailed, 52428800},
      {"after an entry", PayloadSpec{{{1, 1, 0}, {0, 1, 0}}, "a", "bc", 3}.Build(), kDetailExitAfterEntry, 2},
  };
  // A one-byte old file: the long difference run reads past its end, which reads as zeros.
  folder_.WriteFile("old", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.WriteFile("p.patch", PatchFileBytes(c.payload));
    SetExitRequested(true);
    int32_t detail = 0;
    EXPECT_EQ(ApplyPatchFile(folder_.Join("old"), folder_.Join("new"), folder_.Join("p.patch"), &detail),
              kApplyFailed);
    EXPECT_EQ(detail, c.detail);
    struct stat info {};
    ASSERT_EQ(::stat(folder_.Join("new").c_str(), &info), 0);
    // The partial new file stays on disk at the size it reached.
    EXPECT_EQ(info.st_size, c.written);
  }
  // Without the flag the same long patch completes.
  SetExitRequested(false);
  folder_.WriteFile("p.patch", PatchFileBytes(cases[0].payload));
  int32_t detail = 0;
  EXPECT_EQ(ApplyPatchFile(folder_.Join("old"), folder_.Join("new"), folder_.Join("p.patch"), &detail), 0);
}

}  // namespace
}  // namespace zrn::test
