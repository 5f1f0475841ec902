/*
 * Computes MD5 digests of files and open descriptors, and MD5 or SHA-256 digests of bytes in
 * memory, through OpenSSL EVP, each returned as lower-case hex. Every digest context is owned by a
 * unique_ptr with a deleter that calls EVP_MD_CTX_free, so it is freed on every return path.
 * DigestHex and DescriptorMd5 both end in Finish, which turns the raw digest into text through
 * ToHex. FileMd5 only opens the path and hands the descriptor to DescriptorMd5, and FileMd5Equals
 * builds on FileMd5.
 */
#include "files/md5.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace zrn {

namespace {

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

// Each byte becomes two digits, high nibble first: the byte 0xa7 gives "a7", so a 16-byte MD5
// gives 32 characters and a 32-byte SHA-256 gives 64.
std::string ToHex(const unsigned char* digest, unsigned int length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0x0f];
  }
  return hex;
}

std::string Finish(EVP_MD_CTX* context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The digest kind sets `length`, and EVP_MAX_MD_SIZE is large enough for any kind.
  EVP_DigestFinal_ex(context, digest, &length);
  return ToHex(digest, length);
}

std::string DigestHex(const EVP_MD* kind, std::string_view bytes) {
  DigestContext context(EVP_MD_CTX_new());
  EVP_DigestInit_ex(context.get(), kind, nullptr);
  EVP_DigestUpdate(context.get(), bytes.data(), bytes.size());
  return Finish(context.get());
}

}  // namespace

bool FileMd5(const std::string& path, std::string* digest, int64_t* size) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool read = DescriptorMd5(fd, digest, size);
  close(fd);
  return read;
}

bool DescriptorMd5(int fd, std::string* digest, int64_t* size) {
  DigestContext context(EVP_MD_CTX_new());
  EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr);
  // Large blocks: hashing a whole installation is disk-bound, not call-bound.
  std::unique_ptr<char[]> buffer(new char[1 << 20]);
  int64_t total = 0;
  bool ok = true;
  for (;;) {
    // A read that a signal interrupts is retried. Any other error ends the loop and makes the call
    // false without touching *digest or *size. Zero bytes means the end of the file.
    ssize_t got = read(fd, buffer.get(), 1 << 20);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    EVP_DigestUpdate(context.get(), buffer.get(), static_cast<size_t>(got));
    // Counts the bytes from where the descriptor stood, which is the file size only when it stood
    // at the start.
    total += got;
  }
  if (!ok) return false;
  *digest = Finish(context.get());
  if (size != nullptr) *size = total;
  return true;
}

bool FileMd5Equals(const std::string& path, const std::string& expected, std::string* actual, int64_t* size) {
  std::string digest;
  int64_t count = 0;
  // An unreadable file is reported as an empty digest and size 0.
  if (!FileMd5(path, &digest, &count)) {
    digest.clear();
    count = 0;
  }
  if (actual != nullptr) *actual = digest;
  if (size != nullptr) *size = count;
  // Requiring a non-empty digest means an empty `expected` never matches.
  return !digest.empty() && digest == expected;
}

std::string Md5Hex(std::string_view bytes) { return DigestHex(EVP_md5(), bytes); }

std::string Sha256Hex(std::string_view bytes) { return DigestHex(EVP_sha256(), bytes); }

}  // namespace zrn
