#include "tools/publish/signing_key.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/file_io.h"
#include "files/path_util.h"
#include "platform/descriptor_io.h"
#include "platform/unique_fd.h"

namespace zrn::publish {
namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

std::string Base64(const unsigned char* data, size_t length) {
  std::string text(4 * ((length + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data, static_cast<int>(length));
  text.resize(written < 0 ? 0 : static_cast<size_t>(written));
  return text;
}

std::string OpenSslError() {
  const unsigned long code = ERR_get_error();
  if (code == 0) return "unknown OpenSSL failure";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

std::string MemoryBioText(BIO* bio) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  return length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}

// Creates `path` with `mode` (failing when it exists) and writes `bytes`.
bool WriteNewFile(const std::string& path, const std::string& bytes, mode_t mode, std::string* error) {
  platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd.valid()) {
    *error = path + ": cannot be created: " + std::strerror(errno);
    return false;
  }
  if (!platform::WriteAll(fd.get(), bytes.data(), bytes.size()) || ::fsync(fd.get()) != 0) {
    *error = path + ": cannot be written";
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

bool NewKeyPair(std::shared_ptr<EVP_PKEY>* key, std::string* error) {
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
  EVP_PKEY* made = nullptr;
  if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &made) != 1) {
    *error = "key generation failed: " + OpenSslError();
    return false;
  }
  key->reset(made, EVP_PKEY_free);
  return true;
}

}  // namespace

bool SigningKey::Generate(const std::string& folder, std::string* publicBase64, std::string* error) {
  if (!IsDirectory(folder) && !CreateFolders(folder)) {
    *error = folder + ": cannot be created";
    return false;
  }
  const std::string privatePath = folder + "/" + kPrivateKeyName;
  const std::string publicPath = folder + "/" + kPublicKeyName;
  if (FileExists(privatePath) || FileExists(publicPath)) {
    *error = folder + ": already holds a key; a key is never overwritten";
    return false;
  }
  std::shared_ptr<EVP_PKEY> key;
  if (!NewKeyPair(&key, error)) return false;
  BioPtr privatePem(BIO_new(BIO_s_mem()));
  BioPtr publicPem(BIO_new(BIO_s_mem()));
  if (!privatePem || !publicPem ||
      PEM_write_bio_PrivateKey(privatePem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
      PEM_write_bio_PUBKEY(publicPem.get(), key.get()) != 1) {
    *error = "key encoding failed: " + OpenSslError();
    return false;
  }
  unsigned char raw[32];
  size_t rawLength = sizeof raw;
  if (EVP_PKEY_get_raw_public_key(key.get(), raw, &rawLength) != 1) {
    *error = "public key export failed: " + OpenSslError();
    return false;
  }
  if (!WriteNewFile(privatePath, MemoryBioText(privatePem.get()), 0600, error)) return false;
  if (!WriteNewFile(publicPath, MemoryBioText(publicPem.get()), 0644, error)) {
    ::unlink(privatePath.c_str());
    return false;
  }
  *publicBase64 = Base64(raw, rawLength);
  return true;
}

bool SigningKey::Load(const std::string& file, std::string* error) {
  std::string pem;
  if (!ReadWholeFile(file, &pem)) {
    *error = file + ": cannot be read";
    return false;
  }
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  EVP_PKEY* read = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
  std::fill(pem.begin(), pem.end(), '\0');
  if (read == nullptr || EVP_PKEY_get_id(read) != EVP_PKEY_ED25519) {
    EVP_PKEY_free(read);
    *error = file + ": not an Ed25519 private key in PEM form";
    return false;
  }
  key_.reset(read, EVP_PKEY_free);
  return true;
}

bool SigningKey::Sign(const std::string& bytes, std::string* signatureText, std::string* error) const {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
  unsigned char signature[64];
  size_t length = sizeof signature;
  if (!key_ || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
      EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size()) != 1) {
    *error = "signing failed: " + OpenSslError();
    return false;
  }
  *signatureText = Base64(signature, length);
  return true;
}

bool SigningKey::WriteSignature(const std::string& document, const std::string& bytes, std::string* error) const {
  std::string signature;
  if (!Sign(bytes, &signature, error)) return false;
  if (!WriteWholeFileAtomic(document + kSignatureSuffix, signature + "\n")) {
    *error = document + kSignatureSuffix + ": cannot be written";
    return false;
  }
  return true;
}

bool WriteSignedDocument(const std::string& path, const std::string& text, const SigningKey* key,
                         std::string* error) {
  if (!WriteWholeFileAtomic(path, text)) {
    *error = path + ": cannot be written";
    return false;
  }
  if (key != nullptr && key->loaded()) return key->WriteSignature(path, text, error);
  // A signature left from an earlier signed document would no longer match.
  RemoveFile(path + kSignatureSuffix);
  return true;
}

}  // namespace zrn::publish
