// UTF-16 unit counts over UTF-8 text, walking code points with the text generator's decoder.
#include "engine/ui/Utf16Text.h"

#include "engine/ui/TextGenerator.h"

namespace engine {

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t pos = 0, units = 0;
    while (pos < utf8.size()) units += DecodeUtf8(utf8, pos) > 0xFFFF ? 2 : 1;
    return units;
}

std::string Utf16Cut(std::string_view utf8, std::size_t units) {
    std::size_t pos = 0, used = 0;
    while (pos < utf8.size()) {
        std::size_t next = pos;
        const std::size_t width = DecodeUtf8(utf8, next) > 0xFFFF ? 2 : 1;
        if (used + width > units) break;
        used += width;
        pos = next;
    }
    return std::string(utf8.substr(0, pos));
}

}  // namespace engine
