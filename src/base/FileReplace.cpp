// Whole-file replacement through a temporary file, flush, fsync and a rename.
#include "base/FileReplace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace bingo {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

void ReplaceFileContent(const fs::path& path, const ContentSource& next) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    static std::atomic<unsigned> counter{0};
    fs::path temp = path;
    temp += ".writing-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(temp.c_str(), "wb"), &std::fclose);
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
    if (std::fclose(file.release()) != 0) fail("cannot write file", errno != 0 ? errno : EIO);
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) fail("cannot replace file", ec.value());
}

void ReplaceFileContent(const fs::path& path, std::string_view bytes) {
    std::size_t at = 0;
    ReplaceFileContent(path, [&](char* buffer, std::size_t capacity) {
        const std::size_t n = std::min(capacity, bytes.size() - at);
        std::copy_n(bytes.data() + at, n, buffer);
        at += n;
        return n;
    });
}

}  // namespace bingo
