/*
 * Checks ResumeFile, which keeps a download's unfinished byte ranges and its md5 in a JSON file
 * named after the partial file plus ".cfg". Save and SavePlan write the same layout. Load gives
 * back the unfinished ranges only when the stored md5 matches. A file that parses but is unusable
 * makes Load delete both the partial file and the ".cfg", while text that does not parse is left
 * alone. Matches compares only the md5, and Discard removes both files.
 */
#include "transfer/resume_file.h"

#include <gtest/gtest.h>

#include "files/file_io.h"
#include "tests/support/temp_folder.h"

namespace zrn {
namespace {

// The md5 that every Save here writes and every Load expects. A ".cfg" carrying any other value
// counts as another file's progress.
constexpr char kMd5[] = "0123456789abcdef0123456789abcdef";

TEST(ResumeFileTest, WritesSortedKeysWithTabIndentation) {
  test::TempFolder temp;
  const DownloadTarget file{temp.path(), "deep/er/data.bin"};
  // Each Segment is {index, begin, end} with an inclusive end, so 0 to 33554431 covers 33554432
  // bytes. The folders deep/er do not exist beforehand, and Save creates them.
  ResumeFile::Save(file, kMd5, {{0, 0, 33554431}, {1, 33554432, 67108863}});
  // The expected text fixes the exact layout: keys sorted alphabetically at every level, tab
  // indentation, " : " between key and value, and no final newline.
  EXPECT_EQ(temp.ReadFile("deep/er/data.bin.cfg"),
            "{\n"
            "\t\"infoList\" : \n"
            "\t[\n"
            "\t\t{\n"
            "\t\t\t\"begin\" : 0,\n"
            "\t\t\t\"end\" : 33554431,\n"
            "\t\t\t\"index\" : 0\n"
            "\t\t},\n"
            "\t\t{\n"
            "\t\t\t\"begin\" : 33554432,\n"
            "\t\t\t\"end\" : 67108863,\n"
            "\t\t\t\"index\" : 1\n"
            "\t\t}\n"
            "\t],\n"
            "\t\"md5\" : \"0123456789abcdef0123456789abcdef\"\n"
            "}");
}

// The plan is written without a flush, but it is the same file.
TEST(ResumeFileTest, PlanHasTheFormatOfEverySave) {
  test::TempFolder temp;
  const std::vector<Segment> plan = {{0, 0, 33554431}, {1, 33554432, 40000000}};
  ResumeFile::Save({temp.path(), "saved.bin"}, kMd5, plan);
  ResumeFile::SavePlan({temp.path(), "planned/data.bin"}, kMd5, plan);
  EXPECT_EQ(temp.ReadFile("planned/data.bin.cfg"), temp.ReadFile("saved.bin.cfg"));
  // Load gives the plan back even though no planned/data.bin exists beside the ".cfg".
  EXPECT_EQ(ResumeFile::Load({temp.path(), "planned/data.bin"}, kMd5), plan);
}

TEST(ResumeFileTest, OffsetsPast32BitsRoundTrip) {
  test::TempFolder temp;
  const DownloadTarget file{temp.path(), "big.pak"};
  temp.WriteFile("big.pak", "partial");
  // 4294967296 + 12345 = 4294979641 must be written as a full integer. Index 159 starts at 159 ×
  // 33554432 = 5335154688.
  const std::vector<Segment> ranges = {{127, 4294967296 + 12345, 4294967296 + 33554431},
                                       {159, 5335154688, 5368709119}};
  ResumeFile::Save(file, kMd5, ranges);
  EXPECT_NE(temp.ReadFile("big.pak.cfg").find("\"begin\" : 4294979641"), std::string::npos);
  EXPECT_EQ(ResumeFile::Load(file, kMd5), ranges);
}

TEST(ResumeFileTest, DiscardRemovesBoth) {
  test::TempFolder temp;
  temp.WriteFile("data.bin", "partial");
  ResumeFile::Save({temp.path(), "data.bin"}, kMd5, {{0, 3, 9}});
  ResumeFile::Discard({temp.path(), "data.bin"});
  EXPECT_FALSE(FileExists(temp.Join("data.bin")));
  EXPECT_FALSE(FileExists(temp.Join("data.bin.cfg")));
}

TEST(ResumeFileTest, LoadGivesUnfinishedRangesInSavedOrder) {
  test::TempFolder temp;
  const DownloadTarget file{temp.path(), "data.bin"};
  temp.WriteFile("data.bin", "partial");
  // {0, 40, 39} has its begin past its end, meaning nothing is left, so Load drops it. The others
  // keep their saved order, 2 before 1, rather than being sorted by index.
  ResumeFile::Save(file, kMd5, {{2, 70, 99}, {0, 40, 39}, {1, 55, 69}});
  const auto pending = ResumeFile::Load(file, kMd5);
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(*pending, (std::vector<Segment>{{2, 70, 99}, {1, 55, 69}}));
  // A successful Load leaves both files in place.
  EXPECT_TRUE(FileExists(file.Path()));
  EXPECT_TRUE(FileExists(file.Path() + ".cfg"));
}

struct UnusableCase {
  const char* name;
  std::string content;
};

class UnusableResumeFileTest : public ::testing::TestWithParam<UnusableCase> {};

// Another file's progress, finished work or values of the wrong kind: the
// partial file cannot be trusted, so both go and the download starts over.
TEST_P(UnusableResumeFileTest, DeletesPartialFileAndItself) {
  test::TempFolder temp;
  temp.WriteFile("data.bin", "partial");
  temp.WriteFile("data.bin.cfg", GetParam().content);
  // Unlike unparseable text, each of these makes Load delete both files.
  EXPECT_FALSE(ResumeFile::Load({temp.path(), "data.bin"}, kMd5).has_value());
  EXPECT_FALSE(FileExists(temp.Join("data.bin")));
  EXPECT_FALSE(FileExists(temp.Join("data.bin.cfg")));
}

// FinishedWork leaves no unfinished range at all. That case discards both files, whereas a single
// finished range among unfinished ones is only dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableResumeFileTest,
    ::testing::Values(
        UnusableCase{"ForeignMd5", R"({"md5":"ffffffffffffffffffffffffffffffff","infoList":[{"index":0,"begin":5,"end":9}]})"},
        UnusableCase{"FinishedWork", R"({"md5":"0123456789abcdef0123456789abcdef","infoList":[{"index":0,"begin":10,"end":9}]})"},
        UnusableCase{"NoList", R"({"md5":"0123456789abcdef0123456789abcdef"})"},
        UnusableCase{"Md5NotText", R"({"md5":5,"infoList":[]})"},
        UnusableCase{"BeginNotNumber", R"({"md5":"0123456789abcdef0123456789abcdef","infoList":[{"index":0,"begin":"x","end":9}]})"},
        UnusableCase{"ElementNotObject", R"({"md5":"0123456789abcdef0123456789abcdef","infoList":[7]})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResumeFileTest, UnreadableOrBrokenFileIsIgnoredAndKept) {
  test::TempFolder temp;
  const DownloadTarget file{temp.path(), "data.bin"};
  // With neither file present, Load simply gives nothing.
  EXPECT_FALSE(ResumeFile::Load(file, kMd5).has_value());
  temp.WriteFile("data.bin", "partial");
  // Text that is not JSON is ignored, not treated as unusable, so both files stay.
  temp.WriteFile("data.bin.cfg", "{not json");
  EXPECT_FALSE(ResumeFile::Load(file, kMd5).has_value());
  EXPECT_TRUE(FileExists(file.Path()));
  EXPECT_TRUE(FileExists(file.Path() + ".cfg"));
}

TEST(ResumeFileTest, MatchesOnlyTheSameMd5) {
  test::TempFolder temp;
  const DownloadTarget file{temp.path(), "data.bin"};
  EXPECT_FALSE(ResumeFile::Matches(file, kMd5));
  // An empty range list is enough for Matches, which reads the md5 and not the ranges.
  ResumeFile::Save(file, kMd5, {});
  EXPECT_TRUE(ResumeFile::Matches(file, kMd5));
  EXPECT_FALSE(ResumeFile::Matches(file, "ffffffffffffffffffffffffffffffff"));
  // Valid JSON that is not an object does not match.
  temp.WriteFile("data.bin.cfg", "[1,2]");
  EXPECT_FALSE(ResumeFile::Matches(file, kMd5));
}

}  // namespace
}  // namespace zrn
