// The one join of an outside relative path (server lists, manifests, archive entries, peers) under its root
// folder. Anything that could leave the root is refused instead of being cleaned up.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SafePath {
public:
    // Why a relative path is refused; empty when it is acceptable. Refused: the empty path, an absolute path
    // ("/x"), a drive or scheme prefix (any ':'), a ".." part, a backslash, a NUL or other control byte.
    // Empty and "." parts are allowed ("a//b", "./a") and stay under the root.
    static std::string Check(std::string_view relative);
    static bool IsSafe(std::string_view relative) { return Check(relative).empty(); }

    // root + "/" + relative, or none with a logged error naming the refused path and the reason. The root is
    // trusted (our own folder) and used as given; a trailing '/' on it is not doubled. Any thread.
    static std::optional<std::string> Join(std::string_view root, std::string_view relative);
};

}  // namespace engine
