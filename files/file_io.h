// Whole-file reading and writing. Stateless; any thread.
#pragma once

#include <string>
#include <string_view>

namespace zrn {

// The whole file in binary; false when it cannot be opened or read.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string* bytes);

// The same for an open file, read from its start.
[[nodiscard]] bool ReadWholeDescriptor(int fd, std::string* bytes);

// Creates or truncates the file and writes `bytes`; false on any failure.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// Writes to a sibling temporary file, flushes it to disk and renames it over
// `path`, so a reader sees the old or the new content, never a torn one
// (platform::WriteFileAtomic with mode 0644).
bool WriteWholeFileAtomic(const std::string& path, std::string_view bytes);

// Copies `from` over `to` (replacing it) through a temporary sibling and a
// rename; the copy keeps the source's permission bits.
bool CopyFileReplacing(const std::string& from, const std::string& to);

// The same for the open regular file `source`, copied over `leaf` in the open
// folder `folder` (the temporary and the rename stay in that folder).
bool CopyIntoFolder(int source, int folder, const std::string& leaf);

// Writes `bytes` over `leaf` in the open folder `folder` the same way: an
// exclusive temporary beside it, flushed, then renamed (mode 0644).
bool WriteIntoFolder(int folder, const std::string& leaf, const std::string& bytes);

[[nodiscard]] bool FileExists(const std::string& path);

// Removes a file; true when it is gone afterwards (also when it never was).
bool RemoveFile(const std::string& path);

// Flushes everything written to the file system that holds `path` (a file
// or folder) to the disk; false when `path` cannot be opened or the flush fails.
bool SyncFileSystemOf(const std::string& path);

}  // namespace zrn
