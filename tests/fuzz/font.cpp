// Fonts: the input is a font file, measured as a bundle's font asset.
#include "engine/assets/AssetTypes.h"
#include "engine/ui/MediaAssets.h"

#include "FuzzSupport.h"

// Hands the same input bytes to three asset loaders through one context, so the audio and material
// loaders meet them as well as the font loader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Scratch();
    const nlohmann::json entry = {{"name", "font"}, {"type", "Font"}, {"file", "font.ttf"}};
    const std::string bytes(fuzz::Text(data, size));
    // The first callback answers with the input for whatever file name a loader asks for, and the
    // second finds nothing.
    engine::AssetLoadContext ctx{entry, "font",
                                 [&](const std::string&) -> std::optional<std::string> { return bytes; },
                                 [](const std::string&, const std::string&) { return nullptr; }};
    engine::LoadFontAsset(ctx);
    engine::LoadAudioClipAsset(ctx);
    engine::LoadMaterialAsset(ctx);
    return 0;
}
