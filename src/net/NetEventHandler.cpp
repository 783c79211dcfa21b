// The handler table: copy-on-write chains keyed by message id.
#include "net/NetEventHandler.h"

#include "engine/core/Log.h"

namespace bingo {

// Builds comparable handlers and keeps them in one table, which AddNetEvent and RomoveNetEvent
// rewrite and DispatchEvent reads through ChainOf. A handler's identity is its target, a type tag
// and the raw bytes of a function pointer or key; the stored callable takes no part in equality.
// An id is in the table only while its chain holds at least one handler, so a null chain means
// that nobody listens.
PackageEventHandler PackageEventHandler::Function(void (*fn)(const PackagePtr&)) {
    PackageEventHandler h;
    h.kind_ = std::type_index(typeid(fn));
    static_assert(sizeof(fn) <= sizeof(h.method_));
    std::memcpy(h.method_.data(), &fn, sizeof(fn));
    h.call_ = fn;
    return h;
}

PackageEventHandler PackageEventHandler::Keyed(const void* target, std::uintptr_t key, Call call) {
    PackageEventHandler h;
    h.target_ = target;
    // The tag keeps a key from equalling a function pointer with the same bytes and target.
    h.kind_ = std::type_index(typeid(std::uintptr_t));
    std::memcpy(h.method_.data(), &key, sizeof(key));
    h.call_ = std::move(call);
    return h;
}

std::unordered_map<std::int32_t, NetEventHandler::Chain>& NetEventHandler::handlerDict() {
    static std::unordered_map<std::int32_t, Chain> table;
    return table;
}

void NetEventHandler::AddNetEvent(std::int32_t pid, PackageEventHandler call) {
    auto& table = handlerDict();
    auto it = table.find(pid);
    auto next = std::make_shared<std::vector<PackageEventHandler>>();
    if (it != table.end()) *next = *it->second;
    next->push_back(std::move(call));
    table[pid] = std::move(next);
}

void NetEventHandler::RomoveNetEvent(std::int32_t pid, const PackageEventHandler& call) {
    auto& table = handlerDict();
    auto it = table.find(pid);
    if (it == table.end()) return;
    const auto& chain = *it->second;
    // The test reads i before decrementing it, so for a chain of 3 the body sees 2, 1, 0 and never
    // a wrapped index.
    for (std::size_t i = chain.size(); i-- > 0;) {
        if (chain[i] == call) {
            if (chain.size() == 1) {
                table.erase(it);
                return;
            }
            auto next = std::make_shared<std::vector<PackageEventHandler>>(chain);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
            // chain refers to the old vector, which this assignment may free, so it must not be
            // read afterwards.
            it->second = std::move(next);
            return;
        }
    }
}

void NetEventHandler::DispatchEvent(const PackagePtr& pack) {
    if (!pack) return;
    Chain chain = ChainOf(pack->Id());
    if (!chain) {
        engine::Log::Info("收到没有监听的消息:" + PackCommandToString(pack->Id()));
        return;
    }
    // The local copy of the chain keeps it alive and unchanged while handlers add or remove.
    for (const auto& handler : *chain) handler(pack);
}

NetEventHandler::Chain NetEventHandler::ChainOf(std::int32_t pid) {
    auto& table = handlerDict();
    auto it = table.find(pid);
    return it == table.end() ? nullptr : it->second;
}

std::size_t NetEventHandler::Count(std::int32_t pid) {
    auto chain = ChainOf(pid);
    return chain ? chain->size() : 0;
}

void NetEventHandler::ResetStatics() { handlerDict().clear(); }

}  // namespace bingo
