// Test CA and server certificates with OpenSSL's EVP and X509 calls.
#include "support/web/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace testsupport {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

KeyPtr NewKey() {
    KeyPtr key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    if (!key) throw std::runtime_error("EC key generation failed");
    return key;
}

void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) throw std::runtime_error("bad certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

CertPtr NewCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial) {
    CertPtr cert(X509_new(), &X509_free);
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), issuer != nullptr ? X509_get_subject_name(issuer) : name);
    (void)issuerKey;
    return cert;
}

void WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + path);
    const int ok = cert != nullptr ? PEM_write_X509(f, cert)
                                   : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    if (!ok) throw std::runtime_error("PEM write failed for " + path);
}

}  // namespace

CertificateFiles MakeTestCertificates(const std::string& folder, const std::vector<std::string>& altNames) {
    KeyPtr caKey = NewKey();
    CertPtr ca = NewCert(caKey.get(), "Bingo Test CA", nullptr, nullptr, 1);
    AddExt(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExt(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExt(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    if (!X509_sign(ca.get(), caKey.get(), EVP_sha256())) throw std::runtime_error("CA signing failed");

    KeyPtr key = NewKey();
    CertPtr cert = NewCert(key.get(), "bingo test server", ca.get(), caKey.get(), 2);
    std::string san;
    for (const auto& n : altNames) san += (san.empty() ? "" : ",") + n;
    AddExt(cert.get(), ca.get(), NID_basic_constraints, "CA:FALSE");
    AddExt(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    if (!san.empty()) AddExt(cert.get(), ca.get(), NID_subject_alt_name, san.c_str());
    AddExt(cert.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    if (!X509_sign(cert.get(), caKey.get(), EVP_sha256())) throw std::runtime_error("certificate signing failed");

    CertificateFiles files{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
    WritePem(files.caFile, ca.get(), nullptr);
    WritePem(files.certFile, cert.get(), nullptr);
    WritePem(files.keyFile, nullptr, key.get());
    return files;
}

}  // namespace testsupport
