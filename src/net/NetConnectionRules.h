// The lifecycle rules the connection components share: one instance that outlives scene loads, and the
// handlers of the connection's own messages, added at its start and removed when it is destroyed.
#pragma once

#include "engine/core/GameObject.h"
#include "net/NetEventHandler.h"

#include <cstddef>

namespace bingo::netrules {

// One message of a connection and the member operation that handles it.
template <class T>
struct Handler {
    PackCommand id;
    void (T::*handler)(const PackagePtr&);
};

// Awake: a second instance destroys its own object and answers false; otherwise self becomes instance
// and its object stays across scene loads. Main thread only.
template <class T>
bool ClaimInstance(engine::Ref<T>& instance, T* self) {
    if (instance && instance.get() != self) {
        engine::Destroy(self->gameObject());
        return false;
    }
    instance = self;
    engine::DontDestroyOnLoad(self->gameObject());
    return true;
}

// Adds every handler of list for self; added records that they are in the table. Main thread only.
template <class T, std::size_t N>
void AddHandlers(T* self, const Handler<T> (&list)[N], bool& added) {
    for (const auto& r : list) NetEventHandler::AddNetEvent(r.id, PackageEventHandler::Bind(self, r.handler));
    added = true;
}

// Removes the handlers AddHandlers added (nothing when it did not run). Main thread only.
template <class T, std::size_t N>
void RemoveHandlers(T* self, const Handler<T> (&list)[N], bool& added) {
    if (!added) return;
    for (const auto& r : list) NetEventHandler::RomoveNetEvent(r.id, PackageEventHandler::Bind(self, r.handler));
    added = false;
}

}  // namespace bingo::netrules
