// A loopback HTTPS server standing for the deep-link service's short-link endpoint: POST /v1/shortLinks
// answers with the status and body a test sets and keeps what each request carried (its "key" query value
// and its "longDynamicLink" form field).
#pragma once

#include "support/RefusingPort.h"

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace testsupport {

class ShortLinkServer {
public:
    struct Request {
        std::string key;
        std::string longDynamicLink;
    };

    ShortLinkServer(const std::string& certFile, const std::string& keyFile);
    ~ShortLinkServer();
    ShortLinkServer(const ShortLinkServer&) = delete;
    ShortLinkServer& operator=(const ShortLinkServer&) = delete;

    // "https://127.0.0.1:<port>"
    std::string Url() const;
    void SetReply(int status, std::string body);
    std::vector<Request> Requests() const;

private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::unique_ptr<RefusingPort> ipv6Guard_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    int status_ = 200;
    std::string body_ = "{}";
    std::vector<Request> requests_;
};

}  // namespace testsupport
