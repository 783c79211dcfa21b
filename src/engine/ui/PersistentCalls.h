// Template-bound listeners of a UI event: each names a receiver object, a component type as templates
// name it, an operation of that type (ComponentTypes::Fields::Operation, or else a named operation the
// component registered) and an optional constant argument. A view template lists them under the event's
// field ("onClick": [{"target": "..", "type": "UITableViewCell", "operation": "ControlClick",
// "argument": 2}]); they run before the run-time listeners, and a copy of a built object keeps them,
// pointed at the copy's own objects. Main thread only.
#pragma once

#include "engine/core/Ref.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace engine {

class CloneMap;
class GameObject;
struct TemplateContext;

struct PersistentCall {
    Ref<GameObject> target;
    std::string componentType;
    std::string operation;
    std::optional<nlohmann::json> argument;
};

class PersistentCalls {
public:
    void Add(PersistentCall call) { calls_.push_back(std::move(call)); }
    void Clear() { calls_.clear(); }
    int Count() const { return static_cast<int>(calls_.size()); }
    const std::vector<PersistentCall>& calls() const { return calls_; }

    // Runs every call in order: the receiver is the first component of the type on the target object.
    // A missing target, receiver or operation is a logged error; an exception in an operation is logged;
    // either way the other calls still run. eventArguments is what a call without a constant gets.
    void Invoke(const nlohmann::json& eventArguments) const;
    // Points the targets of a copy at the copied objects.
    void Remap(const CloneMap& map);

    // Reads a template's listener list (an array of {"target", "type", "operation", "argument"}) with
    // targets found from the object `from`; false (nothing added) when an entry does not fit.
    bool ReadTemplate(GameObject* from, const nlohmann::json& value, const TemplateContext& ctx);

private:
    std::vector<PersistentCall> calls_;
};

namespace detail {
// An event argument as a listener's JSON argument: numbers, booleans and texts as they are, else null.
template <class A>
nlohmann::json EventArgument(const A& a) {
    if constexpr (std::is_arithmetic_v<A> || std::is_same_v<A, std::string>) return nlohmann::json(a);
    else return nlohmann::json();
}
}  // namespace detail

}  // namespace engine
