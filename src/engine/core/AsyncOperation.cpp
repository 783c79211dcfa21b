// Completion of frame-spanning operations.
#include "engine/core/AsyncOperation.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <exception>
#include <string>

namespace engine {

// Keeps callbacks until the operation finishes and then runs each once; Complete takes effect only
// the first time, and a callback added afterwards runs straight away.
void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
    if (!fn) return;
    if (done_) {
        fn(*this);
        return;
    }
    completed_.push_back(std::move(fn));
}

void AsyncOperation::SetProgress(float progress) { progress_ = std::clamp(progress, 0.0f, 1.0f); }

void AsyncOperation::Complete() {
    if (done_) return;
    done_ = true;
    progress_ = 1;
    // The list is moved out first, so a callback that registers another cannot change the vector
    // being walked; done_ is already true, so the new one runs at once.
    auto callbacks = std::move(completed_);
    completed_.clear();
    for (auto& fn : callbacks) {
        try {
            fn(*this);
        } catch (const std::exception& e) {
            Log::Exception(std::string("Exception in AsyncOperation completion: ") + e.what());
        } catch (...) {
            Log::Exception("Exception in AsyncOperation completion: unknown exception");
        }
    }
}

}  // namespace engine
