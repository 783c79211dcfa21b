// What every fuzz target shares: a quiet log (the readers log every refusal) and a scratch data folder.
#pragma once

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// The scratch folder of this process, made once; the log echo is muted.
inline const std::string& Scratch() {
    static const std::string folder = [] {
        engine::Log::SetEcho(false);
        const auto path = std::filesystem::temp_directory_path() / ("bingo-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        engine::Application::SetPersistentDataPath(path.string());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("bingo-fuzz-" + std::to_string(::getpid())),
                                        ec);
        });
        return path.string();
    }();
    return folder;
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Splits the input at the first occurrence of sep: (before, after); no sep: ("", all).
inline std::pair<std::string_view, std::string_view> Split(std::string_view all, std::string_view sep) {
    const auto at = all.find(sep);
    if (at == std::string_view::npos) return {{}, all};
    return {all.substr(0, at), all.substr(at + sep.size())};
}

}  // namespace fuzz
