// Bundles: the input is the description "bundle.json" of a bundle whose other files follow it after a
// "\n--\n" line (an image, a font, a template); every asset is then loaded and templates built.
#include "engine/assets/AssetBundle.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"

#include "FuzzSupport.h"

#include <zip.h>

namespace {

// An archive in memory holding bundle.json and the file "data".
std::string MakeBundle(std::string_view description, std::string_view file) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(out);
    zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    std::string bytes;
    if (za != nullptr) {
        zip_file_add(za, "bundle.json", zip_source_buffer(za, description.data(), description.size(), 0), 0);
        zip_file_add(za, "data", zip_source_buffer(za, file.data(), file.size(), 0), 0);
        if (zip_close(za) == 0 && zip_source_open(out) == 0) {
            zip_source_seek(out, 0, SEEK_END);
            bytes.resize(static_cast<std::size_t>(zip_source_tell(out)));
            zip_source_seek(out, 0, SEEK_SET);
            zip_source_read(out, bytes.data(), bytes.size());
            zip_source_close(out);
        } else if (zip_close(za) != 0) {
            zip_discard(za);
        }
    }
    zip_source_free(out);
    zip_error_fini(&error);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Scratch();
    const auto [description, file] = fuzz::Split(fuzz::Text(data, size), "\n--\n");
    auto bundle = engine::AssetBundle::LoadFromMemory(MakeBundle(description.empty() ? file : description, file));
    if (!bundle) return 0;
    for (const auto& asset : bundle->LoadAllAssets()) {
        if (auto* view = dynamic_cast<engine::ViewTemplate*>(asset.get())) {
            if (engine::GameObject* root = view->Instantiate(nullptr)) engine::DestroyImmediate(root);
        }
    }
    bundle->Unload(true);
    return 0;
}
