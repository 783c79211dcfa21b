// Asynchronous HTTP(S) and file requests on libcurl: one worker thread runs every transfer; completion is
// handed to the main thread. Pollable (isDone, progress, bytes, code, error); a routine awaits a request
// by co_await on its shared pointer (it has isDone()). A download-to-file request streams its body to disk
// instead of memory, so large packages never sit in memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Texture2D;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    // url: "http://", "https://", "file://" or a plain file path (absolute, or relative to the working
    // folder). Any other scheme fails at Send with an error. https is always verified (certificate chain and
    // host name); there is no switch to turn that off.
    static std::shared_ptr<WebRequest> Get(std::string url);
    // Form POST as application/x-www-form-urlencoded, fields in the given order.
    static std::shared_ptr<WebRequest> Post(std::string url, std::vector<std::pair<std::string, std::string>> form);
    // GET whose body is streamed into a temporary file next to targetPath (its folder is created) while its
    // SHA-1 is computed; only a complete 2xx body that matches expectedSha1 (when set) is renamed over
    // targetPath, so the target holds either its old bytes or the whole new body, also after a crash or a
    // kill. Any failure removes the temporary file and leaves the target as it was. data() stays empty.
    static std::shared_ptr<WebRequest> Download(std::string url, std::string targetPath);
    // Raw bytes POST with the given content type.
    static std::shared_ptr<WebRequest> PostBytes(std::string url, std::string body,
                                                 std::string contentType = "application/octet-stream");

    // GET of a picture ("file://", http(s)): the body is capped at kMaxPictureBytes and decoded (PNG or JPEG)
    // by Texture2D::LoadImage on the transfer's thread. A body that does not decode fails with
    // DataProcessingError "image decode failed"; texture() holds the picture after a success.
    static std::shared_ptr<WebRequest> GetTexture(std::string url);
    static constexpr std::uint64_t kMaxPictureBytes = 8ull * 1024 * 1024;
    // The decoded picture of a successful picture request; null otherwise. Main thread, once done.
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }

    // Before Send. A name or value holding CR or LF is refused (logged) so that no header can be injected.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Whole-request time-out in seconds; 0 (the default) waits for ever.
    int timeout = 0;
    // Largest body accepted; a larger reply fails with "Response too large", a body that memory can't hold
    // with "Out of memory for the response".
    std::uint64_t maxResponseBytes = 1ull << 31;
    // The most a body reserves ahead on a server's announced length; it grows as the data comes.
    static constexpr std::uint64_t kMaxReserveBytes = 8ull << 20;
    // Download-to-file only, before Send: the SHA-1 the body must have, as hex digits in any letter case,
    // '-' separators ignored; empty accepts any body. A mismatch fails with "hash mismatch: ...".
    std::string expectedSha1;

    // Starts the transfer; returns this request for chaining. A second call does nothing. Main thread.
    WebRequest& Send();
    // Stops a running transfer; it completes (on the main thread) with the error "Request aborted".
    void Abort();
    // Runs on the main thread when the request is done (at once, on the next drain, if already done).
    void OnComplete(std::function<void(WebRequest&)> callback);

    // Main-thread view: set when the completion has been handed over.
    bool isDone() const { return done_; }
    Result result() const { return result_; }
    bool isError() const { return done_ && result_ != Result::Success; }
    // Empty on success; a non-2xx reply is an error ("HTTP/1.1 404 Not Found") that keeps its body.
    const std::string& error() const { return error_; }
    long responseCode() const { return responseCode_; }
    // Safe from any thread while the transfer runs.
    std::uint64_t downloadedBytes() const { return downloaded_.load(std::memory_order_relaxed); }
    // 0..1: received / expected size when the size is known; 1 once done.
    float progress() const;
    float uploadProgress() const;

    // Body of the reply; valid once done.
    const std::string& text() const { return body_; }
    const std::string& data() const { return body_; }
    // Download-to-file: the target path; the SHA-1 of the streamed body (upper-case hex, no separators; set
    // once done); whether the body did not match expectedSha1; whether the failure was the local file
    // (create, write or rename) rather than the transfer.
    const std::string& targetPath() const { return targetPath_; }
    const std::string& sha1() const { return sha1_; }
    bool hashMismatch() const { return hashMismatch_; }
    bool fileError() const { return fileError_; }
    // Header of the reply by name, any letter case; empty when absent.
    std::string GetResponseHeader(const std::string& name) const;

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }

    // A PEM file of extra trusted certificates (test CAs) added to the system's trust store; empty removes
    // it. Applies to requests sent afterwards. False, logged, when the file cannot be read.
    static bool SetExtraCaFile(const std::string& path);
    // Aborts every transfer without completion and stops the worker thread (tests, shutdown).
    static void ResetStatics();

    // Internal: constructed through Get/Post/PostBytes.
    WebRequest(std::string url, std::string method);

private:
    friend class WebWorker;

    std::string url_;
    std::string method_;
    std::string requestBody_;
    std::vector<std::string> requestHeaders_;
    bool sent_ = false;
    std::string targetPath_;
    bool toFile_ = false;

    // Written by the worker before completion is posted; read on the main thread after done_.
    std::string body_;
    std::string error_;
    std::string statusLine_;
    std::multimap<std::string, std::string> responseHeaders_;  // lower-case names
    long responseCode_ = 0;
    std::string sha1_;
    bool hashMismatch_ = false;
    bool fileError_ = false;
    Result result_ = Result::InProgress;
    bool done_ = false;
    std::vector<std::function<void(WebRequest&)>> callbacks_;

    std::atomic<std::uint64_t> downloaded_{0};
    std::atomic<std::uint64_t> expected_{0};
    std::atomic<std::uint64_t> uploaded_{0};
    std::atomic<std::uint64_t> uploadTotal_{0};
    std::atomic<bool> abort_{false};

    void Complete();  // main thread
    // Picture requests: decodes body_ into texture_ or turns the success into a failure. Transfer thread.
    void DecodePicture();
    bool picture_ = false;
    std::shared_ptr<Texture2D> texture_;
};

using WebRequestPtr = std::shared_ptr<WebRequest>;

}  // namespace engine
