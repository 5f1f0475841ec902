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

std::string Normalize(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.rfind("./", 0) == 0) path.erase(0, 2);
  return path;
}

}  // namespace

void SkinReader::ArchiveCloser::operator()(zip* archive) const { zip_discard(archive); }

SkinReader::SkinReader(std::string baseFolder) : baseFolder_(std::move(baseFolder)) {}
SkinReader::~SkinReader() = default;

bool SkinReader::OpenArchive(const std::string& zipPath) {
  int error = 0;
  zip* opened = zip_open(zipPath.c_str(), ZIP_RDONLY, &error);
  if (opened == nullptr) return false;
  archive_.reset(opened);
  archiveBytes_.clear();
  return true;
}

SkinReader::ArchivePtr SkinReader::OpenBytes(std::string bytes, std::string* kept) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip* opened = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (opened == nullptr) {
    if (source != nullptr) zip_source_free(source);
    return nullptr;
  }
  // The buffer moves with its heap block intact, so the source still points at it.
  *kept = std::move(bytes);
  return ArchivePtr(opened);
}

bool SkinReader::OpenArchiveBytes(std::string bytes) {
  std::string kept;
  ArchivePtr opened = OpenBytes(std::move(bytes), &kept);
  if (!opened) return false;
  archive_ = std::move(opened);  // closes any earlier archive before its bytes go
  archiveBytes_ = std::move(kept);
  return true;
}

bool SkinReader::SetFallbackArchiveBytes(std::string bytes) {
  fallback_.reset();
  fallbackBytes_.clear();
  std::string kept;
  ArchivePtr opened = OpenBytes(std::move(bytes), &kept);
  if (!opened) return false;
  fallback_ = std::move(opened);
  fallbackBytes_ = std::move(kept);
  return true;
}

std::optional<std::string> SkinReader::ReadFrom(zip* archive, const std::string& name) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(archive, name.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0 ||
      stat.size > kMaxEntrySize) {
    return std::nullopt;
  }
  zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
  if (file == nullptr) return std::nullopt;
  std::string bytes(stat.size, '\0');
  zip_int64_t got = zip_fread(file, bytes.data(), stat.size);
  zip_fclose(file);
  if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) return std::nullopt;
  return bytes;
}

std::optional<std::string> SkinReader::ReadPrimary(const std::string& name) const {
  if (archive_ != nullptr) return ReadFrom(archive_.get(), name);
  std::ifstream in(baseFolder_ + "/" + name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return content.str();
}

std::optional<std::string> SkinReader::ReadFile(const std::string& path) const {
  const std::string name = Normalize(path);
  std::optional<std::string> bytes = ReadPrimary(name);
  if (!bytes && fallback_ != nullptr) bytes = ReadFrom(fallback_.get(), name);
  return bytes;
}

bool SkinReader::Exists(const std::string& path) const {
  const std::string name = Normalize(path);
  bool found = false;
  if (archive_ == nullptr) {
    std::ifstream in(baseFolder_ + "/" + name, std::ios::binary);
    found = static_cast<bool>(in);
  } else {
    found = zip_name_locate(archive_.get(), name.c_str(), 0) >= 0;
  }
  return found || (fallback_ != nullptr && zip_name_locate(fallback_.get(), name.c_str(), 0) >= 0);
}

}  // namespace kit::ui
