// Whole-file replacement through a temporary file and a rename.
#include "base/FileReplace.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <unistd.h>

namespace bingo {

namespace fs = std::filesystem;

void ReplaceFileContent(const fs::path& path, std::string_view bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    static std::atomic<unsigned> counter{0};
    fs::path temp = path;
    temp += ".writing-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

    auto fail = [&](const char* what, int err) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw fs::filesystem_error(what, path, std::error_code(err, std::generic_category()));
    };
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) fail("cannot create file", errno);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        const int err = errno != 0 ? errno : EIO;
        std::fclose(file);
        fail("cannot write file", err);
    }
    if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) {
        const int err = errno != 0 ? errno : EIO;
        std::fclose(file);
        fail("cannot write file", err);
    }
    if (std::fclose(file) != 0) fail("cannot write file", errno != 0 ? errno : EIO);
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) fail("cannot replace file", ec.value());
}

}  // namespace bingo
