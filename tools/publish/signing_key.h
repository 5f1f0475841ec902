// The publisher's Ed25519 signing key: made by "zrn-publish keygen" as two
// PEM files (the private one readable by its owner only), loaded by "release"
// and "gate" with --key, and used to write the detached "<document>.sig"
// (base64 of the signature over the document's exact bytes) that launchers
// knowing the public key require. Single-threaded tool code.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <string>

namespace zrn::publish {

inline constexpr char kPrivateKeyName[] = "publisher_private.pem";
inline constexpr char kPublicKeyName[] = "publisher_public.pem";
inline constexpr char kSignatureSuffix[] = ".sig";

class SigningKey {
 public:
  // Makes a new key pair in `folder` (created when missing); existing key
  // files are never overwritten. `publicBase64` receives the public key as
  // the base64 of its 32 raw bytes, the form "PublisherKeys" takes.
  [[nodiscard]] static bool Generate(const std::string& folder, std::string* publicBase64, std::string* error);

  // Reads an Ed25519 private key in PEM form.
  [[nodiscard]] bool Load(const std::string& file, std::string* error);
  [[nodiscard]] bool loaded() const { return key_ != nullptr; }

  // The base64 signature text of `bytes`.
  [[nodiscard]] bool Sign(const std::string& bytes, std::string* signatureText, std::string* error) const;
  // Writes `document` + ".sig" for `bytes` (the document's exact content).
  [[nodiscard]] bool WriteSignature(const std::string& document, const std::string& bytes, std::string* error) const;

 private:
  std::shared_ptr<EVP_PKEY> key_;
};

// Writes `text` to `path` atomically and, when `key` is loaded, its signature
// beside it. `key` may be null.
[[nodiscard]] bool WriteSignedDocument(const std::string& path, const std::string& text, const SigningKey* key,
                                       std::string* error);

}  // namespace zrn::publish
