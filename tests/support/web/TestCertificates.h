// Test certificate authority made at run time: a CA and server certificates signed by it, written as PEM.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct CertificateFiles {
    std::string caFile;    // the CA certificate, to trust
    std::string certFile;  // the server certificate
    std::string keyFile;   // the server's private key
};

// Writes into folder a fresh CA and one server certificate for the given names ("DNS:localhost",
// "IP:127.0.0.1", ...). Throws when OpenSSL fails.
CertificateFiles MakeTestCertificates(const std::string& folder, const std::vector<std::string>& altNames);

}  // namespace testsupport
