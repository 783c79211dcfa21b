// Component state changes, named operations, routines and invokes.
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <cxxabi.h>
#include <cstdlib>
#include <ostream>
#include <typeinfo>

namespace engine {

// Holds the behaviour components share whatever their type: naming, enabling, named operations,
// routines and delayed calls. Name, tag and transform come from the owning object, with fallbacks
// while there is none. Delayed calls build on the other parts: InvokeRepeating starts a routine
// that waits and then calls RunOperation, and cancelling finds that routine through routines_.
Component::Component() = default;

// Members missing from this list take their in-class defaults, so a copy starts without an object,
// not awoken and with no operations; a type that needs operations has to register them again for
// the copy.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_), receivesUpdates_(other.receivesUpdates_) {}

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const { return gameObject_ ? gameObject_->name() : Object::name(); }

void Component::SetName(std::string name) {
    if (gameObject_) {
        gameObject_->SetName(std::move(name));
    } else {
        Object::SetName(std::move(name));
    }
}

const std::string& Component::tag() const {
    static const std::string untagged = "Untagged";
    return gameObject_ ? gameObject_->tag() : untagged;
}

bool Component::CompareTag(std::string_view tag) const { return this->tag() == tag; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is stored before the refresh, which needs the new state. Without an object only the
    // flag changes.
    if (gameObject_ && alive()) World::Refresh(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && alive();
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // The demangled text is allocated with malloc, hence the free below; if demangling fails, the
    // raw name is used.
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    // Drop the namespaces of plain class names ("engine::Transform" -> "Transform").
    if (name.find('<') == std::string::npos) {
        // Template names stay whole, because the last "::" may lie inside the arguments:
        // "engine::Box<engine::Text>" would be cut to "Text>".
        if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
    }
    return name;
}

void Component::Dump(std::ostream&) const {}

std::unique_ptr<Component> Component::Clone() const { return nullptr; }

void Component::RemapReferences(const CloneMap&) {}

void Component::RegisterOperation(std::string name, std::function<void()> operation) {
    for (auto& [n, op] : operations_) {
        if (n == name) {
            op = std::move(operation);
            return;
        }
    }
    operations_.emplace_back(std::move(name), std::move(operation));
}

bool Component::HasOperation(std::string_view name) const {
    for (const auto& [n, op] : operations_) {
        if (n == name && op) return true;
    }
    return false;
}

bool Component::RunOperation(std::string_view name) {
    for (auto& [n, op] : operations_) {
        if (n == name && op) {
            auto fn = op;  // the operation may re-register itself while it runs
            World::Call(this, n.c_str(), [&fn] { fn(); });
            return true;
        }
    }
    return false;
}

RoutineHandle Component::StartRoutine(Routine routine) { return RoutineHandle(detail::StartOn(this, std::move(routine))); }

void Component::StopRoutine(const RoutineHandle& handle) {
    auto core = handle.core().lock();
    // An expired or finished routine is a quiet no-op, so stopping twice does no harm.
    if (!core || core->finished) return;
    if (core->owner != this) {
        Log::Warning("StopRoutine: the routine belongs to another component than " + TypeName() + " on '" + name() + "'");
        return;
    }
    Routines::Stop(core.get());
}

void Component::StopAllRoutines() { Routines::StopAllOf(this, StopKind::RoutinesOnly); }

namespace {

// Takes the name by value because the coroutine must own it across its waits. With delay 2 and
// rate 0.5 it waits 2 seconds, runs, then waits 0.5 before each further run; a rate of 0 or less
// ends it after one run. The operation is looked up anew each time, so a replacement takes effect
// on the next run.
Routine InvokeRoutine(Component* self, std::string name, float delay, float rate) {
    co_await Seconds(delay);
    for (;;) {
        self->RunOperation(name);
        if (rate <= 0) co_return;
        co_await Seconds(rate);
    }
}

}  // namespace

void Component::Invoke(std::string name, float delay) { InvokeRepeating(std::move(name), delay, 0); }

void Component::InvokeRepeating(std::string name, float delay, float rate) {
    if (!HasOperation(name)) {
        Log::Warning("Trying to Invoke method: " + TypeName() + "." + name + " couldn't be called.");
        return;
    }
    // The order in which arguments are evaluated is not fixed, so the routine gets its own copy
    // and cannot see a name already moved from.
    const std::string copy = name;
    detail::StartOn(this, InvokeRoutine(this, copy, delay, rate), true, std::move(name));
}

void Component::CancelInvoke() { Routines::StopAllOf(this, StopKind::InvokesOnly); }

void Component::CancelInvoke(std::string_view name) {
    // Walks a copy, so the loop does not depend on routines_ staying unchanged while Stop runs.
    auto list = routines_;
    for (auto* core : list) {
        if (core->isInvoke && core->invokeName == name) Routines::Stop(core);
    }
}

bool Component::IsInvoking(std::string_view name) const {
    for (auto* core : routines_) {
        if (core->isInvoke && core->invokeName == name && !core->stopRequested && !core->finished) return true;
    }
    return false;
}

}  // namespace engine
