// What the hall popups share: their sounds through the application object's audio channels, named
// operations that exist from construction (the hall and view templates call a popup by name while it is
// still inactive), and view-template fields that list objects of the tree. Main thread only.
#pragma once

#include "engine/assets/ComponentTypes.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace bingo {

// Not looping; nothing without the application object (logged by the audio when a clip is missing).
void PlayPopupSound(int channel, const std::string& name, float volume = 1.0f);

// Like engine::Cloneable, and Derived::RegisterOperations() runs for every new component and every copy
// (a copy never inherits its original's operations). Derived's default constructor calls it as well.
template <class Derived, class Base = engine::Component>
class PopupCloneable : public Base {
public:
    std::unique_ptr<engine::Component> Clone() const override {
        auto copy = std::make_unique<Derived>(static_cast<const Derived&>(*this));
        copy->RegisterOperations();
        return copy;
    }
};

// True the first time it is asked; a copy starts afresh (a copied popup registers its own listeners).
class FirstTime {
public:
    FirstTime() = default;
    FirstTime(const FirstTime&) {}
    FirstTime& operator=(const FirstTime&) { return *this; }
    bool operator()() {
        if (done_) return false;
        done_ = true;
        return true;
    }

private:
    bool done_ = false;
};

// The object of a transform, a component or an object itself; null stays null.
template <class T>
engine::GameObject* ObjectOf(T* part) {
    if (!part) return nullptr;
    if constexpr (std::is_base_of_v<engine::GameObject, T>) {
        return part;
    } else {
        return part->gameObject();
    }
}

// Shows or hides the object of a transform, a component or an object; null is ignored.
template <class T>
void SetShown(T* part, bool shown) {
    if (engine::GameObject* go = ObjectOf(part)) go->SetActive(shown);
}
template <class T>
void SetShown(const engine::Ref<T>& part, bool shown) {
    SetShown(part.get(), shown);
}

// The component C on the object of a transform or component; null when either is missing.
template <class C, class T>
C* PartOf(T* part) {
    engine::GameObject* go = ObjectOf(part);
    return go ? go->template GetComponent<C>() : nullptr;
}
template <class C, class T>
C* PartOf(const engine::Ref<T>& part) {
    return PartOf<C>(part.get());
}

// Child index of a transform, null when there is no such child (no error log).
engine::Transform* ChildAt(engine::Transform* parent, int index);

// A view-template field holding an array of paths to objects of the tree, each giving its component R
// (or its transform); false when an entry does not name one.
template <class T, class R>
void ReferenceList(engine::ComponentTypes::Fields<T>& t, const std::string& name,
                   std::vector<engine::Ref<R>> T::*member) {
    t.Custom(name, [member](T& c, const nlohmann::json& v, const engine::TemplateContext& ctx) {
        if (!v.is_array()) return false;
        std::vector<engine::Ref<R>> out;
        for (const auto& e : v) {
            if (!e.is_string()) return false;
            engine::GameObject* go = engine::FindTemplateObject(c.gameObject(), ctx.root, e.get<std::string>());
            if (!go) return false;
            R* found = nullptr;
            if constexpr (std::is_base_of_v<engine::Transform, R>) {
                found = dynamic_cast<R*>(go->transform());
            } else {
                found = go->template GetComponent<R>();
            }
            if (!found) return false;
            out.emplace_back(found);
        }
        c.*member = std::move(out);
        return true;
    });
}

}  // namespace bingo
