// Checks one published release: every file of its map exists with the map's
// MD5 and size, and every patch list's patches match their entries, apply to
// the old version's file and yield the new file's MD5. Given the publisher's
// keys, the map and every patch list must also carry a valid detached
// signature, as a launcher knowing those keys demands. Collects every problem
// instead of stopping at the first. Single-threaded tool code.
#pragma once

#include <string>
#include <vector>

#include "tools/publish/server_layout.h"

namespace zrn {
class SignatureVerifier;
}

namespace zrn::publish {

struct VerifyReport {
  int files = 0;
  int patches = 0;
  int signatures = 0;  // documents whose signature was checked
  std::vector<std::string> problems;  // "<path>: <what is wrong>"
  std::vector<std::string> warnings;  // files launchers will not install, and why
};

class ReleaseVerifier {
 public:
  // False only when the release cannot be verified at all (no readable map);
  // otherwise the report tells whether it is sound. `signatures` may be null:
  // signatures are then not looked at.
  [[nodiscard]] static bool Verify(const std::string& root, ReleaseKind kind, const std::string& version,
                                   const SignatureVerifier* signatures, VerifyReport* report, std::string* error);
};

}  // namespace zrn::publish
