#include "patch/patch_payload.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "platform/unique_fd.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/patch_format/patch_bytes.h"

namespace zrn::test {
namespace {

int32_t ReadFromBytes(const TempFolder& folder, const std::string& bytes, PatchPayload* payload,
                      int64_t newSize = -1) {
  folder.WriteFile("p.patch", bytes);
  platform::UniqueFd fd(::open(folder.Join("p.patch").c_str(), O_RDONLY));
  return ReadPatchPayload(fd.get(), payload, newSize);
}

TEST(ReadPatchPayloadTest, TruncationAtEveryFieldGivesItsStatus) {
  TempFolder folder;
  const std::string whole = PatchFileBytes(PayloadSpec{{}, "", "", 0}.Build());
  const uint32_t packed = whole.size() - 8;
  struct Case {
    size_t length;
    int32_t status;
  };
  const Case cases[] = {{0, kPayloadRawSizeShort},         {3, kPayloadRawSizeShort},
                        {4, kPayloadPackedSizeShort},      {7, kPayloadPackedSizeShort},
                        {8, kPayloadPackedShort},          {8 + packed - 1, kPayloadPackedShort},
                        {whole.size(), kPayloadOk}};
  for (const Case& c : cases) {
    PatchPayload payload;
    EXPECT_EQ(ReadFromBytes(folder, whole.substr(0, c.length), &payload), c.status) << c.length << " bytes";
  }
}

TEST(ReadPatchPayloadTest, ReadFailureOfTheRawSizeIsMinusOne) {
  TempFolder folder;
  platform::UniqueFd directory(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY));
  PatchPayload payload;
  EXPECT_EQ(ReadPatchPayload(directory.get(), &payload), kPayloadRawSizeReadFailed);
}

TEST(ReadPatchPayloadTest, HandsBackExactlyTheDeclaredRawBytes) {
  TempFolder folder;
  const std::string body = PayloadSpec{{{0, 3, 0}}, "", "abc", 3}.Build();
  PatchPayload payload;
  ASSERT_EQ(ReadFromBytes(folder, PatchFileBytes(body), &payload), kPayloadOk);
  ASSERT_EQ(payload.length, body.size());
  EXPECT_EQ(std::memcmp(payload.bytes.get(), body.data(), body.size()), 0);
}

// A small patch may inflate a thousandfold: what the map says of the new file
// bounds it before anything is inflated.
TEST(ReadPatchPayloadTest, ARawSizeBeyondWhatTheNewFileNeedsIsRefusedUnread) {
  TempFolder folder;
  const std::string body = PayloadSpec{{{0, 1000000, 0}}, "", std::string(1000000, 'z'), 1000000}.Build();
  const std::string file = PatchFileBytes(body);
  ASSERT_LT(file.size(), size_t{10000});
  PatchPayload payload;
  EXPECT_EQ(ReadFromBytes(folder, file, &payload, 1000000), kPayloadOk);
  EXPECT_EQ(ReadFromBytes(folder, file, &payload, 1000), kPayloadDecompressFailed);
}

TEST(ReadPatchPayloadTest, StreamsThatDoNotDecompressToTheDeclaredSizeAreRefused) {
  TempFolder folder;
  const std::string body(5000, 'z');
  std::string good = PatchFileBytes(body);
  const std::string packed = good.substr(8);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      // Fewer bytes than declared: the rest would be uninitialised memory.
      {"declared larger", Uint32(5001) + Uint32(packed.size()) + packed},
      // More than R + 1000 but within 2 x R: zlib's retry succeeds, the length still differs.
      {"declared smaller", Uint32(3000) + Uint32(packed.size()) + packed},
      {"not zlib", Uint32(10) + Uint32(6) + "garbage"},
      {"corrupted stream", Uint32(5000) + Uint32(packed.size()) + packed.substr(0, 2) + "XXXX" + packed.substr(6)},
      // More than deflate could ever expand to: refused before it is allocated.
      {"raw size beyond any deflate ratio", Uint32(0xFFFFFFF0u) + Uint32(packed.size()) + packed},
  };
  for (const Case& c : cases) {
    PatchPayload payload;
    EXPECT_EQ(ReadFromBytes(folder, c.bytes, &payload), kPayloadDecompressFailed) << c.name;
  }
}

TEST(ReadPatchPayloadTest, PackedSizeBeyondTheFileIsShortWithoutReservingIt) {
  TempFolder folder;
  PatchPayload payload;
  // Declares almost 4 GiB of packed bytes in a file of a few bytes.
  EXPECT_EQ(ReadFromBytes(folder, Uint32(10) + Uint32(0xFFF70000u) + "tiny", &payload), kPayloadPackedShort);
}

}  // namespace
}  // namespace zrn::test
