// The publisher's Ed25519 keys and the check of a detached signature: every
// document the launcher reads to decide what to fetch, install or run (gate
// answer, version maps, patch lists) has its signature at its own address
// with ".sig" added to the path (the query, when there is one, follows). The
// signature file is the base64 of the 64-byte signature over the document's
// exact bytes. With no key the launcher takes documents unsigned. Built at
// start before the worker runs; const afterwards.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zrn {

class SignatureVerifier {
 public:
  enum class Check { kValid, kMissing, kMalformed, kMismatch };

  // Adds a public key: PEM ("-----BEGIN PUBLIC KEY-----") or the base64 of
  // the raw 32-byte key. False with a reason when it is neither, or when it
  // is a weak key: a point of small order (signatures for it can be made
  // without a private key) or an encoding whose y is not below 2^255 - 19.
  // Signatures are then still required (a key that was meant must not open
  // the door to unsigned or forged documents).
  [[nodiscard]] bool AddKey(const std::string& text, std::string* error);
  // Counts a key that was meant but could not be read at all (its source
  // was unreadable): signatures are then still required.
  void AddUnusableKey() { ++unusableKeys_; }
  // Whether documents must be signed: some key was given.
  [[nodiscard]] bool RequiresSignatures() const { return !keys_.empty() || unusableKeys_ > 0; }

  // Whether `signatureText` (the ".sig" file's bytes) is a valid signature of
  // `document` by one of the keys.
  [[nodiscard]] Check Verify(std::string_view document, std::string_view signatureText) const;

  // Why a document was refused, for its error text.
  [[nodiscard]] static const char* Describe(Check check);

  // Where the signature of the document at `address` lives: ".sig" added to
  // the path, before any query ("get/urls?k=1" -> "get/urls.sig?k=1").
  [[nodiscard]] static std::string SignatureAddress(const std::string& address);

 private:
  std::vector<std::array<unsigned char, 32>> keys_;
  size_t unusableKeys_ = 0;
};

}  // namespace zrn
