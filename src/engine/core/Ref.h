// engine::Ref<T>: a weak handle to a game object or component. It reads null once its target is
// destroyed; Call() through a dead handle does nothing, and -> on a dead handle throws NullReference
// (which the frame loop logs like any other error in a callback).
#pragma once

#include "engine/core/Object.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {

class NullReference : public std::runtime_error {
public:
    explicit NullReference(const std::string& what) : std::runtime_error(what) {}
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: reads like a pointer
    Ref(T* target) : target_(target) {  // NOLINT: reads like a pointer
        if (target) life_ = target->life();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}  // NOLINT

    // The target, or null when there is none or it was destroyed.
    T* get() const { return life_ && life_->alive ? target_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        if (!p) throw NullReference("The object behind this reference has been destroyed or was never set");
        return p;
    }
    T& operator*() const { return *operator->(); }

    // Runs fn(target) only while the target lives; returns whether it ran.
    template <class F>
    bool Call(F&& fn) const {
        if (T* p = get()) {
            fn(*p);
            return true;
        }
        return false;
    }

    void reset() {
        target_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* target_ = nullptr;
    std::shared_ptr<detail::Life> life_;
};

// Wraps a callback held by someone else (a button, a request, a dispatcher) so that it does nothing once
// owner is destroyed: engine::WhileAlive(this, [this] { Refresh(); }).
template <class T, class F>
auto WhileAlive(T* owner, F fn) {
    return [ref = Ref<T>(owner), fn = std::move(fn)](auto&&... args) {
        if (ref) fn(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace engine
