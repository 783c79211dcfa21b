// View templates: the input is a template document, built into a tree and destroyed again.
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonLimits.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Scratch();
    auto doc = engine::ParseJson(fuzz::Text(data, size));
    if (!doc || !doc->is_object()) return 0;
    engine::ViewTemplate view(std::move(*doc), [](const std::string&, const std::string&) { return nullptr; });
    view.SetName("Fuzz");
    if (engine::GameObject* root = view.Instantiate(nullptr)) engine::DestroyImmediate(root);
    return 0;
}
