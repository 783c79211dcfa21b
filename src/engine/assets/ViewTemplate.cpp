// Building view templates, the component-type registry with the engine core's own type (Transform), and
// the template asset loader (registered by AssetTypes, which keeps this file linked).
#include "engine/assets/ViewTemplate.h"
#include "engine/core/JsonLimits.h"

#include "engine/assets/AssetTypes.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/Log.h"
#include "engine/ui/UiTemplateTypes.h"

#include <map>
#include <string_view>
#include <vector>

namespace engine {
namespace {

// Builds scene objects from JSON trees with the help of a registry that maps type names to
// component types. Instantiate creates an inactive root, Build adds the tree below it and queues
// one record per component entry, ApplyFields then works through that queue, and the root's active
// flag comes last. The registry is a function-local static, so it is ready on first use, even for
// a type registered during static initialisation.
std::map<std::string, ComponentTypes::Type>& Registry() {
    static std::map<std::string, ComponentTypes::Type> types;
    return types;
}

// Keys of a component entry that are not fields.
bool IsReserved(const std::string& key) { return key == "type"; }

// A structural member of a node (name, type, active): fallback when missing; a member of another JSON type
// is skipped with one logged error.
std::string TextMember(const nlohmann::json& node, const char* key, const std::string& fallback,
                       const TemplateContext& ctx, const std::string& path) {
    auto it = node.find(key);
    if (it == node.end()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    Log::Error("ViewTemplate " + ctx.templateName + ": " + path + ": " + key + " is not text: " + JsonForLog(*it));
    return fallback;
}

bool FlagMember(const nlohmann::json& node, const char* key, bool fallback, const TemplateContext& ctx,
                const std::string& path) {
    auto it = node.find(key);
    if (it == node.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>();
    Log::Error("ViewTemplate " + ctx.templateName + ": " + path + ": " + key + " is not a boolean: " +
               JsonForLog(*it));
    return fallback;
}

// Sets the entry's fields in the type's declaration order (a slider's range before its value), then
// reports the keys that name no field.
void ApplyFields(const ComponentTypes::Type& type, Component& c, const nlohmann::json& entry,
                 const TemplateContext& ctx, const std::string& path) {
    // JSON objects in this library keep their keys sorted by name, not in file order, so the
    // document cannot express which field goes first; fieldOrder decides it.
    for (const std::string& key : type.fieldOrder) {
        auto value = entry.find(key);
        if (value == entry.end()) continue;
        // Each key in fieldOrder must also be in fields, because at() throws for a missing one. A
        // setter reports a value it cannot use by returning false, and the loop goes on with the
        // next field.
        if (!type.fields.at(key)(c, *value, ctx)) {
            Log::Error("ViewTemplate " + ctx.templateName + ": " + path + ": bad value for " + type.name + "." + key +
                       ": " + JsonForLog(*value));
        }
    }
    for (const auto& [key, value] : entry.items()) {
        if (IsReserved(key) || type.fields.count(key) != 0) continue;
        Log::Error("ViewTemplate " + ctx.templateName + ": " + path + ": " + type.name + " has no field " + key);
    }
}

// A component made by the first pass, with the entry whose fields the second pass sets.
struct PendingFields {
    // type and entry are borrowed: type points into the registry map, whose elements stay in place
    // when others are added, and entry points into the template's document. The list must
    // therefore not outlive that document.
    const ComponentTypes::Type* type;
    Ref<Component> component;
    const nlohmann::json* entry;
    std::string path;
};

// First pass: objects, transforms and components of the whole tree, so that references between objects
// find their targets when the fields are set.
void Build(const nlohmann::json& node, GameObject& go, const TemplateContext& ctx, const std::string& path,
           int depth, std::vector<PendingFields>& pending) {
    // Unlike name and active, a tag or layer of the wrong JSON type is passed over without a log
    // entry. A layer written as 2.0 is a floating-point number and does not count as an integer.
    if (auto t = node.find("tag"); t != node.end() && t->is_string()) go.SetTag(t->get<std::string>());
    if (auto l = node.find("layer"); l != node.end() && l->is_number_integer()) go.SetLayer(l->get<int>());
    if (auto t = node.find("transform"); t != node.end() && t->is_object()) {
        const std::string typeName = TextMember(*t, "type", "Transform", ctx, path);
        const auto* type = ComponentTypes::Find(typeName);
        if (type == nullptr || !type->isTransform) {
            Log::Error("ViewTemplate " + ctx.templateName + ": " + path + ": unknown transform type " + typeName);
        } else {
            // An object already has a plain Transform, so that one is reused and only its fields
            // are queued; any other transform type goes through its add function.
            Component* transform = typeName == "Transform" ? go.transform() : type->add(go);
            if (transform) pending.push_back({type, Ref<Component>(transform), &*t, path});
        }
    }
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
        for (const auto& entry : *comps) {
            const std::string typeName = entry.is_object() ? TextMember(entry, "type", "", ctx, path) : std::string();
            const auto* type = ComponentTypes::Find(typeName);
            // Transform types are refused here too, since they belong under the node's "transform"
            // key.
            if (type == nullptr || type->isTransform) {
                Log::Error("ViewTemplate " + ctx.templateName + ": " + path + ": unknown component type '" +
                           typeName + "'");
                continue;
            }
            // The loop variable must stay a reference: the queued address has to point at the
            // entry in the document, not at a local copy that ends with the iteration.
            if (Component* c = type->add(go)) pending.push_back({type, Ref<Component>(c), &entry, path});
        }
    }
    if (auto children = node.find("children"); children != node.end() && children->is_array()) {
        // The root has depth 0, so objects exist down to depth 64. A node at that depth keeps its
        // own components, but its "children" list is refused with an error, even when it is empty.
        if (depth >= ViewTemplate::kMaxDepth) {
            Log::Error("ViewTemplate " + ctx.templateName + ": " + path + ": nested too deep");
            return;
        }
        for (const auto& child : *children) {
            if (!child.is_object()) continue;
            const std::string name = TextMember(child, "name", "GameObject", ctx, path + "/?");
            GameObject* c = GameObject::Create(name, go.transform());
            // Children under the still inactive root stay asleep until the root wakes.
            if (!FlagMember(child, "active", true, ctx, path + "/" + name)) c->SetActive(false);
            // The path grows by one name per level, as in "Panel(Clone)/Group/Label", and serves
            // the error messages of both passes. Recursing here queues a parent's entries ahead of
            // those of its children.
            Build(child, *c, ctx, path + "/" + name, depth + 1, pending);
        }
    }
}

}  // namespace

AssetPtr LoadViewTemplateAsset(const AssetLoadContext& ctx) {
    auto bytes = ctx.ReadEntryFile();
    if (!bytes) return nullptr;
    std::string why;
    auto parsed = ParseJson(*bytes, &why);
    if (!parsed) {
        Log::Error("ViewTemplate " + ctx.name + ": " + why);
        return nullptr;
    }
    auto doc = std::move(*parsed);
    // Valid JSON may also be a list or a plain value; Instantiate refuses such a document, so it
    // is turned away at load time.
    if (!doc.is_object()) {
        Log::Error("ViewTemplate " + ctx.name + ": not a JSON object");
        return nullptr;
    }
    auto t = std::make_shared<ViewTemplate>(std::move(doc), ctx.loadAsset);
    t->SetName(ctx.name);
    return t;
}

namespace {

// The constant gives the definition a place to run during static initialisation. Each setter
// receives the component and the value as a Vector3.
const bool kTransformType = ComponentTypes::DefineTransform<Transform>("Transform", [](auto& t) {
    t.template Field<Vector3>("localPosition", [](Transform& c, Vector3 v) { c.SetLocalPosition(v); });
    t.template Field<Vector3>("localEulerAngles", [](Transform& c, Vector3 v) { c.SetLocalEulerAngles(v); });
    t.template Field<Vector3>("localScale", [](Transform& c, Vector3 v) { c.SetLocalScale(v); });
});

}  // namespace

// Resolves a path one name at a time. An empty path gives from itself and "/" gives root; from an
// object under Group, "../Icon" first steps up to Group and then looks for its child Icon. A step
// that leads nowhere gives null.
GameObject* FindTemplateObject(GameObject* from, GameObject* root, const std::string& path) {
    if (from == nullptr) return nullptr;
    std::string_view rest = path;
    GameObject* at = from;
    if (!rest.empty() && rest.front() == '/') {
        if (root == nullptr) return nullptr;
        at = root;
        rest.remove_prefix(1);
    }
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        // Without the npos test the last part would never end the loop: npos + 1 wraps to 0, and
        // substr(0) would return the same text again.
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        // Empty parts are skipped, so "a//b" and "a/b/" are read as "a/b" would be.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Going up stops at root, so a path cannot climb out of the tree it started in.
            if (at == root || at->parent() == nullptr) return nullptr;
            at = at->parent();
            continue;
        }
        Transform* child = at->transform()->Find(part);
        if (child == nullptr) return nullptr;
        at = child->gameObject();
    }
    return at;
}

bool ComponentTypes::Register(Type type) {
    auto& reg = Registry();
    // The first registration of a name wins and the later one is dropped. The result is true
    // either way.
    if (reg.count(type.name) != 0) {
        Log::Warning("ComponentTypes: " + type.name + " is already registered");
        return true;
    }
    const std::string name = type.name;
    reg.emplace(name, std::move(type));
    return true;
}

const ComponentTypes::Type* ComponentTypes::Find(const std::string& name) {
    (void)kTransformType;
    // Called on each lookup, so it has to tolerate being repeated.
    RegisterUiTemplateTypes();
    auto& reg = Registry();
    auto it = reg.find(name);
    return it == reg.end() ? nullptr : &it->second;
}

ViewTemplate::ViewTemplate(nlohmann::json doc,
                           std::function<AssetPtr(const std::string&, const std::string&)> loadAsset)
    : doc_(std::move(doc)), loadAsset_(std::move(loadAsset)) {}

GameObject* ViewTemplate::Instantiate(Transform* parent) const {
    if (isUnloaded() || !doc_.is_object()) {
        Log::Error("ViewTemplate " + name() + " is unloaded");
        return nullptr;
    }
    // The root does not exist yet, but reading its name already needs a context for error
    // messages; ctx.root is filled in below, before any field is applied.
    TemplateContext ctx{name(), loadAsset_, nullptr};
    const std::string rootName = TextMember(doc_, "name", name(), ctx, name()) + "(Clone)";
    GameObject* root = GameObject::Create(rootName, parent);
    // Has to come before Build: components added to an active object could wake before their
    // fields are set.
    root->SetActive(false);
    ctx.root = root;
    std::vector<PendingFields> pending;
    Build(doc_, *root, ctx, rootName, 0, pending);
    // Second pass: fields in tree order; a transform before the components of its object.
    for (const PendingFields& p : pending) {
        // The Ref is checked again because a component may have been destroyed since the first
        // pass; its fields are then skipped.
        if (Component* c = p.component.get()) ApplyFields(*p.type, *c, *p.entry, ctx, p.path);
    }
    // A template with "active": false is returned still inactive, and its components sleep until
    // something activates the root.
    if (FlagMember(doc_, "active", true, ctx, rootName)) root->SetActive(true);
    return root;
}

GameObject* Instantiate(const ViewTemplate* original, Transform* parent) {
    if (original == nullptr) {
        Log::Error("Instantiate: the template is null");
        return nullptr;
    }
    return original->Instantiate(parent);
}

}  // namespace engine
