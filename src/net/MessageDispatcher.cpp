// The in-process dispatcher: chains of listeners per message type, called synchronously.
#include "net/MessageDispatcher.h"

#include <algorithm>

namespace bingo {

// Keeps one vector of listeners per message type and calls the matching vector synchronously from
// DispatchEvent. Callers of GetInstance share one table: AddEventListener appends to it,
// RemoveEventListener searches it from the back, and a dispatch walks its own copy. A listener's
// exception leaves DispatchEvent as a MessageDispatchError naming the type through
// GameMessageTypeName, which falls back to the decimal value for a type its switch does not list.
std::string GameMessageTypeName(GameMessageType type) {
    switch (type) {
        case GameMessageType::Build_MoneyEffect: return "Build_MoneyEffect";
        case GameMessageType::Welcom_AddItem: return "Welcom_AddItem";
    }
    return std::to_string(static_cast<int>(type));
}

std::unique_ptr<MessageDispatcher> MessageDispatcher::instance;

MessageDispatcher* MessageDispatcher::GetInstance() {
    if (!instance) instance = std::make_unique<MessageDispatcher>();
    return instance.get();
}

// Pointers obtained from GetInstance dangle after this; the next GetInstance creates a dispatcher
// with an empty table.
void MessageDispatcher::ResetStatics() { instance.reset(); }

void MessageDispatcher::AddEventListener(GameMessageType eventType, const CMessageListenerDelegate& l) {
    if (!l) return;
    listener[eventType].push_back(l);
}

void MessageDispatcher::RemoveEventListener(GameMessageType eventType, const CMessageListenerDelegate& l) {
    if (!l) return;
    auto it = listener.find(eventType);
    if (it == listener.end()) return;
    Chain& chain = it->second;
    auto last = std::find(chain.rbegin(), chain.rend(), l);
    // base() of a reverse iterator is one past its element, hence the std::next. Removing A from
    // A, B, A: last is index 2, next is index 1, and the base of that is index 2.
    if (last != chain.rend()) chain.erase(std::next(last).base());
}

void MessageDispatcher::DispatchEvent(BaseMessage& evt) {
    auto it = listener.find(evt.Type());
    if (it == listener.end() || it->second.empty()) return;
    // A copy: a listener may change the table (or empty it) while the chain runs.
    const Chain chain = it->second;
    for (const CMessageListenerDelegate& l : chain) {
        try {
            l(evt);
        } catch (const std::exception& e) {
            std::string trace;
            if (auto* traced = dynamic_cast<const TracedError*>(&e)) trace = traced->StackTrace();
            throw MessageDispatchError("Error dispatch event" + GameMessageTypeName(evt.Type()) + ":" + e.what() +
                                       " " + trace);
        } catch (...) {
            throw MessageDispatchError("Error dispatch event" + GameMessageTypeName(evt.Type()) + ":" +
                                       "unknown error ");
        }
    }
}

void MessageDispatcher::RemoveAll() { listener.clear(); }

}  // namespace bingo
