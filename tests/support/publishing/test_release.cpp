/*
 * Produces release data for tests. SeededBytes gives reproducible contents from a Mersenne
 * Twister. PublishRelease writes a name-to-bytes map into a temporary staging folder and hands it
 * to PublishFolder, which fills a ReleaseRequest and runs the ReleasePublisher on it.
 */
#include "tests/support/publishing/test_release.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/temp_folder.h"

namespace zrn::test {

std::string SeededBytes(size_t length, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(length, '\0');
  // Each byte is the low 8 bits of one 32-bit draw, so the same seed and length give the same
  // bytes.
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
  return bytes;
}

void PublishRelease(const std::string& root, const std::string& version,
                    const std::map<std::string, std::string>& files, std::vector<std::string> patchFrom,
                    publish::ReleaseKind kind, const publish::SigningKey* key) {
  // The staging folder lives only for this call, so publishing has to be finished when
  // PublishFolder returns.
  TempFolder staging;
  for (const auto& [name, bytes] : files) staging.WriteFile(name, bytes);
  PublishFolder(root, version, staging.path(), std::move(patchFrom), kind, key);
}

void PublishFolder(const std::string& root, const std::string& version, const std::string& files,
                   std::vector<std::string> patchFrom, publish::ReleaseKind kind, const publish::SigningKey* key) {
  publish::ReleaseRequest request;
  request.root = root;
  request.kind = kind;
  request.version = version;
  request.files = files;
  request.patch_from = std::move(patchFrom);
  request.key = key;
  publish::ReleaseSummary summary;
  std::string error;
  // ASSERT in a void function returns from it and fails the test, showing the publisher's error
  // text.
  ASSERT_TRUE(publish::ReleasePublisher(nullptr).Publish(request, &summary, &error)) << error;
}

}  // namespace zrn::test
