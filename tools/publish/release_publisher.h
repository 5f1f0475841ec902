// Lays out one release in a published root: the files at their relative
// paths, the version map, and for each earlier version named a patch list
// with the ".patch" files of the changed files. The release is assembled in
// a hidden staging folder beside its final place and renamed into place at
// the end, so a failure leaves the root as it was. Single-threaded tool code.
#pragma once

#include <string>
#include <vector>

#include "tools/publish/published_map.h"
#include "tools/publish/server_layout.h"
#include "tools/publish/signing_key.h"

namespace zrn::publish {

struct ReleaseRequest {
  std::string root;           // published root
  ReleaseKind kind = ReleaseKind::kGame;
  std::string version;
  std::string files;          // folder of the release's files
  std::vector<std::string> patch_from;  // earlier versions to patch from
  bool patch_from_all = false;          // every other published version too
  bool replace = false;                 // replace an already published version
  const SigningKey* key = nullptr;      // signs the map and every patch list when set
  std::string product = kDefaultProduct;  // named in every document's role
};

struct ReleaseSummary {
  int files = 0;
  int patches = 0;          // patches published
  int patches_skipped = 0;  // patches not smaller than their file, or of files of 2 GiB or more
};

class ReleasePublisher {
 public:
  // Progress lines go to `log` (may be null).
  explicit ReleasePublisher(std::vector<std::string>* log) : log_(log) {}

  [[nodiscard]] bool Publish(const ReleaseRequest& request, ReleaseSummary* summary, std::string* error);

 private:
  // Patch list and patches of `map` against the published `old_version`
  // (its path name), written below `staging`.
  [[nodiscard]] bool PublishPatches(const ReleaseRequest& request, const PublishedMap& map,
                                    const std::string& old_version, const std::string& staging,
                                    ReleaseSummary* summary, std::string* error);
  void Note(const std::string& line);

  std::vector<std::string>* log_;
};

}  // namespace zrn::publish
