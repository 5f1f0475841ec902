// MD5 of a file read front to back in steps: the part of a download that is
// already complete can be hashed while the rest still arrives, so the check
// at the end reads only what came last. Owned by one thread at a time (the
// file verifier's).
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zrn {

class FileHash {
 public:
  FileHash();

  // Hashes the file's bytes from where the last step stopped up to `end`
  // (exclusive). False when the file cannot be read that far; the hash is
  // then unusable.
  [[nodiscard]] bool HashUpTo(const std::string& file, int64_t end);
  // Hashes bytes that follow what was hashed so far (they were just written
  // at `hashed()`). False when the digest fails; the hash is then unusable.
  [[nodiscard]] bool Add(const char* data, size_t size);
  // Hashes the rest of the file to its end and gives the digest (32 lower-case
  // hex digits), or empty when the file cannot be read.
  [[nodiscard]] std::string Finish(const std::string& file);

  [[nodiscard]] int64_t hashed() const { return hashed_; }

 private:
  // Reads from `hashed_` up to `end` (-1: to the end of the file).
  bool Read(const std::string& file, int64_t end);

  struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, ContextDeleter> context_;
  int64_t hashed_ = 0;
  bool broken_ = false;
};

}  // namespace zrn
