// Test certificates: a fresh CA of the development server's certificate code for every call.
#include "support/web/TestCertificates.h"

#include "devserver/Certificates.h"

namespace testsupport {

CertificateFiles MakeTestCertificates(const std::string& folder, const std::vector<std::string>& altNames) {
    const auto files = devserver::MakeCertificates(folder, altNames);
    return CertificateFiles{files.caFile, files.certFile, files.keyFile};
}

}  // namespace testsupport
