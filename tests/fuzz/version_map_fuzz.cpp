// The version map reader on map texts as the servers and the game folder
// hold them: ReadVersionMapText, VersionOfText, FirstUnsafeName and Diff, and
// the fast reading against the lenient one wherever the fast one decides.
#include <string>

#include "states/lenient_map_reader.h"
#include "states/strict_map_reader.h"
#include "states/version_map.h"
#include "tests/fuzz/fuzz_support.h"

using namespace zrn::states;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(zrn::fuzz::AsText(data, size));
  for (const bool entries : {true, false}) {
    VersionMap fast, lenient;
    std::string version;
    if (!ReadStrictMapText(text, entries ? &fast : nullptr, &version)) continue;
    const MapReading reading = ReadLenientMapText(text, entries ? &lenient : nullptr);
    if (!reading.read || fast != lenient || version != reading.version) {
      zrn::fuzz::Fail("the fast reading differs from the lenient one");
    }
  }

  VersionMap map;
  std::string errors;
  const bool read = ReadVersionMapText(text, &map, &errors);
  (void)VersionOfText(text);
  if (!read) return 0;
  (void)FirstUnsafeName(map);
  (void)VersionOf(map);

  // A map compared with itself asks for nothing and leaves nothing stale.
  VersionMap local = map;
  VersionMap update;
  std::vector<std::string> stale;
  Diff(&local, map, &update, &stale);
  if (!update.empty() || !stale.empty()) zrn::fuzz::Fail("a map differs from itself");

  // Against an empty installation every entry but "version" is fetched.
  VersionMap empty;
  Diff(&empty, map, &update, &stale);
  if (update.size() != map.size() - map.count("version")) zrn::fuzz::Fail("an entry is missing from the update");
  return 0;
}
