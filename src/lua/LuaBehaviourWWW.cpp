// LuaBehaviourWWW: the script from the scripts' cache or fetched over https by a frame-driven routine.
#include "lua/LuaBehaviourWWW.h"

#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"
#include "base/AppState.h"

#include <cctype>

namespace bingo {

LuaBehaviourWWW::LuaBehaviourWWW(std::string url, std::string file, std::vector<PackageHander> handers,
                                 std::vector<Injection> injected)
    : wwwluaUrl(std::move(url)), wwwluaFile(std::move(file)) {
    packHander = std::move(handers);
    injections = std::move(injected);
}

bool LuaBehaviourWWW::IsValidatedUrl(const std::string& url) {
    static constexpr std::string_view kScheme = "https://";
    // Guarantees at least one character after the 8 of the scheme, so the loop and the read of
    // url[8] stay in range.
    if (url.size() <= kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    }
    // A host must follow the scheme.
    char first = url[kScheme.size()];
    return first != '/' && first != '?' && first != '#';
}

void LuaBehaviourWWW::Awake() {
    if (!MakeEnvironment()) return;
    const std::string url = wwwluaUrl + wwwluaFile;
    // The key is the whole address, base and file joined. A hit runs the script within Awake,
    // before Start looks at scriptReady().
    auto cached = AppState::downLuaScriptDict.find(url);
    if (cached != AppState::downLuaScriptDict.end()) {
        const auto& bytes = cached->second;
        RunFetched(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), url);
        return;
    }
    if (!IsValidatedUrl(url)) {
        engine::Log::Error("LuaBehaviourWWW " + name() + ": not fetched, a script is fetched only over https: " +
                           url);
        return;
    }
    StartRoutine(Fetch(url));
}

// Takes url by value: the routine outlives the local string in Awake, and a reference would dangle
// after the first suspension.
engine::Routine LuaBehaviourWWW::Fetch(std::string url) {
    auto request = engine::WebRequest::Get(url);
    // The limit is set before Send so that it covers the whole transfer.
    request->maxResponseBytes = kMaxScriptBytes;
    request->Send();
    co_await request;
    if (request->isError()) {
        engine::Log::Error("LuaBehaviourWWW " + name() + ": " + url + ": " + request->error());
        co_return;
    }
    engine::Log::Info("下载完成");
    // The view passed on stays valid during the run because the routine's frame still holds the
    // request.
    RunFetched(request->data(), url);
}

void LuaBehaviourWWW::RunFetched(std::string_view source, const std::string& url) {
    RunAndLookUp(source, "LuaBehaviour  " + url, Slots::Common);
}

void LuaBehaviourWWW::Start() {
    if (scriptReady()) CallIfPresent(start_);
    // Not tied to scriptReady(): a slow fetch may finish after this frame.
    Subscribe();
}

void LuaBehaviourWWW::Update() { CallIfPresent(update_); }

}  // namespace bingo
