// Small whole-file writes that a reader sees complete or not at all.
// Stateless; any thread.
#pragma once

#include <string>
#include <string_view>

namespace zrn::platform {

// Writes `bytes` to "<path>.tmp" with mode `mode`, flushes it and renames it
// over `path`. The temporary file is removed again on failure.
[[nodiscard]] bool WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned mode = 0600,
                                   std::string* error = nullptr);

// Reads a file of at most `max_bytes`; false when it cannot be read or is
// larger (the files read this way are small by design).
[[nodiscard]] bool ReadSmallFile(const std::string& path, size_t max_bytes, std::string* bytes);

}  // namespace zrn::platform
