// engine::UIEvent: the listener list of a UI element (a button's onClick, a slider's onValueChanged).
// Template-bound listeners (persistentCalls) run first, then the run-time listeners in the order they were
// added; one that throws is logged and the rest still run; adding or removing while the event runs takes
// effect from the next Invoke. A copy of an element keeps its persistent calls; its owner remaps them
// (RemapReferences). Main thread only.
#pragma once

#include "engine/core/Log.h"
#include "engine/ui/PersistentCalls.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener. An empty function is ignored (id 0).
    std::uint64_t AddListener(Listener fn) {
        if (!fn) return 0;
        listeners_.emplace_back(++nextId_, std::move(fn));
        return nextId_;
    }
    void RemoveListener(std::uint64_t id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int GetListenerCount() const { return static_cast<int>(listeners_.size()); }

    PersistentCalls persistentCalls;

    void Invoke(Args... args) const {
        if (persistentCalls.Count() > 0) {
            persistentCalls.Invoke(nlohmann::json::array({detail::EventArgument(args)...}));
        }
        const auto snapshot = listeners_;
        for (const auto& [id, fn] : snapshot) {
            try {
                fn(args...);
            } catch (const std::exception& e) {
                Log::Exception(std::string("Exception in a UI event listener: ") + e.what());
            } catch (...) {
                Log::Exception("Exception in a UI event listener");
            }
        }
    }

private:
    std::vector<std::pair<std::uint64_t, Listener>> listeners_;
    std::uint64_t nextId_ = 0;
};

}  // namespace engine
