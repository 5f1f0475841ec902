/*
 * Checks SignatureVerifier, which takes Ed25519 public keys as base64 of the raw 32 bytes or as
 * PEM and checks base64 signatures over a document. The helpers use OpenSSL to turn hex into keys
 * in both forms, to make genuine key pairs and signatures, and to ask OpenSSL alone for its
 * verdict. The tests cover three things: AddKey rejects small-order and non-canonical points with
 * a reason and leaves signatures required, genuine keys verify their own signatures, and a forgery
 * that OpenSSL accepts is still rejected by Verify.
 */
#include "transfer/signature_verifier.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <string>
#include <vector>

namespace zrn {
namespace {

using Bytes = std::vector<unsigned char>;

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Reads two hex digits per byte, so "0a" gives 10. An odd trailing digit is dropped, and std::stoi
// throws on a pair that is not hex.
Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

std::string Base64(const Bytes& bytes) {
  // EVP_EncodeBlock writes 4 characters per started group of 3 bytes plus a terminating NUL, so 32
  // bytes need 4 × 11 + 1 = 45. The returned length leaves out the NUL, and resize cuts it off.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                     static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(length));
  return text;
}

std::string Pem(const Bytes& raw) {
  // Wraps the raw bytes as an Ed25519 key and writes it as PEM public-key text. Any failure gives
  // an empty string, which the callers assert against.
  PkeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()));
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  if (!key || !bio || PEM_write_bio_PUBKEY(bio.get(), key.get()) != 1) return "";
  char* data = nullptr;
  // The data pointer refers to memory owned by the BIO, so it is copied into the string before bio
  // is freed at return.
  const long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(length));
}

// What OpenSSL alone says of `signature` over `document` by the raw key.
bool OpenSslAccepts(const Bytes& rawKey, const std::string& document, const Bytes& signature) {
  PkeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, rawKey.data(), rawKey.size()));
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // The digest arguments are null because Ed25519 verifies the whole message in one
  // EVP_DigestVerify call. Any failing step gives false.
  return key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                          reinterpret_cast<const unsigned char*>(document.data()), document.size()) == 1;
}

// A fresh genuine key pair: the raw public key and a signer.
struct KeyPair {
  PkeyPtr key;
  // If generation fails, key stays null, and the tests check that with ASSERT_TRUE before using
  // the pair.
  KeyPair() {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* made = nullptr;
    if (context && EVP_PKEY_keygen_init(context.get()) == 1 && EVP_PKEY_keygen(context.get(), &made) == 1) {
      key.reset(made);
    }
  }
  [[nodiscard]] Bytes PublicKey() const {
    // An Ed25519 public key is 32 bytes. On failure the vector is emptied, so a bad pair cannot
    // pass as 32 zero bytes.
    Bytes raw(32);
    size_t length = raw.size();
    if (EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &length) != 1) raw.clear();
    return raw;
  }
  [[nodiscard]] std::string Sign(const std::string& document) const {
    // An Ed25519 signature is 64 bytes. The result is base64 text, the form Verify takes, or empty
    // on failure.
    Bytes signature(64);
    size_t length = signature.size();
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &length,
                       reinterpret_cast<const unsigned char*>(document.data()), document.size()) != 1) {
      return "";
    }
    return Base64(signature);
  }
};

struct WeakKeyCase {
  const char* name;
  const char* hex;       // the 32 bytes of the encoded point
  const char* problem;   // a part of the reason given
};

// Parts that AddKey's reason must contain, matched with find rather than equality.
constexpr char kSmallOrder[] = "small order";
constexpr char kNotCanonical[] = "not a canonical";

// The eight points of order 1, 2, 4 and 8, each with and without the sign
// bit a point with x = 0 should not carry, and encodings of y >= p.
const WeakKeyCase kWeakKeys[] = {
    {"identity", "0100000000000000000000000000000000000000000000000000000000000000", kSmallOrder},
    {"identity with the sign bit", "0100000000000000000000000000000000000000000000000000000000000080", kSmallOrder},
    {"order 2", "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", kSmallOrder},
    {"order 2 with the sign bit", "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", kSmallOrder},
    {"order 4, the all-zero placeholder", "0000000000000000000000000000000000000000000000000000000000000000",
     kSmallOrder},
    {"order 4, negative x", "0000000000000000000000000000000000000000000000000000000000000080", kSmallOrder},
    {"order 8, first y", "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05", kSmallOrder},
    {"order 8, first y, negative x", "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
     kSmallOrder},
    {"order 8, second y", "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a", kSmallOrder},
    {"order 8, second y, negative x", "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
     kSmallOrder},
    {"y = p, the order-4 point again", "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
     kNotCanonical},
    {"y = p + 1, the identity again", "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
     kNotCanonical},
    {"y = 2^255 - 1 with the sign bit", "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
     kNotCanonical},
};

TEST(SignatureVerifier, WeakKeysAreUnusableInEitherFormAndKeepSignaturesRequired) {
  for (const WeakKeyCase& c : kWeakKeys) {
    const Bytes raw = FromHex(c.hex);
    ASSERT_EQ(raw.size(), 32u) << c.name;
    const std::string pem = Pem(raw);
    ASSERT_FALSE(pem.empty()) << c.name;
    // Each weak point is offered as bare base64 and as PEM, each time to a fresh verifier, so an
    // earlier rejection cannot affect the next.
    for (const std::string& text : {Base64(raw), pem}) {
      SignatureVerifier verifier;
      std::string problem;
      EXPECT_FALSE(verifier.AddKey(text, &problem)) << c.name << ": " << text;
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
      // Even with no key accepted, RequiresSignatures stays true.
      EXPECT_TRUE(verifier.RequiresSignatures()) << c.name;
    }
  }
}

TEST(SignatureVerifier, GenuineKeysAndTheLargestCanonicalYAreUsable) {
  const KeyPair pair;
  ASSERT_TRUE(pair.key);
  // y = p - 1 is of small order and p - 2 on no point; p - 3 is the
  // curve's point with the largest canonical y.
  const Bytes belowP = FromHex("eaffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  // Each form goes to its own verifier. belowP is offered only as a public point, with no private
  // key to sign with.
  for (const std::string& text : {Base64(pair.PublicKey()), Pem(pair.PublicKey()), Base64(belowP)}) {
    SignatureVerifier verifier;
    std::string problem;
    EXPECT_TRUE(verifier.AddKey(text, &problem)) << text << ": " << problem;
  }
  SignatureVerifier verifier;
  std::string problem;
  ASSERT_TRUE(verifier.AddKey(Base64(pair.PublicKey()), &problem)) << problem;
  const std::string document = "version 1_0_1\n";
  // A signature from the matching private key over exactly this document must come back as kValid.
  EXPECT_EQ(verifier.Verify(document, pair.Sign(document)), SignatureVerifier::Check::kValid);
}

// A map signed by nobody: R is the identity and S is zero. Against the
// all-zero key OpenSSL takes it; the launcher must not, whether that key is
// its only one or stands beside a genuine one.
TEST(SignatureVerifier, ForgedSignatureOfTheZeroKeyDoesNotVerify) {
  const std::string document =
      "{\"launcher.exe\": {\"md5\": \"0123456789abcdef0123456789abcdef\", \"size\": 5120}}\n";
  const Bytes zeroKey(32, 0);
  Bytes forged(64, 0);
  forged[0] = 1;
  // A precondition: OpenSSL itself must accept the forgery, or the rejections below would prove
  // nothing.
  ASSERT_TRUE(OpenSslAccepts(zeroKey, document, forged)) << "the forgery no longer fools the library itself";

  const KeyPair genuine;
  ASSERT_TRUE(genuine.key);
  // In one run the zero key is the only key offered, and in the other it follows a genuine key.
  // AddKey refuses it both times, and Verify must answer kMismatch both times.
  for (const bool withGenuine : {false, true}) {
    SignatureVerifier verifier;
    std::string problem;
    if (withGenuine) {
      ASSERT_TRUE(verifier.AddKey(Base64(genuine.PublicKey()), &problem)) << problem;
    }
    EXPECT_FALSE(verifier.AddKey(Base64(zeroKey), &problem));
    EXPECT_TRUE(verifier.RequiresSignatures());
    EXPECT_EQ(verifier.Verify(document, Base64(forged)), SignatureVerifier::Check::kMismatch) << withGenuine;
  }
}

}  // namespace
}  // namespace zrn
