/*
 * Serves skin files either from a libzip archive, opened from a path or from bytes in memory, or
 * from a folder on disk when no archive is open. Paths are normalized the same way for both
 * sources. The archive handle is owned by a unique_ptr whose deleter discards it. For an archive
 * opened from memory, archiveBytes_ keeps the bytes the archive reads from.
 */
#include "kit/ui/skin_reader.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kit::ui {
namespace {

// The skin's largest entries are background images of a few MiB; an entry
// declaring more is damaged or hostile and is not read into memory.
constexpr zip_uint64_t kMaxEntrySize = zip_uint64_t{64} << 20;

// Turns backslashes into slashes first, so ".\\a" also loses its "./" prefix. Repeated prefixes go
// too: "././a" becomes "a".
std::string Normalize(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.rfind("./", 0) == 0) path.erase(0, 2);
  return path;
}

}  // namespace

// zip_discard closes the read-only archive without writing anything back.
void SkinReader::ArchiveCloser::operator()(zip* archive) const { zip_discard(archive); }

SkinReader::SkinReader(std::string baseFolder) : baseFolder_(std::move(baseFolder)) {}
SkinReader::~SkinReader() = default;

bool SkinReader::OpenArchive(const std::string& zipPath) {
  int error = 0;
  zip* opened = zip_open(zipPath.c_str(), ZIP_RDONLY, &error);
  // On failure the earlier archive, or the folder, stays in use.
  if (opened == nullptr) return false;
  archive_.reset(opened);
  // The old memory archive is already closed by the reset, so its bytes can be dropped.
  archiveBytes_.clear();
  return true;
}

bool SkinReader::OpenArchiveBytes(std::string bytes) {
  std::string kept = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  // The final 0 tells libzip not to free the buffer, so the string must outlive the archive;
  // archiveBytes_ keeps it.
  zip_source_t* source = zip_source_buffer_create(kept.data(), kept.size(), 0, &error);
  zip* opened = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (opened == nullptr) {
    if (source != nullptr) zip_source_free(source);
    return false;
  }
  archive_.reset(opened);  // closes any earlier archive before its bytes go
  archiveBytes_ = std::move(kept);
  return true;
}

std::optional<std::string> SkinReader::ReadFile(const std::string& path) const {
  std::string name = Normalize(path);
  if (archive_ == nullptr) {
    std::ifstream in(baseFolder_ + "/" + name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    // Only a read error fails; an empty file gives an empty string.
    if (in.bad()) return std::nullopt;
    return content.str();
  }
  zip_stat_t stat;
  zip_stat_init(&stat);
  // The entry's size must be known and at most 64 MiB before a buffer of that size is allocated.
  if (zip_stat(archive_.get(), name.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
      stat.size > kMaxEntrySize) {
    return std::nullopt;
  }
  zip_file_t* file = zip_fopen(archive_.get(), name.c_str(), 0);
  if (file == nullptr) return std::nullopt;
  std::string bytes(stat.size, '\0');
  zip_int64_t got = zip_fread(file, bytes.data(), stat.size);
  zip_fclose(file);
  // A short read counts as a failure, so a partial entry is never returned.
  if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) return std::nullopt;
  return bytes;
}

bool SkinReader::Exists(const std::string& path) const {
  std::string name = Normalize(path);
  if (archive_ == nullptr) {
    std::ifstream in(baseFolder_ + "/" + name, std::ios::binary);
    // On disk, existence means the file can be opened for reading.
    return static_cast<bool>(in);
  }
  return zip_name_locate(archive_.get(), name.c_str(), 0) >= 0;
}

}  // namespace kit::ui
