// MD5 digests of files (OpenSSL EVP), as 32 lower-case hex digits, and the
// SHA-256 of bytes in memory as 64.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zrn {

// Digest and byte count of the file; false when it cannot be opened or read.
[[nodiscard]] bool FileMd5(const std::string& path, std::string* digest, int64_t* size);
// The same for an open file, read from where it stands to its end.
[[nodiscard]] bool DescriptorMd5(int fd, std::string* digest, int64_t* size);

// FileMd5, then an exact, case-sensitive comparison with `expected`. A file
// that cannot be read gives false, an empty `actual` and size 0.
[[nodiscard]] bool FileMd5Equals(const std::string& path, const std::string& expected,
                                 std::string* actual = nullptr, int64_t* size = nullptr);

// Digests of bytes in memory.
[[nodiscard]] std::string Md5Hex(std::string_view bytes);
[[nodiscard]] std::string Sha256Hex(std::string_view bytes);

}  // namespace zrn
