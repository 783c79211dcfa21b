// View templates: JSON object trees (name, active, tag, layer, transform, components with their fields,
// children) stored in bundles or the resources folder and built into scene objects through the
// component-type registry.
//
//   {"name": "ProgressModel", "active": true,
//    "transform": {"type": "Transform", "localPosition": [0, 0, 0]},
//    "components": [{"type": "Image", "fillAmount": 0.5, "sprite": "bar"}],
//    "children": [{"name": "NumText", "components": [{"type": "Text", "text": "0%"}]}]}
// Asset fields name an asset of the template's own bundle (or of the resources folder for templates loaded
// from there); reference fields name another object of the tree by path ("Label", "../Group", "/").
#pragma once

#include "engine/assets/Asset.h"
#include "engine/core/GameObject.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace engine {

class ViewTemplate : public Asset {
public:
    static constexpr const char* kAssetType = "GameObject";
    const char* TypeName() const override { return kAssetType; }

    // A template of doc; assets named in fields come from loadAsset (its bundle or the resources folder).
    ViewTemplate(nlohmann::json doc, std::function<AssetPtr(const std::string&, const std::string&)> loadAsset);

    const nlohmann::json& document() const { return doc_; }

    // Builds the tree under parent (null: the scene root), named after the template plus "(Clone)". The
    // whole tree is built inactive: first every object, transform and component, then every field (in the
    // order its type declares them), so that a reference by path finds any object of the tree; then the
    // root takes its own active flag and components wake with their fields in place. An unknown component
    // type or field, or a value that does not fit, is skipped with a logged error; the rest is still
    // built. Null for an unloaded template.
    GameObject* Instantiate(Transform* parent = nullptr) const;

    // Largest nesting accepted; deeper children are skipped with an error.
    static constexpr int kMaxDepth = 64;

protected:
    void ReleaseContents() override {
        doc_ = nlohmann::json();
        loadAsset_ = nullptr;
    }

private:
    nlohmann::json doc_;
    std::function<AssetPtr(const std::string&, const std::string&)> loadAsset_;
};

struct AssetLoadContext;
// The "GameObject" asset loader: the entry's file parsed as a template.
AssetPtr LoadViewTemplateAsset(const AssetLoadContext& ctx);

// Builds a template (null: error log, null).
GameObject* Instantiate(const ViewTemplate* original, Transform* parent = nullptr);
inline GameObject* Instantiate(const std::shared_ptr<ViewTemplate>& original, Transform* parent = nullptr) {
    return Instantiate(original.get(), parent);
}

}  // namespace engine
