// Version maps: the files of an installation (relative "/" path -> MD5 and
// size) with a version string, as the servers publish them and the launcher
// keeps them on disk. Reading, the version of a map and the comparison that
// yields the files to fetch. Plain values and pure functions; any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zrn::states {

struct VersionEntry {
  std::string md5;
  int64_t size = 0;

  bool operator==(const VersionEntry&) const = default;
};

// Ordered by the bytes of the names.
using VersionMap = std::map<std::string, VersionEntry>;

// What one reading of a map text gives.
struct MapReading {
  bool json = false;    // the text is a JSON document
  bool read = false;    // its entries could be read
  std::string errors;   // why not, when they could not
  std::string version;  // as VersionOfText
};

// Reads a map text once: clears `map` and fills it as ReadVersionMapText
// does (only the version is read when it is null), and takes the version as
// VersionOfText does. Strict JSON is read in one streaming pass; other texts
// (comments, trailing commas, bad entries) by the lenient JSON reader.
[[nodiscard]] MapReading ReadMapText(std::string_view text, VersionMap* map);

// Clears `map` and fills it from a map text: the members of "list" when it is
// not null, else the top-level members (a top-level "version" object becomes
// the entry "version"). False, with the parser's messages in `errors`, when
// the text is not JSON, or an entry is not an object or has an "md5" that is
// not a string or a "size" that is not an integer from 0 to 2^53 - 1.
[[nodiscard]] bool ReadVersionMapText(std::string_view text, VersionMap* map, std::string* errors = nullptr);

// Clears `map`, then ReadVersionMapText of the file; false when the file
// cannot be read or parsed.
[[nodiscard]] bool ReadVersionMapFile(const std::string& path, VersionMap* map);

// The version of a map text: "version" found anywhere the member search
// finds it, as a string or its "md5" member; empty when there is none.
[[nodiscard]] std::string VersionOfText(std::string_view text);

// VersionOfText of the file, or `fallback` when it is missing, unparsable or
// carries no version.
[[nodiscard]] std::string ReadVersionString(const std::string& path, const std::string& fallback);

// The md5 of the entry "version", or empty.
[[nodiscard]] std::string VersionOf(const VersionMap& map);

// Fills `update` with every remote entry that `local` lacks or lists with
// another MD5 (sizes are not compared); every local name the remote does not
// list is appended to `stale`. `local` is consumed: afterwards it holds only
// the stale names. The entry "version" never is part of `update`.
void Diff(VersionMap* local, const VersionMap& remote, VersionMap* update, std::vector<std::string>* stale);

// Drops the patches of files that `files` lists larger than the patch format
// can describe: those always come whole.
void DropPatchesOfLargeFiles(const VersionMap& files, VersionMap* patches);

// The first name of `map` (other than "version") that is not a confined
// relative path; empty when every name is safe to join to a folder.
[[nodiscard]] std::string FirstUnsafeName(const VersionMap& map);

// The first file entry whose MD5 is empty or whose size is negative: nothing
// could prove such a file; empty when there is none.
[[nodiscard]] std::string FirstEntryWithoutMd5(const VersionMap& map);

}  // namespace zrn::states
