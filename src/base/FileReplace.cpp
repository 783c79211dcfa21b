// Whole-file replacement through a temporary file, flush, fsync and a rename.
#include "base/FileReplace.h"

#include <algorithm>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace bingo {

namespace fs = std::filesystem;

namespace {

// Installs file content by writing a sibling temporary file and renaming it over the target, and
// clears away temporaries that earlier runs left behind. Both forms of the replace end in the
// piecewise one, which holds a per-target lock from before the temporary is opened until after the
// rename. Different targets can be written at the same time. The clean-up takes none of these
// locks and goes by file names alone, so it must not run beside a write.
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::string_view kTempSuffix = ".writing";

// The targets being written in this process: the temporary name is fixed per target, so two writers of one
// target take turns.
class TargetLocks {
public:
    void Lock(const std::string& target) {
        std::unique_lock lock(mutex_);
        // Waits only while this same target is busy; the predicate also covers spurious wake-ups.
        freed_.wait(lock, [&] { return busy_.count(target) == 0; });
        busy_.insert(target);
    }
    void Unlock(const std::string& target) {
        {
            std::lock_guard lock(mutex_);
            busy_.erase(target);
        }
        // Waiters for different targets share one condition variable, so waking just one could
        // pick a thread whose target is still busy and leave the right one asleep.
        freed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::set<std::string> busy_;
};

TargetLocks& Locks() {
    static TargetLocks locks;
    return locks;
}

struct TargetLock {
    // The name is stored first and locked from the member, so the destructor releases exactly the
    // same key, also when an exception unwinds the write.
    explicit TargetLock(std::string t) : target(std::move(t)) { Locks().Lock(target); }
    ~TargetLock() { Locks().Unlock(target); }
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;
    std::string target;
};

bool AllDigits(std::string_view s) {
    // The empty test is needed because all_of is true for an empty range.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<digits>-<digits>" of another process than this one.
bool OtherProcessTag(std::string_view tag) {
    const auto dash = tag.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view pid = tag.substr(0, dash);
    // In process 812, "900-3" counts as another process's tag, while "812-3", "900-" and "900-3-1"
    // do not.
    return AllDigits(pid) && AllDigits(tag.substr(dash + 1)) && pid != std::to_string(::getpid());
}

}  // namespace

fs::path TemporaryPathOf(const fs::path& path) {
    fs::path temp = path;
    temp += std::string(kTempSuffix);
    return temp;
}

bool IsLeftoverTemporary(const std::string& name) {
    // This form carries no process id, so a file being written right now matches too. The size
    // test keeps a file named just ".writing" from matching.
    if (name.size() > kTempSuffix.size() && name.ends_with(kTempSuffix)) return true;
    // Earlier forms: "<name>.writing-<pid>-<n>" of file replaces, "<name>.part-<pid>-<n>" of downloads.
    for (std::string_view marker : {std::string_view(".writing-"), std::string_view(".part-")}) {
        const auto at = name.rfind(marker);
        if (at != std::string::npos && at > 0 && OtherProcessTag(std::string_view(name).substr(at + marker.size()))) {
            return true;
        }
    }
    // and the credential store's "<name>.tmp_<pid>".
    const auto at = name.rfind(".tmp_");
    if (at != std::string::npos && at > 0) {
        // 5 is the length of ".tmp_"; what follows must be digits to the very end of the name.
        const std::string_view pid = std::string_view(name).substr(at + 5);
        return AllDigits(pid) && pid != std::to_string(::getpid());
    }
    return false;
}

std::size_t RemoveLeftoverTemporaries(const fs::path& folder) {
    std::size_t removed = 0;
    std::error_code ec;
    // A folder that is missing or can't be opened sets ec, so the loop never starts and the result
    // is 0. An error while stepping ends the walk with the count so far.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        if (!it->is_regular_file(kind) || !IsLeftoverTemporary(it->path().filename().string())) continue;
        std::error_code gone;
        // A file that can't be removed is left uncounted and the walk goes on.
        if (fs::remove(it->path(), gone)) ++removed;
    }
    return removed;
}

void ReplaceFileContent(const fs::path& path, const ContentSource& next) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    // The key is absolute and normalised, so "data/./a.txt" and "data/a.txt" take turns as one
    // target. Links are not resolved.
    const TargetLock turn(fs::absolute(path).lexically_normal().string());
    const fs::path temp = TemporaryPathOf(path);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(temp.c_str(), "wb"), &std::fclose);
    // Always throws. The error number is passed in because closing and removing the file here may
    // overwrite errno.
    auto fail = [&](const char* what, int err) {
        file.reset();
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw fs::filesystem_error(what, path, std::error_code(err, std::generic_category()));
    };
    if (!file) fail("cannot create file", errno);
    std::vector<char> buffer(kChunkBytes);
    try {
        for (;;) {
            // The source must never return more than the capacity, since that many bytes are then
            // written from the buffer. An immediate 0 installs an empty file.
            const std::size_t n = next(buffer.data(), buffer.size());
            if (n == 0) break;
            if (std::fwrite(buffer.data(), 1, n, file.get()) != n) fail("cannot write file", errno != 0 ? errno : EIO);
        }
    } catch (const fs::filesystem_error&) {
        throw;
    } catch (...) {
        file.reset();
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw;
    }
    // On disk before the rename: a crash after it must find the new bytes, not an empty file.
    if (std::fflush(file.get()) != 0 || ::fsync(::fileno(file.get())) != 0) fail("cannot write file", errno != 0 ? errno : EIO);
    // The handle is released first so that it isn't closed twice. The close result counts as well,
    // because a late write error can show up only there.
    if (std::fclose(file.release()) != 0) fail("cannot write file", errno != 0 ? errno : EIO);
    std::error_code ec;
    // Both names are in one folder, so the rename swaps the target in a single step and readers
    // never see a half-written file.
    fs::rename(temp, path, ec);
    if (ec) fail("cannot replace file", ec.value());
}

void ReplaceFileContent(const fs::path& path, std::string_view bytes) {
    std::size_t at = 0;
    ReplaceFileContent(path, [&](char* buffer, std::size_t capacity) {
        // For 100000 bytes and a 65536-byte buffer the calls return 65536, 34464 and then 0, which
        // ends the write.
        const std::size_t n = std::min(capacity, bytes.size() - at);
        std::copy_n(bytes.data() + at, n, buffer);
        at += n;
        return n;
    });
}

}  // namespace bingo
