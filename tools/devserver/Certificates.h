// The development certificate authority: a CA and server certificates signed by it, written as PEM. The
// development server keeps its CA in its state folder across runs; tests make a fresh one each time.
#pragma once

#include <string>
#include <vector>

namespace devserver {

struct CertificateFiles {
    std::string caFile;    // the CA certificate, for the client to trust
    std::string certFile;  // the server certificate
    std::string keyFile;   // the server's private key (readable by the user alone)
};

// Writes into folder a fresh CA ("ca.pem", "ca.key") and one server certificate ("server.pem", "server.key")
// for the given names ("DNS:localhost", "IP:127.0.0.1", ...). Throws std::runtime_error when OpenSSL fails.
CertificateFiles MakeCertificates(const std::string& folder, const std::vector<std::string>& altNames);

// The same, keeping the CA of an earlier run when "ca.pem" and "ca.key" in folder can be read and the CA is
// still valid for a year; only the server certificate is issued anew.
CertificateFiles EnsureCertificates(const std::string& folder, const std::vector<std::string>& altNames);

}  // namespace devserver
