// Running, copying and reading template-bound listeners.
#include "engine/ui/PersistentCalls.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <exception>

namespace engine {

// Keeps listeners as names and resolves them only when the event fires: the target reference is
// followed, the component type looked up, and the first live component of that type receives the
// operation. A component added or replaced after the template was read is therefore found.
// ReadTemplate resolves the target objects once and appends to the same list that Invoke runs,
// while Remap redirects those targets after a copy.
void PersistentCalls::Invoke(const nlohmann::json& eventArguments) const {
    // An operation may add or clear listeners of this very event, so the loop runs over a copy;
    // what is added meanwhile runs from the next Invoke on.
    const auto snapshot = calls_;
    for (const PersistentCall& call : snapshot) {
        const std::string what = call.componentType + "." + call.operation;
        GameObject* target = call.target.get();
        if (!target) {
            Log::Error("UIEvent listener " + what + ": its target object is gone");
            continue;
        }
        const ComponentTypes::Type* type = ComponentTypes::Find(call.componentType);
        Component* receiver = nullptr;
        // An unregistered type, or one without a type test, leaves the receiver null and is
        // reported below like a missing component.
        if (type && type->is) {
            for (const auto& c : target->components()) {
                if (c->alive() && type->is(*c)) {
                    receiver = c.get();
                    break;
                }
            }
        }
        if (!receiver) {
            Log::Error("UIEvent listener " + what + ": no " + call.componentType + " on " + target->name());
            continue;
        }
        try {
            if (auto op = type->operations.find(call.operation); op != type->operations.end()) {
                // The type's own operations come first and get the constant if there is one: a
                // call with argument 2 gets 2 whatever the event passed. The fallback by name gets
                // no argument at all.
                op->second(*receiver, call.argument ? *call.argument : eventArguments);
            } else if (!receiver->RunOperation(call.operation)) {
                Log::Error("UIEvent listener " + what + ": " + call.componentType + " has no such operation");
            }
        } catch (const std::exception& e) {
            Log::Exception("Exception in UIEvent listener " + what + ": " + e.what());
        } catch (...) {
            Log::Exception("Exception in UIEvent listener " + what);
        }
    }
}

void PersistentCalls::Remap(const CloneMap& map) {
    // Only the target needs mapping, as the component and the operation are held by name.
    for (PersistentCall& call : calls_) call.target = map.Map(call.target);
}

bool PersistentCalls::ReadTemplate(GameObject* from, const nlohmann::json& value, const TemplateContext& ctx) {
    if (!value.is_array()) return false;
    // Entries are gathered here first, so a bad third entry leaves calls_ without the first two as
    // well.
    std::vector<PersistentCall> read;
    for (const auto& entry : value) {
        if (!entry.is_object()) return false;
        const auto type = entry.find("type");
        const auto operation = entry.find("operation");
        if (type == entry.end() || !type->is_string() || operation == entry.end() || !operation->is_string())
            return false;
        const std::string path = entry.value("target", std::string());
        GameObject* target = FindTemplateObject(from, ctx.root, path);
        if (!target) return false;
        PersistentCall call{Ref<GameObject>(target), type->get<std::string>(), operation->get<std::string>(), {}};
        if (auto arg = entry.find("argument"); arg != entry.end()) call.argument = *arg;
        read.push_back(std::move(call));
    }
    for (PersistentCall& call : read) calls_.push_back(std::move(call));
    return true;
}

}  // namespace engine
