// Safe join of outside relative paths under a root folder.
#include "engine/platform/SafePath.h"

#include "engine/core/Log.h"

namespace engine {

// Turns away relative paths that could climb out of a root folder and joins the others to it. Join
// calls Check first; a non-empty reason is logged and ends the call without a path. Only the text
// is examined: nothing touches the disk or resolves links.
std::string SafePath::Check(std::string_view relative) {
    if (relative.empty()) return "empty path";
    if (relative.front() == '/') return "absolute path";
    for (char c : relative) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) return "NUL in path";
        if (byte < 0x20 || byte == 0x7f) return "control character in path";
        if (c == '\\') return "backslash in path";
        // "C:x" is drive-relative on Windows and "file:x" a scheme; a colon has no place in our names.
        if (c == ':') return "drive or scheme in path";
    }
    std::size_t start = 0;
    // Whole parts are compared: "a/../b" splits into "a", ".." and "b" and is refused, while
    // "a..b" is one part and passes.
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        if (relative.substr(start, end - start) == "..") return "'..' in path";
        start = end + 1;
    }
    return {};
}

std::optional<std::string> SafePath::Join(std::string_view root, std::string_view relative) {
    const std::string reason = Check(relative);
    if (!reason.empty()) {
        std::string shown;
        shown.reserve(relative.size());
        for (char c : relative) {
            const auto byte = static_cast<unsigned char>(c);
            // Control bytes are shown as '?' so that a newline in a refused path can't split the
            // log line.
            shown += (byte < 0x20 || byte == 0x7f) ? '?' : c;
        }
        Log::Error("SafePath: refused \"" + shown + "\" under " + std::string(root) + ": " + reason);
        return std::nullopt;
    }
    std::string joined(root);
    if (joined.empty() || joined.back() != '/') joined += '/';
    joined += relative;
    return joined;
}

}  // namespace engine
