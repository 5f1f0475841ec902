/*
 * Keeps an OpenSSL MD5 context that moves through a file strictly front to back. hashed_ counts
 * the bytes digested so far: HashUpTo and Finish read more from disk with pread starting at
 * hashed_, and Add feeds bytes that were just written at hashed_. broken_ is sticky, so after a
 * failed step or a finished digest, every later call gives false or an empty digest.
 */
#include "transfer/file_hash.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/unique_fd.h"

namespace zrn {

namespace {

// One 1 MiB buffer per Read call bounds each pread.
constexpr size_t kReadSize = 1 << 20;

}  // namespace

FileHash::FileHash() : context_(EVP_MD_CTX_new()) {
  // A context that cannot be made or started leaves the hash unusable from the start.
  broken_ = !context_ || EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) != 1;
}

bool FileHash::HashUpTo(const std::string& file, int64_t end) {
  // An end at or before hashed_ reads nothing. With 4 MiB hashed and end 3 MiB, only the current
  // state is returned.
  if (end > hashed_ && !Read(file, end)) broken_ = true;
  return !broken_;
}

bool FileHash::Add(const char* data, size_t size) {
  if (broken_ || EVP_DigestUpdate(context_.get(), data, size) != 1) broken_ = true;
  // hashed_ grows only when the update succeeds, so it never counts bytes the digest lacks.
  if (!broken_) hashed_ += static_cast<int64_t>(size);
  return !broken_;
}

std::string FileHash::Finish(const std::string& file) {
  if (broken_ || !Read(file, -1)) return "";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_.get(), digest, &length) != 1) return "";
  broken_ = true;  // a context is finished once
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

bool FileHash::Read(const std::string& file, int64_t end) {
  platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return false;
  std::vector<char> buffer(kReadSize);
  while (end < 0 || hashed_ < end) {
    // With end at 2.5 MiB and 2 MiB hashed, want is 0.5 MiB. Reading to the end of the file always
    // asks for a full buffer.
    const size_t want = end < 0 ? kReadSize : static_cast<size_t>(std::min<int64_t>(end - hashed_, kReadSize));
    const ssize_t got = ::pread(fd.get(), buffer.data(), want, static_cast<off_t>(hashed_));
    // An interrupted read is retried at the same offset.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return end < 0;  // the end of the file: short unless reading to it
    if (EVP_DigestUpdate(context_.get(), buffer.data(), static_cast<size_t>(got)) != 1) return false;
    hashed_ += got;
  }
  return true;
}

}  // namespace zrn
