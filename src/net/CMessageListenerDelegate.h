// The listener type of the in-process dispatcher: a callable taking one message, bound to a target object and
// one of its methods, comparable so that an owner removes its listener by building an equal one.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "net/BaseMessage.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace bingo {

class CMessageListenerDelegate {
public:
    using Call = std::function<void(BaseMessage&)>;

    // Who a listener is: two listeners are equal when their identities are equal.
    class Identity {
    public:
        virtual ~Identity() = default;
        virtual bool Equals(const Identity& other) const = 0;
    };

    // An empty listener: adding or removing it changes nothing.
    CMessageListenerDelegate() = default;

    // A method of a target object; equal to another listener of the same target and method. A target that is
    // an engine object (a component) is watched: once it is destroyed the listener does nothing.
    template <class T>
    CMessageListenerDelegate(T* target, void (T::*method)(BaseMessage&))
        : identity_(std::make_shared<MemberIdentity<T>>(target, method)) {
        if constexpr (std::is_base_of_v<engine::Object, T>) {
            call_ = [ref = engine::Ref<T>(target), method](BaseMessage& msg) {
                if (T* t = ref.get()) (t->*method)(msg);
            };
        } else {
            call_ = [target, method](BaseMessage& msg) { (target->*method)(msg); };
        }
    }

    // A free function; equal to another listener of the same function.
    explicit CMessageListenerDelegate(void (*function)(BaseMessage&))
        : identity_(function ? std::make_shared<FunctionIdentity>(function) : nullptr),
          call_(function ? Call(function) : Call()) {}

    // Any callable with an identity of its own (the script binding uses the Lua function and its self).
    CMessageListenerDelegate(std::shared_ptr<const Identity> identity, Call call)
        : identity_(std::move(identity)), call_(std::move(call)) {
        if (!identity_ || !call_) {
            identity_.reset();
            call_ = nullptr;
        }
    }

    explicit operator bool() const { return static_cast<bool>(call_); }
    // Runs the listener; an error it raises leaves this call.
    void operator()(BaseMessage& msg) const {
        if (call_) call_(msg);
    }

    bool operator==(const CMessageListenerDelegate& other) const {
        if (!identity_ || !other.identity_) return !identity_ && !other.identity_;
        return identity_ == other.identity_ || identity_->Equals(*other.identity_);
    }

private:
    template <class T>
    struct MemberIdentity final : Identity {
        MemberIdentity(T* t, void (T::*m)(BaseMessage&)) : target(t), method(m) {}
        T* target;
        void (T::*method)(BaseMessage&);
        bool Equals(const Identity& other) const override {
            auto* o = dynamic_cast<const MemberIdentity<T>*>(&other);
            return o && o->target == target && o->method == method;
        }
    };

    struct FunctionIdentity final : Identity {
        explicit FunctionIdentity(void (*f)(BaseMessage&)) : function(f) {}
        void (*function)(BaseMessage&);
        bool Equals(const Identity& other) const override {
            auto* o = dynamic_cast<const FunctionIdentity*>(&other);
            return o && o->function == function;
        }
    };

    std::shared_ptr<const Identity> identity_;
    Call call_;
};

}  // namespace bingo
