#include "transfer/signature_verifier.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace zrn {
namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;
// A signature file is one base64 line; anything much longer is not one.
constexpr size_t kMaxSignatureText = 256;

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Strict base64 of exactly `expected` bytes; surrounding white space is
// allowed (a file written by an editor ends with a newline).
bool DecodeBase64(std::string_view text, size_t expected, std::string* bytes) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == '\n' || text.front() == '\r' || text.front() == ' ')) text.remove_prefix(1);
  if (text.empty() || text.size() % 4 != 0 || text.size() > kMaxSignatureText) return false;
  size_t padding = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 >= text.size()) {
      ++padding;
    } else if (padding != 0 || !IsBase64Char(text[i])) {
      return false;
    }
  }
  std::string decoded(text.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (length < 0 || static_cast<size_t>(length) < padding) return false;
  decoded.resize(static_cast<size_t>(length) - padding);
  if (decoded.size() != expected) return false;
  *bytes = std::move(decoded);
  return true;
}

bool RawKeyFromPem(const std::string& pem, std::array<unsigned char, kKeyBytes>* raw) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return false;
  PkeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return false;
  size_t length = raw->size();
  return EVP_PKEY_get_raw_public_key(key.get(), raw->data(), &length) == 1 && length == raw->size();
}

bool VerifiesWith(const std::array<unsigned char, kKeyBytes>& raw, std::string_view document,
                  const std::string& signature) {
  PkeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
  if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return false;
  }
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(document.data()), document.size()) == 1;
}

}  // namespace

bool SignatureVerifier::AddKey(const std::string& text, std::string* error) {
  std::array<unsigned char, kKeyBytes> raw{};
  if (text.find("-----BEGIN") != std::string::npos) {
    if (!RawKeyFromPem(text, &raw)) {
      ++unusableKeys_;
      *error = "not an Ed25519 public key in PEM form";
      return false;
    }
  } else {
    std::string bytes;
    if (!DecodeBase64(text, kKeyBytes, &bytes)) {
      ++unusableKeys_;
      *error = "neither PEM nor the base64 of a 32-byte Ed25519 public key";
      return false;
    }
    std::copy(bytes.begin(), bytes.end(), raw.begin());
  }
  keys_.push_back(raw);
  return true;
}

SignatureVerifier::Check SignatureVerifier::Verify(std::string_view document, std::string_view signatureText) const {
  if (signatureText.empty()) return Check::kMissing;
  std::string signature;
  if (!DecodeBase64(signatureText, kSignatureBytes, &signature)) return Check::kMalformed;
  for (const auto& key : keys_) {
    if (VerifiesWith(key, document, signature)) return Check::kValid;
  }
  return Check::kMismatch;
}

const char* SignatureVerifier::Describe(Check check) {
  switch (check) {
    case Check::kValid:
      return "signature valid";
    case Check::kMissing:
      return "signature missing";
    case Check::kMalformed:
      return "signature malformed (not the base64 of 64 bytes)";
    case Check::kMismatch:
      return "signature does not match: made by a key the launcher does not trust, or the document's bytes "
             "changed";
  }
  return "signature refused";
}

std::string SignatureVerifier::SignatureAddress(const std::string& address) {
  const size_t query = address.find('?');
  if (query == std::string::npos) return address + ".sig";
  return address.substr(0, query) + ".sig" + address.substr(query);
}

}  // namespace zrn
