// Releases for tests: seeded file contents, and a folder of files published
// under a served root by the publishing tool, as an operator publishes them.
// Test thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/publish/release_publisher.h"

namespace zrn::test {

// `length` pseudo-random bytes, the same for the same `seed`.
[[nodiscard]] std::string SeededBytes(size_t length, uint32_t seed);

// Publishes `files` (relative name -> bytes) as release `version` of `kind`
// under `root`, with patches from each version of `patchFrom`, its map and
// patch lists signed by `key` when given; a failure is a fatal test failure.
void PublishRelease(const std::string& root, const std::string& version,
                    const std::map<std::string, std::string>& files, std::vector<std::string> patchFrom = {},
                    publish::ReleaseKind kind = publish::ReleaseKind::kGame,
                    const publish::SigningKey* key = nullptr);

// The same for the files of the folder `files` (left as they are: a sparse
// file stays sparse on the server).
void PublishFolder(const std::string& root, const std::string& version, const std::string& files,
                   std::vector<std::string> patchFrom = {}, publish::ReleaseKind kind = publish::ReleaseKind::kGame,
                   const publish::SigningKey* key = nullptr);

}  // namespace zrn::test
