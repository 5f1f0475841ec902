// Checks one published release: every file of its map exists with the map's
// MD5 and size, and every patch list's patches match their entries, apply to
// the old version's file and yield the new file's MD5. Collects every problem
// instead of stopping at the first. Single-threaded tool code.
#pragma once

#include <string>
#include <vector>

#include "tools/publish/server_layout.h"

namespace zrn::publish {

struct VerifyReport {
  int files = 0;
  int patches = 0;
  std::vector<std::string> problems;  // "<path>: <what is wrong>"
};

class ReleaseVerifier {
 public:
  // False only when the release cannot be verified at all (no readable map);
  // otherwise the report tells whether it is sound.
  [[nodiscard]] static bool Verify(const std::string& root, ReleaseKind kind, const std::string& version,
                                   VerifyReport* report, std::string* error);
};

}  // namespace zrn::publish
