#include "states/version_map.h"

#include "files/file_io.h"
#include "files/path_util.h"
#include "patch/patch_format.h"
#include "states/lenient_map_reader.h"
#include "states/state_names.h"
#include "states/strict_map_reader.h"

namespace zrn::states {

MapReading ReadMapText(std::string_view text, VersionMap* map) {
  MapReading reading;
  if (ReadStrictMapText(text, map, &reading.version)) {
    reading.json = reading.read = true;
    return reading;
  }
  // Not strict JSON, or a text only the lenient reading decides: parsed again.
  return ReadLenientMapText(text, map);
}

bool ReadVersionMapText(std::string_view text, VersionMap* map, std::string* errors) {
  MapReading reading = ReadMapText(text, map);
  if (!reading.read && errors != nullptr) *errors = std::move(reading.errors);
  return reading.read;
}

bool ReadVersionMapFile(const std::string& path, VersionMap* map) {
  map->clear();
  std::string text;
  return ReadWholeFile(path, &text) && ReadVersionMapText(text, map);
}

std::string VersionOfText(std::string_view text) { return ReadMapText(text, nullptr).version; }

std::string ReadVersionString(const std::string& path, const std::string& fallback) {
  std::string text;
  if (!ReadWholeFile(path, &text)) return fallback;
  std::string version = VersionOfText(text);
  return version.empty() ? fallback : version;
}

std::string VersionOf(const VersionMap& map) {
  auto found = map.find(kVersionEntry);
  return found == map.end() ? std::string() : found->second.md5;
}

void Diff(VersionMap* local, const VersionMap& remote, VersionMap* update, std::vector<std::string>* stale) {
  update->clear();
  if (local->empty()) {
    *update = remote;
  } else {
    // Both maps are in name order: one walk through both pairs every name.
    // The names the server no longer lists are moved aside, and the rest of
    // the installed map goes at once rather than name by name.
    VersionMap unlisted;
    auto installed = local->begin();
    const auto setAside = [&] {
      const auto next = std::next(installed);
      unlisted.insert(unlisted.end(), local->extract(installed));
      installed = next;
    };
    for (const auto& [name, entry] : remote) {
      while (installed != local->end() && installed->first < name) setAside();
      const bool listed = installed != local->end() && installed->first == name;
      if (!listed || installed->second.md5 != entry.md5) update->emplace_hint(update->end(), name, entry);
      if (listed) ++installed;
    }
    while (installed != local->end()) setAside();
    local->swap(unlisted);
    for (const auto& [name, entry] : *local) stale->push_back(name);
  }
  update->erase(kVersionEntry);
}

void DropPatchesOfLargeFiles(const VersionMap& files, VersionMap* patches) {
  std::erase_if(*patches, [&files](const auto& patch) {
    const auto file = files.find(patch.first);
    return file != files.end() && file->second.size > patch_format::kMaxPatchedFileSize;
  });
}

std::string FirstUnsafeName(const VersionMap& map) {
  for (const auto& [name, entry] : map) {
    if (name == kVersionEntry) continue;
    // A "\" would become a separator on the way to the disk.
    if (name.find('\\') != std::string::npos || !IsConfinedRelativePath(name)) return name;
  }
  return {};
}

std::string FirstEntryWithoutMd5(const VersionMap& map) {
  for (const auto& [name, entry] : map) {
    if (name != kVersionEntry && (entry.md5.empty() || entry.size < 0)) return name;
  }
  return {};
}

}  // namespace zrn::states
