// Replaces a file's content through a temporary file in the same folder, flushed and synced to disk, and a
// rename, so that a crash leaves either the old or the new file. The one way files are installed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace bingo {

// The one temporary file of a replace of path: path + ".writing". A write killed half-way leaves only it,
// and the next write of the same file starts it afresh.
std::filesystem::path TemporaryPathOf(const std::filesystem::path& path);

// True for the name of a temporary file that no running write owns: "<name>.writing", and the earlier
// forms "<name>.writing-<pid>-<n>", the downloads' "<name>.part-<pid>-<n>" and the credential store's
// "<name>.tmp_<pid>" of another process.
bool IsLeftoverTemporary(const std::string& name);

// Removes every left-over temporary file under folder (at start, before anything writes); how many.
std::size_t RemoveLeftoverTemporaries(const std::filesystem::path& folder);

// Creates the parent folder when missing. Raises std::filesystem::filesystem_error on failure; the temporary
// file is removed again then and the old file is untouched. Any thread.
void ReplaceFileContent(const std::filesystem::path& path, std::string_view bytes);

// The same for content that comes in pieces: next(buffer, capacity) puts up to capacity bytes into buffer
// and returns how many, 0 at the end. An exception from next abandons the write (temporary file removed,
// old file untouched) and passes on to the caller.
using ContentSource = std::function<std::size_t(char* buffer, std::size_t capacity)>;
void ReplaceFileContent(const std::filesystem::path& path, const ContentSource& next);

}  // namespace bingo
