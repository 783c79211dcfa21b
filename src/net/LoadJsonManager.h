// LoadJsonManager: fetches a small JSON notice by URL with the engine's web loader, keeps the parsed
// NoticeModel per URL for the rest of the run and calls the caller back. Used by the scripts.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace bingo {

// The notice document's "isOpen" and "msg" as texts ("isOpen" is not a boolean: its values are the scripts'
// business).
struct NoticeModel {
    std::string isOpen;
    std::string msg;

    // A JSON object: string values as they are, numbers and booleans as their JSON text, anything else (or a
    // missing key) as "". None, with the reason in *error, for text that is not a JSON object.
    static std::optional<NoticeModel> Parse(const std::string& text, std::string* error = nullptr);
};

// Main thread only. A fetch that fails (loader error, HTTP error status, a reply over kMaxNoticeBytes, a
// body that is not a JSON object) is logged, calls nothing and leaves the cache as it was.
class LoadJsonManager : public engine::Component {
public:
    static constexpr std::uint64_t kMaxNoticeBytes = 1u << 20;

    // URL -> the latest fetched notice; kept for the rest of the run.
    static std::map<std::string, std::shared_ptr<NoticeModel>> dic;

    // Starts the fetch as a routine of this component and returns at once; action (may be null) runs after
    // the notice has been stored. The fetch stops without callback when the component is destroyed.
    void GetJsonWithUrl(const std::string& path, std::function<void()> action);
    // The cached notice of that URL, or null when none was fetched.
    std::shared_ptr<NoticeModel> GetModel(const std::string& path) const;

    static void ResetStatics();

private:
    engine::Routine Fetch(std::string path, std::function<void()> action);
};
ENGINE_RESET_HOOK(LoadJsonManager);

}  // namespace bingo
