/*
 * Makes a P-256 key and an X.509 certificate that names itself as issuer, signs it with that key
 * and writes both as PEM. The constructor does all the work in one chain that stops at the first
 * failure, so isValid() is true only when both files were written.
 */
#include "platform/testing/LoopbackCertificate.h"

#include <cstdio>
#include <functional>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {
// The deleter is a captureless lambda's type, so it needs no argument at construction, and
// unique_ptr skips it for null.
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, decltype([](T* p) { Free(p); })>;

// Issuer and subject are the same certificate, as it signs itself. X509_add_ext adds a copy, so
// the extension made here is still freed on return.
bool addExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  Owned<X509_EXTENSION, X509_EXTENSION_free> extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
  return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

// The file is closed even after a failed write, and a failed close counts too, since buffered
// bytes may reach the disk only then.
bool writePEM(const std::string& path, const std::function<int(FILE*)>& write) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = write(file) == 1;
  return std::fclose(file) == 0 && ok;
}
}  // namespace

LoopbackCertificate::LoopbackCertificate(const std::string& folder, const std::string& altNames)
    : certificatePath_(folder + "/loopback-cert.pem"), keyPath_(folder + "/loopback-key.pem") {
  Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
  Owned<X509, X509_free> certificate(X509_new());
  if (!key || !certificate) return;
  X509* x = certificate.get();
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7f;  // a positive serial
  Owned<BIGNUM, BN_free> number(BN_bin2bn(serial, sizeof serial, nullptr));
  // Version 2 is the encoded value for X.509 v3, which extensions require. Signing follows every
  // field and extension because the signature covers them all. The start lies an hour back to
  // allow for clocks that differ a little.
  valid_ = X509_set_version(x, 2) == 1 && number && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(x)) &&
           X509_gmtime_adj(X509_getm_notBefore(x), -3600) && X509_gmtime_adj(X509_getm_notAfter(x), 30L * 86400) &&
           X509_set_pubkey(x, key.get()) == 1 &&
           X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                                      reinterpret_cast<const unsigned char*>("vexo loopback"), -1, -1, 0) == 1 &&
           X509_set_issuer_name(x, X509_get_subject_name(x)) == 1 &&
           addExtension(x, NID_basic_constraints, "critical,CA:TRUE") &&
           addExtension(x, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
           addExtension(x, NID_ext_key_usage, "serverAuth") &&
           addExtension(x, NID_subject_alt_name, altNames.c_str()) && X509_sign(x, key.get(), EVP_sha256()) > 0 &&
           writePEM(certificatePath_, [&](FILE* f) { return PEM_write_X509(f, x); }) &&
           writePEM(keyPath_, [&](FILE* f) {
             return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
           });
}
