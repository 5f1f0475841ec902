// Reads skin files by their path under the launcher folder ("resources/...")
// from the skin archive "resources.zip" (a file or bytes in memory) or, when
// no archive is open, from the folder on disk. Owned by the GlobalManager on
// the UI thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

struct zip;

namespace kit::ui {

class SkinReader {
 public:
  // Reads from `baseFolder` on disk (the launcher folder).
  explicit SkinReader(std::string baseFolder);
  ~SkinReader();
  SkinReader(const SkinReader&) = delete;
  SkinReader& operator=(const SkinReader&) = delete;

  // Switches to reading from the archive file; false (and the folder stays in
  // use) when it cannot be opened as a zip archive.
  [[nodiscard]] bool OpenArchive(const std::string& zipPath);
  // As OpenArchive, from archive bytes (the copy carried by the executable).
  [[nodiscard]] bool OpenArchiveBytes(std::string bytes);
  bool usesArchive() const { return archive_ != nullptr; }

  // The bytes of `path` ("resources/themes/default/global.xml"; "\" is taken
  // as "/"), or nothing when missing, unreadable or (in the archive) larger
  // than any skin file can sensibly be.
  [[nodiscard]] std::optional<std::string> ReadFile(const std::string& path) const;
  [[nodiscard]] bool Exists(const std::string& path) const;

 private:
  struct ArchiveCloser {
    void operator()(zip* archive) const;
  };

  std::string baseFolder_;
  std::string archiveBytes_;  // backs an archive opened from memory
  std::unique_ptr<zip, ArchiveCloser> archive_;
};

}  // namespace kit::ui
