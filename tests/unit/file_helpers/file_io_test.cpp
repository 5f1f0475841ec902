/*
 * Tests the file helpers: whole-file read and write, atomic replacement, flushing to disk, copying
 * that keeps the file mode and sparse holes, MD5 digests and comparison, JSON parsing and writing,
 * JSON string lists, the machine id and duration text. Each test works in its own temporary folder
 * and checks results through the helpers or standard POSIX calls.
 */
#include "files/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "files/json_util.h"
#include "files/md5.h"
#include "telemetry/identity.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

using test::TempFolder;

TEST(WholeFile, RoundTripOfBinaryBytesAndFailureCases) {
  TempFolder folder;
  // Holds an embedded zero and a high byte, so the round trip must be byte-exact; the length is
  // passed because the literal contains a zero.
  std::string bytes("a\0b\xff", 4);
  EXPECT_TRUE(WriteWholeFile(folder.Join("f"), bytes));
  std::string read;
  EXPECT_TRUE(ReadWholeFile(folder.Join("f"), &read));
  EXPECT_EQ(read, bytes);
  EXPECT_FALSE(ReadWholeFile(folder.Join("missing"), &read));
  // A folder path fails rather than reading as empty.
  EXPECT_FALSE(ReadWholeFile(folder.path(), &read)) << "a folder is not a file";
  // Missing parent folders are not created.
  EXPECT_FALSE(WriteWholeFile(folder.Join("no/such/folder/f"), bytes));
}

TEST(WholeFile, AtomicWriteReplacesAndLeavesNoTemporary) {
  TempFolder folder;
  folder.WriteFile("settings.json", "old");
  EXPECT_TRUE(WriteWholeFileAtomic(folder.Join("settings.json"), "new"));
  EXPECT_EQ(folder.ReadFile("settings.json"), "new");
  std::vector<std::string> left;
  struct stat info {};
  // The replacement must not leave anything at the path plus ".tmp".
  EXPECT_NE(stat((folder.Join("settings.json") + ".tmp").c_str(), &info), 0);
}

TEST(SyncFileSystemOf, FlushesForFilesAndFoldersAndFailsForMissingPaths) {
  test::TempFolder folder;
  folder.WriteFile("a.bin", "bytes");
  // Works for both a folder and a file.
  EXPECT_TRUE(SyncFileSystemOf(folder.path()));
  EXPECT_TRUE(SyncFileSystemOf(folder.Join("a.bin")));
  EXPECT_FALSE(SyncFileSystemOf(folder.Join("missing")));
}

TEST(CopyFileReplacing, KeepsTheExecutableBit) {
  TempFolder folder;
  folder.WriteFile("new.exe", "binary");
  ASSERT_EQ(chmod(folder.Join("new.exe").c_str(), 0755), 0);
  folder.WriteFile("old.exe", "previous");
  EXPECT_TRUE(CopyFileReplacing(folder.Join("new.exe"), folder.Join("old.exe")));
  EXPECT_EQ(folder.ReadFile("old.exe"), "binary");
  struct stat info {};
  ASSERT_EQ(stat(folder.Join("old.exe").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  // A failed copy leaves the existing destination as it was.
  EXPECT_FALSE(CopyFileReplacing(folder.Join("missing"), folder.Join("old.exe")));
  EXPECT_EQ(folder.ReadFile("old.exe"), "binary");
}

// A 64 MiB file with data at both ends and a hole between (and one that is
// only a hole) copies with its bytes and stays sparse: a publisher copying a
// sparse archive does not fill the disk with zeros.
TEST(CopyFileReplacing, CopiesASparseFileWithItsHoles) {
  TempFolder folder;
  // 64 MiB is 1 << 26 bytes; the copy must take less than an eighth of that (8 MiB) on disk.
  constexpr off_t kSize = off_t{64} << 20;
  for (const bool withData : {true, false}) {
    // First round: 4 bytes at each end of a truncated file; second round: a file that is all hole.
    folder.WriteFile("sparse", withData ? "head" : "");
    ASSERT_EQ(::truncate(folder.Join("sparse").c_str(), kSize), 0);
    if (withData) {
      FILE* file = fopen(folder.Join("sparse").c_str(), "r+b");
      ASSERT_NE(file, nullptr);
      ASSERT_EQ(fseeko(file, kSize - 4, SEEK_SET), 0);
      ASSERT_EQ(fwrite("tail", 1, 4, file), 4u);
      fclose(file);
    }
    ASSERT_TRUE(CopyFileReplacing(folder.Join("sparse"), folder.Join("copy"))) << withData;
    std::string source, copy;
    ASSERT_TRUE(ReadWholeFile(folder.Join("sparse"), &source));
    ASSERT_TRUE(ReadWholeFile(folder.Join("copy"), &copy));
    EXPECT_EQ(copy.size(), static_cast<size_t>(kSize));
    EXPECT_TRUE(copy == source) << withData;
    struct stat info {};
    ASSERT_EQ(stat(folder.Join("copy").c_str(), &info), 0);
    // st_blocks counts 512-byte units, hence the multiplication.
    EXPECT_LT(info.st_blocks * 512, kSize / 8) << "the hole was written out";
  }
}

TEST(FileMd5, DigestsAreLowerCaseAndComparisonIsExact) {
  TempFolder folder;
  folder.WriteFile("empty", "");
  folder.WriteFile("abc", "abc");
  std::string digest;
  // Starts at -1 so the check shows the size was really set.
  int64_t size = -1;
  ASSERT_TRUE(FileMd5(folder.Join("empty"), &digest, &size));
  EXPECT_EQ(digest, "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(size, 0);
  EXPECT_TRUE(FileMd5Equals(folder.Join("abc"), "900150983cd24fb0d6963f7d28e17f72"));
  // Uppercase hex of the same digest does not match, so the comparison is case-sensitive.
  EXPECT_FALSE(FileMd5Equals(folder.Join("abc"), "900150983CD24FB0D6963F7D28E17F72"));
  std::string actual = "x";
  // On a missing file the output parameters are reset: the digest to empty and the size to 0.
  EXPECT_FALSE(FileMd5Equals(folder.Join("missing"), "", &actual, &size));
  EXPECT_EQ(actual, "");
  EXPECT_EQ(size, 0);
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(ParseJson, AcceptsCommentsAndTrailingCommasRejectsEmptyAndBroken) {
  Json::Value value;
  // Comments and trailing commas in both arrays and objects are accepted.
  EXPECT_TRUE(ParseJson("{ // note\n \"a\": [1, 2,], }", &value));
  EXPECT_EQ(value["a"].size(), 2u);
  EXPECT_FALSE(ParseJson("", &value));
  std::string errors;
  EXPECT_FALSE(ParseJson("{\"a\": ", &value, &errors));
  EXPECT_FALSE(errors.empty());
  // Deeper than the reader's stack limit: refused like any broken text.
  errors.clear();
  // 5000 nested arrays exceed the reader's depth limit, and the call must fail with a message.
  EXPECT_FALSE(ParseJson("{\"x\": " + std::string(5000, '[') + std::string(5000, ']') + "}", &value, &errors));
  EXPECT_FALSE(errors.empty());
}

TEST(JsonFiles, WriterUsesTabsAndSortedMembersAndStringListsRoundTrip) {
  Json::Value value;
  value["b"] = 1;
  value["a"]["c"] = "x";
  // Members are sorted, and a nested object opens on the next line at the same indent.
  EXPECT_EQ(JsonToText(value), "{\n\t\"a\" : \n\t{\n\t\t\"c\" : \"x\"\n\t},\n\t\"b\" : 1\n}");
  TempFolder folder;
  EXPECT_TRUE(WriteJsonStringList(folder.Join("list.txt"), {"cef/a.pak", "cef/locales/de.pak"}));
  std::vector<std::string> list;
  EXPECT_TRUE(ReadJsonStringList(folder.Join("list.txt"), &list));
  EXPECT_EQ(list, std::vector<std::string>({"cef/a.pak", "cef/locales/de.pak"}));
  folder.WriteFile("object.txt", "{\"a\": 1}");
  // A list file that holds an object is rejected.
  EXPECT_FALSE(ReadJsonStringList(folder.Join("object.txt"), &list));
}

TEST(JsonFiles, NamesThatAreNotUtf8ReadBackUnchanged) {
  TempFolder folder;
  // The first name is not valid UTF-8 and the second is; both must read back byte for byte.
  const std::vector<std::string> names = {"a.bi\x92\xdd\xd3/b.bin", "\xe6\x96\x87/\xe4\xbb\xb6.txt"};
  ASSERT_TRUE(WriteJsonStringList(folder.Join("list.txt"), names));
  std::vector<std::string> read;
  ASSERT_TRUE(ReadJsonStringList(folder.Join("list.txt"), &read));
  EXPECT_EQ(read, names);
}

TEST(JsonStringList, ArrayOrSingleString) {
  Json::Value object;
  ASSERT_TRUE(ParseJson(R"({"list": ["a", "b"], "one": "c", "none": [], "number": 5})", &object));
  std::vector<std::string> list;
  EXPECT_TRUE(JsonStringList(object, "list", &list));
  EXPECT_EQ(list, std::vector<std::string>({"a", "b"}));
  EXPECT_TRUE(JsonStringList(object, "one", &list));
  EXPECT_EQ(list, std::vector<std::string>({"c"}));
  // An empty array fails, as does a missing member.
  EXPECT_FALSE(JsonStringList(object, "none", &list));
  EXPECT_FALSE(JsonStringList(object, "missing", &list));
}

TEST(ComposeMachineId, HostThenCpuThenAdapterNumber) {
  // With no adapters, the id is the host name followed by the CPU number in decimal.
  EXPECT_EQ(ComposeMachineId("PC", 1234, {}), "PC1234");
  // h = 0x01 + (0x02 << 8) = 513
  EXPECT_EQ(ComposeMachineId("PC", 7, {{0x01, 0x02}}), "PC7513");
  // two adapters: min * 65536 + max; 16-bit wrap of the sum
  EXPECT_EQ(ComposeMachineId("PC", 7, {{0x05}, {0x01, 0x02}}), "PC7" + std::to_string(5 * 65536 + 513));
  // Six bytes make three little-endian pairs of 0xff00; their sum, 0x2FD00, wraps to 0xFD00
  // (64768).
  EXPECT_EQ(ComposeMachineId("H", 0, {{0, 0xff, 0, 0xff, 0, 0xff}}), "H0" + std::to_string((3 * 0xff00) & 0xffff));
}

TEST(MachineId, StableForTheProcessAndStartsWithTheHostName) {
  char host[256] = {};
  // Passing sizeof host - 1 keeps a terminating zero even if the name fills the buffer.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const std::string& id = MachineId();
  EXPECT_EQ(id.rfind(host, 0), 0u) << id;
  EXPECT_GT(id.size(), std::string(host).size()) << "the CPU number follows";
  // The same address on each call shows the id is built once and kept for the process.
  EXPECT_EQ(&MachineId(), &id);
}

TEST(FormatDuration, HoursMinutesSeconds) {
  EXPECT_EQ(FormatDuration(0), "00:00:00");
  EXPECT_EQ(FormatDuration(3661), "01:01:01");
  // Hours are not capped at two digits: 360000 seconds gives 100 hours.
  EXPECT_EQ(FormatDuration(360000), "100:00:00");
}

}  // namespace
}  // namespace zrn
