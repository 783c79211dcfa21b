// Images: the input is PNG or JPEG data decoded into a texture.
#include "engine/image/Texture2D.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Scratch();
    engine::Texture2D texture;
    if (texture.LoadImage(data, size)) {
        if (static_cast<std::uint64_t>(texture.width()) * static_cast<std::uint64_t>(texture.height()) >
            engine::Texture2D::kMaxPixels) {
            __builtin_trap();
        }
    }
    return 0;
}
