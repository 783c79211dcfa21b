// MessageDispatcher: the one in-process typed event bus. A sender hands a message to DispatchEvent and every
// listener registered for its type runs at once, in the order added, on the sender's thread.
#pragma once

#include "engine/core/Engine.h"

#include "net/BaseMessage.h"
#include "net/CMessageListenerDelegate.h"
#include "net/GameMessageType.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace bingo {

// An error that carries the stack trace of where it was raised (a script listener's error does).
class TracedError : public std::runtime_error {
public:
    TracedError(const std::string& message, std::string stackTrace)
        : std::runtime_error(message), stackTrace_(std::move(stackTrace)) {}
    const std::string& StackTrace() const { return stackTrace_; }

private:
    std::string stackTrace_;
};

// Raised by DispatchEvent when a listener raised an error: "Error dispatch event" + type name + ":" +
// the listener error's message + " " + its stack trace. The listener's error is the nested exception.
class MessageDispatchError : public std::runtime_error, public std::nested_exception {
public:
    // Built inside the handler of the listener's error, which it keeps as its inner cause.
    explicit MessageDispatchError(const std::string& message) : std::runtime_error(message) {}
    std::exception_ptr InnerException() const { return nested_ptr(); }
};

// Main thread only: the table has no lock and GetInstance no guard.
class MessageDispatcher {
public:
    using Chain = std::vector<CMessageListenerDelegate>;

    static MessageDispatcher* GetInstance();

    // Appends the listener to the chain of eventType; an equal listener added again is appended again.
    // An empty listener changes nothing.
    void AddEventListener(GameMessageType eventType, const CMessageListenerDelegate& listener);
    // Removes the most recently added listener equal to this one; none equal leaves the chain unchanged. The
    // type keeps its entry, possibly with an empty chain.
    void RemoveEventListener(GameMessageType eventType, const CMessageListenerDelegate& listener);
    // Calls every listener of evt's type in the order added. The chain is taken when the dispatch starts, so
    // listeners added or removed by a listener take effect at the next dispatch. A listener's error ends the
    // dispatch and is raised again wrapped in MessageDispatchError.
    void DispatchEvent(BaseMessage& evt);
    // Empties the table.
    void RemoveAll();

    // GameMessageType -> listener chain.
    std::unordered_map<GameMessageType, Chain> listener;

    static void ResetStatics();

private:
    static std::unique_ptr<MessageDispatcher> instance;
};
ENGINE_RESET_HOOK(MessageDispatcher);

}  // namespace bingo
