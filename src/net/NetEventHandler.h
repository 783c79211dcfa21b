// The one handler table of all connections and local messages: message id to an ordered chain of handlers.
#pragma once

#include "engine/core/Engine.h"

#include "net/Package.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace bingo {

// A callable bound to a target object and one of its operations. Two handlers are equal when target and
// operation are both equal, so an owner removes its handler by building an equal one.
class PackageEventHandler {
public:
    using Call = std::function<void(const PackagePtr&)>;

    PackageEventHandler() = default;

    // A member operation of target: Bind(this, &Screen::OnLogin).
    template <typename T>
    static PackageEventHandler Bind(T* target, void (T::*method)(const PackagePtr&)) {
        PackageEventHandler h;
        h.target_ = target;
        h.kind_ = std::type_index(typeid(method));
        static_assert(sizeof(method) <= sizeof(h.method_), "member pointer too wide");
        std::memcpy(h.method_.data(), &method, sizeof(method));
        h.call_ = [target, method](const PackagePtr& p) { (target->*method)(p); };
        return h;
    }

    // A free or static function; equal to another handler of the same function.
    static PackageEventHandler Function(void (*fn)(const PackagePtr&));

    // Any callable, identified by (target, key): script callbacks use the host component as target and the
    // script function's reference as key.
    static PackageEventHandler Keyed(const void* target, std::uintptr_t key, Call call);

    void operator()(const PackagePtr& pack) const {
        if (call_) call_(pack);
    }
    explicit operator bool() const { return static_cast<bool>(call_); }
    const void* target() const { return target_; }

    friend bool operator==(const PackageEventHandler& a, const PackageEventHandler& b) {
        return a.target_ == b.target_ && a.kind_ == b.kind_ && a.method_ == b.method_;
    }

private:
    struct NoKind {};
    const void* target_ = nullptr;
    std::type_index kind_ = typeid(NoKind);
    std::array<unsigned char, 16> method_{};
    Call call_;
};

class NetEventHandler {
public:
    // A chain is never changed in place: add and remove make a new one, so a dispatch that has begun keeps
    // calling the chain it started with.
    using Chain = std::shared_ptr<const std::vector<PackageEventHandler>>;

    // Main thread only (no lock). Appends call to the chain of pid, also when an equal one is there.
    static void AddNetEvent(std::int32_t pid, PackageEventHandler call);
    static void AddNetEvent(PackCommand pid, PackageEventHandler call) { AddNetEvent(static_cast<std::int32_t>(pid), std::move(call)); }
    // Removes the last-added handler equal to call; an id whose chain becomes empty leaves the table.
    static void RomoveNetEvent(std::int32_t pid, const PackageEventHandler& call);
    static void RomoveNetEvent(PackCommand pid, const PackageEventHandler& call) { RomoveNetEvent(static_cast<std::int32_t>(pid), call); }
    // Calls every handler of pack->msgid in order. An id without handlers is logged
    // ("收到没有监听的消息:" and its name). An exception from a handler ends this dispatch and leaves
    // to the caller; the handlers after it don't run for this package. A null package is ignored.
    static void DispatchEvent(const PackagePtr& pack);

    // The current chain of an id (null when it has none), for inspection.
    static Chain ChainOf(std::int32_t pid);
    static bool HasEvent(std::int32_t pid) { return ChainOf(pid) != nullptr; }
    static std::size_t Count(std::int32_t pid);

    static void ResetStatics();

private:
    static std::unordered_map<std::int32_t, Chain>& handlerDict();
};
ENGINE_RESET_HOOK(NetEventHandler);

}  // namespace bingo
