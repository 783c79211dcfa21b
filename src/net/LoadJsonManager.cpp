// The notice fetch: one routine per call, parse into a NoticeModel, cache by URL.
#include "net/LoadJsonManager.h"
#include "engine/core/JsonLimits.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/Log.h"
#include "engine/web/WebRequest.h"

#include <nlohmann/json.hpp>

namespace bingo {

// Fetches a JSON notice by URL in a routine, reduces it to two texts and keeps the result in a
// static map shared by all instances of the component. GetJsonWithUrl returns before the reply is
// in, so GetModel finds a first-time notice only once the callback has run.
std::map<std::string, std::shared_ptr<NoticeModel>> LoadJsonManager::dic;

namespace {

const bool kRegistered = engine::ComponentTypes::Define<LoadJsonManager>("LoadJsonManager", [](auto&) {});

// The number 1 and the string "1" both give "1", so callers can't tell them apart.
std::string TextOf(const nlohmann::json& doc, const char* key) {
    auto it = doc.find(key);
    if (it == doc.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number() || it->is_boolean()) return it->dump();
    return {};
}

}  // namespace

std::optional<NoticeModel> NoticeModel::Parse(const std::string& text, std::string* error) {
    std::string why;
    const auto parsed = engine::ParseJson(text, &why);
    if (!parsed || !parsed->is_object()) {
        if (error) *error = parsed ? "not a JSON object" : why;
        return std::nullopt;
    }
    const nlohmann::json& doc = *parsed;
    NoticeModel m;
    m.isOpen = TextOf(doc, "isOpen");
    m.msg = TextOf(doc, "msg");
    return m;
}

void LoadJsonManager::GetJsonWithUrl(const std::string& path, std::function<void()> action) {
    StartRoutine(Fetch(path, std::move(action)));
}

// Uses find because operator[] would add a null entry for an unknown URL.
std::shared_ptr<NoticeModel> LoadJsonManager::GetModel(const std::string& path) const {
    auto it = dic.find(path);
    return it == dic.end() ? nullptr : it->second;
}

void LoadJsonManager::ResetStatics() { dic.clear(); }

// Both parameters are taken by value: the routine outlives the call that started it, and
// references could dangle after co_await.
engine::Routine LoadJsonManager::Fetch(std::string path, std::function<void()> action) {
    auto request = engine::WebRequest::Get(path);
    request->maxResponseBytes = kMaxNoticeBytes;
    request->Send();
    co_await request;
    if (request->isError()) {
        engine::Log::Warning("LoadJsonManager: " + path + " : " + request->error());
        co_return;
    }
    std::string why;
    auto model = NoticeModel::Parse(request->text(), &why);
    if (!model) {
        engine::Log::Error("LoadJsonManager: " + path + " : " + why);
        co_return;
    }
    // Stored before action runs, so the callback can call GetModel. A repeated URL gets a new
    // object; holders of the earlier one keep it unchanged.
    dic[path] = std::make_shared<NoticeModel>(std::move(*model));
    if (action) action();
}

}  // namespace bingo
