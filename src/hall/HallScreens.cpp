// The tutorial and popup entries of the hall screens, and calls by component type name.
#include "hall/HallScreens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <set>

namespace bingo {

namespace {
std::set<std::string>& Logged() {
    static std::set<std::string> names;
    return names;
}
}  // namespace

void HallScreens::LogMissing(const std::string& name) {
    if (Logged().insert(name).second) engine::Log::Warning("HallScreens: " + name + " 不可用");
}

bool HallScreens::Available(const std::function<void()>& probe, const std::string& name) {
    if (probe) return true;
    LogMissing(name);
    return false;
}

engine::Component* HallScreens::FindByTypeName(engine::GameObject* go, std::string_view typeName) {
    if (!go || !go->alive()) return nullptr;
    for (const auto& c : go->components()) {
        if (c && c->alive() && c->TypeName() == typeName) return c.get();
    }
    return nullptr;
}

bool HallScreens::RunOn(engine::GameObject* go, std::string_view typeName, std::string_view operation) {
    engine::Component* c = FindByTypeName(go, typeName);
    if (c && c->RunOperation(operation)) return true;
    engine::Log::Error(std::string("HallScreens: ") + std::string(typeName) + "." + std::string(operation) +
                       (c ? " 没有这个操作" : " 不存在"));
    return false;
}

void HallScreens::ResetStatics() {
    GuideBlackBgActive = nullptr;
    TalkShowText = nullptr;
    TalkShowTextAt = nullptr;
    CircleShow = nullptr;
    CircleHide = nullptr;
    GuideAlive = nullptr;
    SetWelcomeTargets = nullptr;
    WelcomeShowIn = nullptr;
    AwardShowIn = nullptr;
    Logged().clear();
}

}  // namespace bingo
