// The web worker: one thread driving curl's multi interface for every request, with completions posted
// to the main thread.
#include "engine/web/WebRequest.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <sstream>
#include <thread>
#include <unordered_map>

namespace engine {

namespace {

// Used for address schemes and header names, which compare without regard to case. The lambda
// takes unsigned char because std::tolower is undefined for the negative values that a plain char
// may hold for bytes above 127.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A plain path becomes a file:// address with every byte outside the unreserved set escaped.
std::string FileUrl(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.is_relative()) p = std::filesystem::absolute(p, ec);
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : p.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Maps a curl code to the text stored in the request's error and appends curl's own detail in
// brackets when there is one. The two cases that return directly leave the detail out. Done calls
// it last, after the failures that the transfer's own flags explain.
std::string ErrorText(CURLcode code, const char* detail) {
    std::string base;
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST: base = "Cannot resolve destination host"; break;
        case CURLE_COULDNT_CONNECT: base = "Cannot connect to destination host"; break;
        case CURLE_OPERATION_TIMEDOUT: base = "Request timeout"; break;
        case CURLE_ABORTED_BY_CALLBACK: return "Request aborted";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM: base = "Unable to complete SSL connection"; break;
        case CURLE_FILE_COULDNT_READ_FILE: base = "Cannot read file"; break;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING: base = "Data transfer interrupted"; break;
        case CURLE_UNSUPPORTED_PROTOCOL: base = "Unsupported protocol"; break;
        case CURLE_WRITE_ERROR: return "Response too large";
        default: base = curl_easy_strerror(code); break;
    }
    if (detail != nullptr && detail[0] != '\0') base += std::string(" (") + detail + ")";
    return base;
}

// Hex digits only, upper case: how two SHA-1 texts are compared.
std::string NormalisedHash(const std::string& hash) {
    std::string out;
    for (char c : hash) {
        // Only dashes are dropped, so "ab-cd" becomes "ABCD". Any other separator stays in the
        // text and makes the comparison in CommitTarget fail.
        if (c == '-') continue;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Temporary files of downloads into target: "<name>.part-<pid>-<n>" beside it. Those of other processes
// are left-overs of a run that was killed; they are removed before a new download of the same target.
void RemoveStaleParts(const std::filesystem::path& target) {
    std::error_code ec;
    const std::string prefix = target.filename().string() + ".part-";
    // The dash after the process id is part of the match: with id 41, "a.bin.part-41-0" is kept as
    // this process's own, while "a.bin.part-412-0" does not match and is removed. Own files are
    // kept because another download of the same target may still be writing one.
    const std::string own = prefix + std::to_string(::getpid()) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.rfind(own, 0) != 0) std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace

// Owns the worker thread and the multi handle. Requests enter through a locked queue; the thread wakes on
// curl_multi_wakeup.
class WebWorker {
public:
    static WebWorker& Get() {
        // The static initialiser registers the reset hook exactly once, on the first use of the
        // worker.
        static const bool kResetHook = (Engine::AddResetHook([] { WebRequest::ResetStatics(); }), true);
        (void)kResetHook;
        static WebWorker worker;
        return worker;
    }

    // Stop joins the thread; destroying a std::thread that is still joinable would terminate the
    // program.
    ~WebWorker() { Stop(); }

    // Queues a request and starts the worker on the first call, or on the first call after Stop.
    // The multi handle has to exist before the thread does, since Loop uses it without the lock. A
    // wake-up sent while the worker is not polling is remembered by curl and ends its next poll at
    // once, so the new request is not left waiting.
    void Start(std::shared_ptr<WebRequest> request) {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            stopping_ = false;
            multi_ = curl_multi_init();
            thread_ = std::thread([this] { Loop(); });
        }
        incoming_.push_back(std::move(request));
        curl_multi_wakeup(multi_);
    }

    void Wake() {
        std::lock_guard lock(mutex_);
        // The handle is null before the first Start and after Stop; there is nothing to wake then.
        if (multi_ != nullptr) curl_multi_wakeup(multi_);
    }

    // Ends the worker and returns once its thread is gone; without a running thread it does
    // nothing. A later Start builds a new handle and thread.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) return;
            stopping_ = true;
            curl_multi_wakeup(multi_);
        }
        // Joined with the mutex released: Loop takes it at the top of each round to read
        // stopping_, so holding it here would deadlock. The multi handle is freed only afterwards,
        // because Loop still detaches its running transfers from it on the way out.
        thread_.join();
        std::lock_guard lock(mutex_);
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
        incoming_.clear();
    }

    // Builds the certificate text for transfers added from now on. An empty path gives an empty
    // text, for which Add sets no certificate option and curl keeps its default. When the file
    // cannot be opened, the previous text stays in force.
    bool SetExtraCa(const std::string& path) {
        std::string pem;
        if (!path.empty()) {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                Log::Error("WebRequest: cannot read the CA file " + path);
                return false;
            }
            std::ostringstream ss;
            ss << in.rdbuf();
            // The system store first, so that the extra file adds trust and never replaces it.
            const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
            if (info->cainfo != nullptr) {
                std::ifstream sys(info->cainfo, std::ios::binary);
                std::ostringstream sysText;
                sysText << sys.rdbuf();
                // The line break keeps the last line of the system file from running into the
                // first line of the extra one if the former lacks its own.
                pem = sysText.str() + "\n";
            }
            pem += ss.str();
        }
        std::lock_guard lock(mutex_);
        // A new string replaces the pointer and the old one is never edited, so transfers already
        // running go on reading the text they started with.
        caBlob_ = std::make_shared<const std::string>(std::move(pem));
        return true;
    }

private:
    // Everything one running request needs on the worker thread. curl holds raw pointers to this
    // object and to its error buffer, so it must stay at one address and outlive the easy handle.
    // The easy handle and header list are freed by Done or Loop, not by the destructor.
    struct Transfer {
        std::shared_ptr<WebRequest> request;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::shared_ptr<const std::string> ca;  // kept alive while curl may read it
        // curl writes its detailed message here; Done passes it to ErrorText.
        char errorBuffer[CURL_ERROR_SIZE] = {};
        // This flag, outOfMemory and writeErrno record why a body callback refused data. curl
        // reports the same write error for all three, so Done reads them to tell the cases apart.
        bool tooLarge = false;
        bool outOfMemory = false;
        // Download-to-file: the open temporary file, its path until it is renamed, the running SHA-1.
        int fd = -1;
        std::string tempPath;
        EVP_MD_CTX* sha = nullptr;
        int writeErrno = 0;
        std::uint64_t writebackFrom = 0;  // bytes before this offset have been handed to the disk

        // Covers every way a download can end. A temporary path that is still set means the body
        // was not renamed over the target, so the partial file is deleted; CommitTarget clears the
        // path after a successful rename.
        ~Transfer() {
            if (fd >= 0) ::close(fd);
            if (!tempPath.empty()) {
                std::error_code ignored;
                std::filesystem::remove(tempPath, ignored);
            }
            if (sha != nullptr) EVP_MD_CTX_free(sha);
        }
    };

    // Guards the thread object, the stop flag, the incoming queue and the certificate pointer, and
    // the creation and release of the multi handle.
    std::mutex mutex_;
    std::thread thread_;
    CURLM* multi_ = nullptr;
    bool stopping_ = false;
    std::vector<std::shared_ptr<WebRequest>> incoming_;
    std::shared_ptr<const std::string> caBlob_ = std::make_shared<const std::string>();
    // Touched by the worker thread alone, hence without the lock.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> running_;

    // curl's body callback. Returning less than the size offered makes curl end the transfer with
    // a write error, which is how the size limit and a failed allocation stop it.
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        // An open descriptor marks a download to a file; its body is not kept in memory.
        if (t->fd >= 0) return OnFileBody(*t, data, n);
        auto& body = t->request->body_;
        if (body.size() + n > t->request->maxResponseBytes) {
            t->tooLarge = true;
            return 0;
        }
        try {
            // Only the first block reserves. The announced length is -1 when the server gives
            // none, and then nothing is reserved.
            if (body.empty()) {
                curl_off_t length = -1;
                curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                // Reserve what the server announced up to a few megabytes; past that the body grows as the
                // data really arrives, so a false length costs nothing.
                const curl_off_t cap = static_cast<curl_off_t>(
                    std::min<std::uint64_t>(t->request->maxResponseBytes, WebRequest::kMaxReserveBytes));
                if (length > 0) body.reserve(static_cast<std::size_t>(std::min<curl_off_t>(length, cap)));
            }
            body.append(data, n);
        } catch (const std::bad_alloc&) {
            // The exception has to be caught here, since it must not travel through curl's C code.
            t->outOfMemory = true;
            return 0;
        }
        // Relaxed order is enough: the number only feeds progress(), and the body itself is handed
        // over by the completion.
        t->request->downloaded_.store(body.size(), std::memory_order_relaxed);
        return n;
    }

    static std::size_t OnFileBody(Transfer& t, const char* data, std::size_t n) {
        auto& r = *t.request;
        const std::uint64_t before = r.downloaded_.load(std::memory_order_relaxed);
        if (before + n > r.maxResponseBytes) {
            t.tooLarge = true;
            return 0;
        }
        std::size_t written = 0;
        // write may accept only part of the block, so the loop continues from the bytes already
        // taken. An interrupted call is repeated; any other error is kept in writeErrno before
        // later calls can change errno.
        while (written < n) {
            const ssize_t w = ::write(t.fd, data + written, n - written);
            if (w < 0) {
                if (errno == EINTR) continue;
                t.writeErrno = errno;
                return 0;
            }
            written += static_cast<std::size_t>(w);
        }
        // Hashed only once the whole block is in the file, so the digest covers the same bytes in
        // the same order as the file.
        EVP_DigestUpdate(t.sha, data, n);
        r.downloaded_.store(before + n, std::memory_order_relaxed);
        StartWriteback(t, before + n);
        return n;
    }

    // Starts writing the body to the disk while it streams, in steps of kWritebackStep bytes, so that the
    // fsync before the rename finds little left to write. It does not wait; the fsync still decides.
    static void StartWriteback(Transfer& t, std::uint64_t written) {
#ifdef __linux__
        static constexpr std::uint64_t kWritebackStep = 8u << 20;
        // The step is 8 MiB (8388608 bytes). With blocks of 512 KiB, the first fifteen return here
        // and the sixteenth starts the writing of bytes 0 to 8388607, after which counting begins
        // again from 8388608. A tail shorter than one step is left to the fsync.
        if (written - t.writebackFrom < kWritebackStep) return;
        ::sync_file_range(t.fd, static_cast<off64_t>(t.writebackFrom), static_cast<off64_t>(written - t.writebackFrom),
                          SYNC_FILE_RANGE_WRITE);
        t.writebackFrom = written;
#else
        (void)t;
        (void)written;
#endif
    }

    // Opens the temporary file of a download-to-file request; false (the reason in error) when it can't.
    static bool OpenTarget(Transfer& t, std::string& error) {
        // Gives each download of this process its own number, so two downloads of one target never
        // share a temporary file.
        static std::atomic<unsigned> counter{0};
        const std::filesystem::path target(t.request->targetPath_);
        if (target.empty() || !target.has_filename()) {
            error = "no file name to download to: \"" + t.request->targetPath_ + "\"";
            return false;
        }
        std::error_code ec;
        // A failure here is not reported separately; opening the file below then fails and
        // supplies the error text.
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
        RemoveStaleParts(target);
        // The temporary file lies in the target's own directory, because a rename cannot cross
        // file systems.
        t.tempPath = target.string() + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        t.fd = ::open(t.tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (t.fd < 0) {
            error = "cannot create file " + t.tempPath + ": " + std::strerror(errno);
            // No file was created, so the destructor must have nothing to remove.
            t.tempPath.clear();
            return false;
        }
        t.sha = EVP_MD_CTX_new();
        EVP_DigestInit_ex(t.sha, EVP_sha1(), nullptr);
        return true;
    }

    // A complete body of a download-to-file request: checks its hash and renames it over the target. The
    // failure text, empty when the target now holds the body.
    static std::string CommitTarget(Transfer& t) {
        auto& r = *t.request;
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(t.sha, digest, &length);
        static constexpr char kDigits[] = "0123456789ABCDEF";
        // The digest is stored even if it turns out not to match. Each byte gives two digits, 0x3F
        // becoming "3F", and the 20 bytes of SHA-1 give 40.
        r.sha1_.clear();
        for (unsigned int i = 0; i < length; ++i) {
            r.sha1_ += kDigits[digest[i] >> 4];
            r.sha1_ += kDigits[digest[i] & 0xF];
        }
        // Checked before the rename, so a wrong body leaves the existing target as it was. An
        // empty expected hash skips the check.
        if (!r.expectedSha1.empty() && NormalisedHash(r.expectedSha1) != r.sha1_) {
            r.hashMismatch_ = true;
            return "hash mismatch: expected " + r.expectedSha1 + ", got " + r.sha1_;
        }
        // The data must reach the disk before the rename; otherwise a crash could leave the
        // target's name on an incomplete file. The error number is saved because close may
        // overwrite it.
        const bool synced = ::fsync(t.fd) == 0;
        const int syncErrno = errno;
        const bool closed = ::close(t.fd) == 0;
        // Cleared at once, whether or not close succeeded, so that the destructor does not close
        // the number a second time when it may already belong to another file.
        t.fd = -1;
        if (!synced || !closed) {
            r.fileError_ = true;
            return std::string("cannot write file ") + r.targetPath_ + ": " + std::strerror(synced ? errno : syncErrno);
        }
        std::error_code ec;
        // A rename within one file system replaces the target in one step: a reader opens either
        // the old file or the complete new one.
        std::filesystem::rename(t.tempPath, r.targetPath_, ec);
        if (ec) {
            r.fileError_ = true;
            return "cannot replace file " + r.targetPath_ + ": " + ec.message();
        }
        t.tempPath.clear();
        return {};
    }

    // curl calls this once per header line. "Content-Type: text/html" is stored under
    // "content-type" with the value "text/html". The blank line that ends the headers has no colon
    // and is ignored.
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        std::string line(data, n);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (StartsWith(line, "HTTP/")) {
            // A new status line (after a redirect or 100-continue) starts a new header set.
            t->request->statusLine_ = line;
            t->request->responseHeaders_.clear();
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            // For a value of blanks only, find_first_not_of returns npos and the erase empties the
            // string.
            value.erase(0, value.find_first_not_of(" \t"));
            t->request->responseHeaders_.emplace(Lower(line.substr(0, colon)), value);
        }
        return n;
    }

    // Copies curl's counters for the main thread to read. A total of 0 means not known and is not
    // stored, so progress() stays at 0. Returning 1 makes curl end the transfer as aborted by
    // callback, which ErrorText turns into "Request aborted".
    static int OnProgress(void* user, curl_off_t dlTotal, curl_off_t, curl_off_t ulTotal, curl_off_t ulNow) {
        auto* t = static_cast<Transfer*>(user);
        auto& r = *t->request;
        if (dlTotal > 0) r.expected_.store(static_cast<std::uint64_t>(dlTotal), std::memory_order_relaxed);
        if (ulTotal > 0) r.uploadTotal_.store(static_cast<std::uint64_t>(ulTotal), std::memory_order_relaxed);
        r.uploaded_.store(static_cast<std::uint64_t>(ulNow), std::memory_order_relaxed);
        return r.abort_.load() ? 1 : 0;
    }

    // Sets up one transfer on the worker thread. A request that cannot begin is finished here and
    // never enters running_; its Transfer is destroyed on return, which also removes a temporary
    // file already opened.
    void Add(std::shared_ptr<WebRequest> request) {
        auto t = std::make_unique<Transfer>();
        t->request = std::move(request);
        WebRequest& r = *t->request;
        {
            std::lock_guard lock(mutex_);
            t->ca = caBlob_;
        }
        if (r.toFile_) {
            std::string error;
            if (!OpenTarget(*t, error)) {
                r.fileError_ = true;
                Finish(*t, error, WebRequest::Result::DataProcessingError);
                return;
            }
        }
        CURL* e = curl_easy_init();
        t->easy = e;
        std::string url = r.url_;
        const std::string lower = Lower(url);
        const bool isFile = StartsWith(lower, "file://");
        const bool isWeb = StartsWith(lower, "http://") || StartsWith(lower, "https://");
        if (!isFile && !isWeb) {
            if (lower.find("://") != std::string::npos) {
                Finish(*t, "Unsupported protocol", WebRequest::Result::ConnectionError);
                curl_easy_cleanup(e);
                return;
            }
            url = FileUrl(url);
        }
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
        // Narrower than the line above: a redirect may lead to web addresses but not to a local
        // file.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!t->ca->empty()) {
            // NOCOPY makes curl read the text in place, which is why the Transfer holds its own
            // reference to it.
            curl_blob blob{const_cast<char*>(t->ca->data()), t->ca->size(), CURL_BLOB_NOCOPY};
            curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob);
        }
        // Keeps curl from using signals, which would affect the whole process rather than this
        // thread.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        // The progress callback is not called unless this is 0, and without it Abort would have no
        // effect on a running transfer.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
        // timeout is in seconds: 30 becomes 30000 ms. Zero or less sets no limit.
        if (r.timeout > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout) * 1000L);
        if (r.method_ == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // curl does not copy the body, so requestBody_ must stay unchanged until the transfer
            // ends. The explicit size lets it contain zero bytes, at which curl would otherwise
            // stop.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.requestBody_.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.requestBody_.size()));
        }
        for (const auto& h : r.requestHeaders_) t->headers = curl_slist_append(t->headers, h.c_str());
        if (t->headers != nullptr) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        curl_multi_add_handle(multi_, e);
        // Moving the unique_ptr does not move the Transfer, so the pointers given to curl above
        // remain valid.
        running_.emplace(e, std::move(t));
    }

    // Last step on the worker thread for each request that ends. The result, and the decoded
    // picture if one is wanted, are in place before the completion is posted, so the callbacks on
    // the main thread find them ready. The captured pointer keeps the request alive until then.
    void Finish(Transfer& t, std::string error, WebRequest::Result result) {
        WebRequest& r = *t.request;
        r.error_ = std::move(error);
        r.result_ = result;
        if (r.picture_ && result == WebRequest::Result::Success) r.DecodePicture();
        auto request = t.request;
        MainThread::Post([request] { request->Complete(); });
    }

    // Turns curl's outcome into the request's result. The Transfer leaves the map but lives to the
    // end of this method, since the easy handle freed on the last line still refers to it.
    void Done(CURL* easy, CURLcode code) {
        auto it = running_.find(easy);
        if (it == running_.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        running_.erase(it);
        curl_multi_remove_handle(multi_, easy);
        WebRequest& r = *t->request;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        r.responseCode_ = status;
        const bool http = StartsWith(Lower(r.url_), "http");
        // Comes before the commit, so the body of an error page never replaces a download's
        // target. With status 404 the error text is the status line received, for example
        // "HTTP/1.1 404 Not Found". File transfers have no such status and skip the test.
        if (code == CURLE_OK && http && (status < 200 || status > 299)) {
            std::string line = r.statusLine_.empty() ? "HTTP/1.1 " + std::to_string(status) : r.statusLine_;
            Finish(*t, line, WebRequest::Result::ProtocolError);
        } else if (code == CURLE_OK && t->fd >= 0) {
            std::string failure = CommitTarget(*t);
            if (failure.empty()) Finish(*t, "", WebRequest::Result::Success);
            else Finish(*t, std::move(failure), WebRequest::Result::DataProcessingError);
        } else if (code == CURLE_OK) {
            Finish(*t, "", WebRequest::Result::Success);
        } else if (t->writeErrno != 0) {
            r.fileError_ = true;
            Finish(*t, "cannot write file " + r.targetPath_ + ": " + std::strerror(t->writeErrno),
                   WebRequest::Result::DataProcessingError);
        } else if (t->tooLarge) {
            Finish(*t, "Response too large", WebRequest::Result::DataProcessingError);
        } else if (t->outOfMemory) {
            Finish(*t, "Out of memory for the response", WebRequest::Result::DataProcessingError);
        } else {
            Finish(*t, ErrorText(code, t->errorBuffer), WebRequest::Result::ConnectionError);
        }
        curl_slist_free_all(t->headers);
        curl_easy_cleanup(easy);
    }

    // Each round takes in new requests, lets curl move data, finishes what has ended and then
    // sleeps until there is activity, a wake-up or the poll's time limit.
    void Loop() {
        for (;;) {
            std::vector<std::shared_ptr<WebRequest>> fresh;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                // The queue is emptied by a swap so that Add runs with the mutex released; Add
                // locks it again for the certificate text, and the mutex is not recursive.
                fresh.swap(incoming_);
            }
            for (auto& r : fresh) Add(std::move(r));
            int stillRunning = 0;
            curl_multi_perform(multi_, &stillRunning);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
                if (msg->msg == CURLMSG_DONE) Done(msg->easy_handle, msg->data.result);
            }
            // Aborts are seen by the progress callback, which curl calls at least once a second; a shorter
            // poll keeps cancellation prompt.
            curl_multi_poll(multi_, nullptr, 0, running_.empty() ? 1000 : 100, nullptr);
        }
        // Reached once stopping_ is set. The handles are freed before the map is cleared, because
        // curl may use a Transfer's buffers until its handle is gone; clearing then deletes
        // partial files.
        for (auto& [easy, t] : running_) {
            curl_multi_remove_handle(multi_, easy);
            curl_slist_free_all(t->headers);
            curl_easy_cleanup(easy);
        }
        running_.clear();
    }
};

WebRequest::WebRequest(std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {
    static std::once_flag init;
    // curl's global set-up has to come before its handles. Doing it in the constructor ensures
    // this, because the worker starts only when a request is sent.
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>(std::move(url), "GET");
}

std::shared_ptr<WebRequest> WebRequest::Download(std::string url, std::string targetPath) {
    auto r = std::make_shared<WebRequest>(std::move(url), "GET");
    r->targetPath_ = std::move(targetPath);
    r->toFile_ = true;
    return r;
}

// Escapes each key and value and joins the pairs in the order given: the pair "a b" and "1&2"
// becomes "a%20b=1%262", so a '&' or '=' inside a value is not read as a separator. An empty form
// gives an empty body.
std::shared_ptr<WebRequest> WebRequest::Post(std::string url,
                                             std::vector<std::pair<std::string, std::string>> form) {
    auto r = std::make_shared<WebRequest>(std::move(url), "POST");
    std::string body;
    for (const auto& [key, value] : form) {
        char* k = curl_easy_escape(nullptr, key.data(), static_cast<int>(key.size()));
        char* v = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
        if (!body.empty()) body += '&';
        body += k ? k : "";
        body += '=';
        body += v ? v : "";
        // Memory from curl_easy_escape belongs to curl and must go back through curl_free; a null
        // pointer is accepted.
        curl_free(k);
        curl_free(v);
    }
    r->requestBody_ = std::move(body);
    r->requestHeaders_.push_back("Content-Type: application/x-www-form-urlencoded");
    return r;
}

std::shared_ptr<WebRequest> WebRequest::PostBytes(std::string url, std::string body, std::string contentType) {
    auto r = std::make_shared<WebRequest>(std::move(url), "POST");
    r->requestBody_ = std::move(body);
    r->SetRequestHeader("Content-Type", contentType);
    return r;
}

// Sets a header, replacing an earlier one of the same name in any letter case. Refused after Send,
// because the worker reads the list without a lock.
void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    if (sent_) {
        Log::Error("WebRequest: header " + name + " set after Send");
        return;
    }
    // A line break would end the header early and turn the rest into another header line; a colon
    // in the name would shift where the value begins.
    auto bad = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    if (name.empty() || bad(name) || bad(value) || name.find(':') != std::string::npos) {
        Log::Error("WebRequest: refused header name or value with a line break or colon: " + name);
        return;
    }
    // The colon makes the match exact: "accept:" removes "Accept: text/html" but leaves
    // "Accept-Language: en".
    const std::string prefix = Lower(name) + ":";
    std::erase_if(requestHeaders_, [&](const std::string& h) { return Lower(h).rfind(prefix, 0) == 0; });
    requestHeaders_.push_back(name + ": " + value);
}

// Later calls do nothing, and neither does a call after Abort, which sets the same flag. The
// request must be owned by a shared_ptr, as those from the factory methods are, for
// shared_from_this to work.
WebRequest& WebRequest::Send() {
    if (sent_) return *this;
    sent_ = true;
    WebWorker::Get().Start(shared_from_this());
    return *this;
}

// A request never sent is completed from here through the main-thread queue. For a running one
// only the flag is set; the worker ends the transfer and posts the completion, so callbacks run
// later in both cases. If the transfer has already ended, its own result stands.
void WebRequest::Abort() {
    if (done_) return;
    abort_.store(true);
    if (!sent_) {
        sent_ = true;
        error_ = "Request aborted";
        result_ = Result::ConnectionError;
        auto self = shared_from_this();
        MainThread::Post([self] { self->Complete(); });
        return;
    }
    WebWorker::Get().Wake();
}

void WebRequest::OnComplete(std::function<void(WebRequest&)> callback) {
    if (!callback) return;
    // A late callback is posted rather than called here, so it never runs inside the caller's own
    // OnComplete call.
    if (done_) {
        auto self = shared_from_this();
        MainThread::Post([self, callback = std::move(callback)] { callback(*self); });
        return;
    }
    callbacks_.push_back(std::move(callback));
}

// Runs the callbacks once, in the order they were added. done_ is set first, so that the callbacks
// can read response headers.
void WebRequest::Complete() {
    if (done_) return;
    done_ = true;
    // The list is moved out because a callback may call OnComplete again; destroying it on return
    // also releases what the callbacks captured, even a pointer to this request.
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    for (auto& cb : callbacks) {
        // One callback that throws a std::exception is logged and does not keep the rest from
        // running.
        try {
            cb(*this);
        } catch (const std::exception& e) {
            Log::Exception(std::string("WebRequest completion of ") + url_ + ": " + e.what());
        }
    }
}

// Reaches 1 once the request is done, even if it failed. Until then 3000 bytes of an expected 4000
// give 0.75. The cap at 1 matters for compressed responses, where the bytes counted after
// unpacking can exceed the announced length.
float WebRequest::progress() const {
    if (done_) return 1.0f;
    const auto expected = expected_.load(std::memory_order_relaxed);
    if (expected == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(downloaded_.load()) / static_cast<double>(expected)));
}

float WebRequest::uploadProgress() const {
    if (done_) return 1.0f;
    const auto total = uploadTotal_.load(std::memory_order_relaxed);
    if (total == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(uploaded_.load()) / static_cast<double>(total)));
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    // Until completion the worker may still be changing the map, so nothing is read from it before
    // then.
    if (!done_) return {};
    auto it = responseHeaders_.find(Lower(name));
    return it == responseHeaders_.end() ? std::string() : it->second;
}

bool WebRequest::SetExtraCaFile(const std::string& path) { return WebWorker::Get().SetExtraCa(path); }

// The worker is stopped first, then the extra certificates are dropped. The next Send starts a new
// thread with curl's default store.
void WebRequest::ResetStatics() {
    WebWorker::Get().Stop();
    WebWorker::Get().SetExtraCa("");
}

}  // namespace engine
