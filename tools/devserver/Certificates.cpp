// Certificates with OpenSSL's EVP and X509 calls: P-256 keys, SHA-256 signatures.
#include "devserver/Certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace devserver {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

// The deleter travels with the pointer, so the key is freed on any later throw.
KeyPtr NewKey() {
    KeyPtr key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    if (!key) throw std::runtime_error("EC key generation failed");
    return key;
}

// The context carries issuer and subject because values such as "hash" and "keyid" are worked out
// from those certificates, not from the text. The issuer must therefore have its subject key
// identifier before a server certificate refers to it.
void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) throw std::runtime_error("bad certificate extension");
    // Adds a copy at the end of the list, so the extension made here still has to be freed.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Gives back an unsigned certificate. The callers add their extensions and sign last, because the
// signature covers all of the contents. A null issuer makes the certificate name itself as issuer.
CertPtr NewCert(EVP_PKEY* key, const char* commonName, X509* issuer, long serial, long days) {
    CertPtr cert(X509_new(), &X509_free);
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Starts an hour in the past, so a client whose clock runs a little behind doesn't find the
    // certificate not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * days);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), issuer != nullptr ? X509_get_subject_name(issuer) : name);
    return cert;
}

// Writes the certificate when one is given and otherwise the key, unencrypted.
void WritePem(const std::string& path, X509* cert, EVP_PKEY* key) {
    // Keys are created readable by the user alone.
    const mode_t old = umask(077);
    FILE* f = std::fopen(path.c_str(), "wb");
    // Put back before the null check, so a failed open can't leave the whole process with the
    // narrow mask.
    umask(old);
    if (f == nullptr) throw std::runtime_error("cannot write " + path);
    const int ok = cert != nullptr ? PEM_write_X509(f, cert)
                                   : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    if (!ok) throw std::runtime_error("PEM write failed for " + path);
}

struct Ca {
    KeyPtr key{nullptr, &EVP_PKEY_free};
    CertPtr cert{nullptr, &X509_free};
};

// Self-signed: the certificate is its own issuer for the name and the extensions, and its own key
// signs it.
Ca NewCa() {
    Ca ca;
    ca.key = NewKey();
    ca.cert = NewCert(ca.key.get(), "Bingo Development CA", nullptr, 1, 3650);
    AddExt(ca.cert.get(), ca.cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExt(ca.cert.get(), ca.cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExt(ca.cert.get(), ca.cert.get(), NID_subject_key_identifier, "hash");
    if (!X509_sign(ca.cert.get(), ca.key.get(), EVP_sha256())) throw std::runtime_error("CA signing failed");
    return ca;
}

// The CA kept in folder, when both files read and it stays valid for at least a year.
bool ReadCa(const std::string& folder, Ca& ca) {
    FILE* c = std::fopen((folder + "/ca.pem").c_str(), "rb");
    if (c == nullptr) return false;
    // An unreadable PEM leaves a null pointer here, which is checked together with the key below.
    ca.cert.reset(PEM_read_X509(c, nullptr, nullptr, nullptr));
    std::fclose(c);
    FILE* k = std::fopen((folder + "/ca.key").c_str(), "rb");
    if (k == nullptr) return false;
    ca.key.reset(PEM_read_PrivateKey(k, nullptr, nullptr, nullptr));
    std::fclose(k);
    // The pair must also belong together, or certificates signed with this key would not verify
    // against this CA.
    if (!ca.cert || !ca.key || X509_check_private_key(ca.cert.get(), ca.key.get()) != 1) return false;
    std::time_t inAYear = std::time(nullptr) + 365L * 24 * 3600;
    // The comparison gives 0 when the time can't be read, so such a certificate also counts as
    // unusable.
    return X509_cmp_time(X509_get0_notAfter(ca.cert.get()), &inAYear) > 0;
}

CertificateFiles IssueServer(const std::string& folder, const Ca& ca, const std::vector<std::string>& altNames,
                             bool writeCa) {
    KeyPtr key = NewKey();
    // The serial is the present time in seconds, so certificates issued in later runs under a kept
    // CA get different numbers.
    CertPtr cert = NewCert(key.get(), "bingo development server", ca.cert.get(), static_cast<long>(std::time(nullptr)),
                           30);
    std::string san;
    for (const auto& n : altNames) san += (san.empty() ? "" : ",") + n;
    AddExt(cert.get(), ca.cert.get(), NID_basic_constraints, "CA:FALSE");
    AddExt(cert.get(), ca.cert.get(), NID_ext_key_usage, "serverAuth");
    if (!san.empty()) AddExt(cert.get(), ca.cert.get(), NID_subject_alt_name, san.c_str());
    AddExt(cert.get(), ca.cert.get(), NID_authority_key_identifier, "keyid:always");
    if (!X509_sign(cert.get(), ca.key.get(), EVP_sha256())) throw std::runtime_error("certificate signing failed");

    std::filesystem::create_directories(folder);
    CertificateFiles files{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
    if (writeCa) {
        WritePem(files.caFile, ca.cert.get(), nullptr);
        WritePem(folder + "/ca.key", nullptr, ca.key.get());
    }
    WritePem(files.certFile, cert.get(), nullptr);
    WritePem(files.keyFile, nullptr, key.get());
    return files;
}

}  // namespace

CertificateFiles MakeCertificates(const std::string& folder, const std::vector<std::string>& altNames) {
    return IssueServer(folder, NewCa(), altNames, true);
}

// When the kept CA is refused, both of its files are overwritten. Clients that trusted the old one
// then need the new "ca.pem". Whatever ReadCa had partly filled in is dropped.
CertificateFiles EnsureCertificates(const std::string& folder, const std::vector<std::string>& altNames) {
    Ca ca;
    if (ReadCa(folder, ca)) return IssueServer(folder, ca, altNames, false);
    return IssueServer(folder, NewCa(), altNames, true);
}

}  // namespace devserver
