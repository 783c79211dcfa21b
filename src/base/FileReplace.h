// Replaces a file's content through a temporary file in the same folder and a rename, so that a crash leaves
// either the old or the new file.
#pragma once

#include <filesystem>
#include <string_view>

namespace bingo {

// Creates the parent folder when missing. Raises std::filesystem::filesystem_error on failure; the temporary
// file is removed again then.
void ReplaceFileContent(const std::filesystem::path& path, std::string_view bytes);

}  // namespace bingo
