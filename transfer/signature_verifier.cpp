#include "transfer/signature_verifier.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <iterator>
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
using RawKey = std::array<unsigned char, kKeyBytes>;

// An encoded point is y (little-endian, 255 bits) with the sign of x in the
// top bit. These are the y values of the eight points of order 1, 2, 4 and 8
// of Ed25519: 0 (order 4, both signs of x), 1 (the identity), p - 1 (order
// 2) and the two y values of order 8 (both signs each). A signature check
// against such a key can be passed without any private key, so they are
// compared with the sign bit cleared.
constexpr RawKey kSmallOrderY[] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4, 0x89, 0xf2, 0xef, 0x98, 0xf0,
     0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6, 0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05},
    {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b, 0x76, 0x0d, 0x10, 0x67, 0x0f,
     0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39, 0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a},
};
// The top byte of an encoding without the sign bit, and the low byte of p.
constexpr unsigned char kTopByteOfY = 0x7f;
constexpr unsigned char kLowByteOfP = 0xed;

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

bool RawKeyFromPem(const std::string& pem, RawKey* raw) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return false;
  PkeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return false;
  size_t length = raw->size();
  return EVP_PKEY_get_raw_public_key(key.get(), raw->data(), &length) == 1 && length == raw->size();
}

bool VerifiesWith(const RawKey& raw, std::string_view document, const std::string& signature) {
  PkeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
  if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return false;
  }
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(document.data()), document.size()) == 1;
}

// The 32 bytes of a key in PEM or base64 form; null, or why it is neither.
const char* ReadRawKey(const std::string& text, RawKey* raw) {
  if (text.find("-----BEGIN") != std::string::npos) {
    return RawKeyFromPem(text, raw) ? nullptr : "not an Ed25519 public key in PEM form";
  }
  std::string bytes;
  if (!DecodeBase64(text, kKeyBytes, &bytes)) return "neither PEM nor the base64 of a 32-byte Ed25519 public key";
  std::copy(bytes.begin(), bytes.end(), raw->begin());
  return nullptr;
}

// y < p = 2^255 - 19, read as a little-endian number without the sign bit.
bool IsCanonical(const RawKey& key) {
  if ((key[kKeyBytes - 1] & kTopByteOfY) != kTopByteOfY) return true;
  for (size_t i = kKeyBytes - 2; i > 0; --i) {
    if (key[i] != 0xff) return true;
  }
  return key[0] < kLowByteOfP;
}

bool HasSmallOrder(const RawKey& key) {
  RawKey y = key;
  y[kKeyBytes - 1] &= kTopByteOfY;
  return std::find(std::begin(kSmallOrderY), std::end(kSmallOrderY), y) != std::end(kSmallOrderY);
}

// Why a key that reads as 32 bytes must not be trusted; null when it may.
const char* WeakKeyProblem(const RawKey& key) {
  if (!IsCanonical(key)) return "not a canonical Ed25519 point: its y coordinate is not below 2^255 - 19";
  if (HasSmallOrder(key)) return "a point of small order, for which signatures can be forged without a private key";
  return nullptr;
}

}  // namespace

bool SignatureVerifier::AddKey(const std::string& text, std::string* error) {
  RawKey raw{};
  const char* problem = ReadRawKey(text, &raw);
  if (problem == nullptr) problem = WeakKeyProblem(raw);
  if (problem != nullptr) {
    ++unusableKeys_;
    *error = problem;
    return false;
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
