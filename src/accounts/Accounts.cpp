// Accounts::Install: template types, the application object's hook and the static resets.
#include "accounts/Accounts.h"

#include "accounts/AppleLoginBtnControl.h"
#include "accounts/DynamicLinkManager.h"
#include "accounts/FBMgr.h"
#include "accounts/FacebookSignIn.h"
#include "accounts/IronManager.h"
#include "accounts/MaxAdsManager.h"
#include "accounts/UIadvertising2.h"
#include "accounts/Login.h"
#include "accounts/LoginBgCanvasControl.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/Engine.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "startup/LoginHooks.h"

#include <nlohmann/json.hpp>

namespace bingo {
namespace {

// A template field naming another object of the tree by path; null clears it.
template <class T>
void ObjectField(engine::ComponentTypes::Fields<T>& t, const char* name, engine::Ref<engine::GameObject> T::*field) {
    t.Custom(name, [field](T& c, const nlohmann::json& v, const engine::TemplateContext& ctx) {
        if (v.is_null()) {
            c.*field = nullptr;
            return true;
        }
        if (!v.is_string()) return false;
        engine::GameObject* target = engine::FindTemplateObject(c.gameObject(), ctx.root, v.get<std::string>());
        if (!target) return false;
        c.*field = target;
        return true;
    });
}

void DefineTypes() {
    engine::ComponentTypes::Define<Login>("Login", [](auto& t) {
        t.template Reference<engine::Dropdown>("dropDown", &Login::dropDown);
        t.template Reference<engine::Text>("ipInputText", &Login::ipInputText);
        t.template Reference<engine::Button>("netBtn", &Login::netBtn);
        t.template Reference<engine::Text>("displayText", &Login::displayText);
        t.template Reference<engine::Button>("facebookBtn", &Login::facebookBtn);
        t.template Reference<engine::Button>("touristBtn", &Login::touristBtn);
        ObjectField(t, "ForIosObj", &Login::ForIosObj);
        t.template Reference<engine::Button>("AppleBtn", &Login::AppleBtn);
        ObjectField(t, "otherLoginViewObj", &Login::otherLoginViewObj);
        t.template Reference<engine::Button>("HaveAnAccountBtn", &Login::HaveAnAccountBtn);
        t.template Member<bool>("hasNetToServer", &Login::hasNetToServer);
    });
    engine::ComponentTypes::Define<LoginBgCanvasControl>("LoginBgCanvasControl", [](auto& t) {
        t.template Member<float>("timer", &LoginBgCanvasControl::timer);
    });
    engine::ComponentTypes::Define<AppleLoginBtnControl>("AppleLoginBtnControl", nullptr);
    engine::ComponentTypes::Define<MaxAdsManager>("MaxAdsManager", nullptr);
    engine::ComponentTypes::Define<DynamicLinkManager>("DynamicLinkManager", [](auto& t) {
        t.template Reference<engine::Text>("TestText", &DynamicLinkManager::TestText);
    });
    engine::ComponentTypes::Define<IronManager>("IronManager", [](auto& t) {
        t.template Member<float>("countDownTime", &IronManager::countDownTime);
        t.template Member<float>("CheckAdStateTime", &IronManager::CheckAdStateTime);
    });
    engine::ComponentTypes::Define<UIadvertising2>("UIadvertising2", [](auto& t) {
        ObjectField(t, "GrayBg", &UIadvertising2::GrayBg);
        t.template Reference<engine::Button>("CollectBtn", &UIadvertising2::CollectBtn);
    });
}

}  // namespace

void Accounts::Install() {
    static const bool kOnce = [] {
        DefineTypes();
        engine::Engine::AddResetHook([] {
            LoginBgCanvasControl::ResetStatics();
            FBMgr::ResetStatics();
            MyFB::ResetStatics();
            LoginHooks::TouristFaceBookLoginClick = [] { FacebookSignIn::TouristFaceBookLoginClick(); };
        });
        return true;
    }();
    (void)kOnce;
    LoginHooks::TouristFaceBookLoginClick = [] { FacebookSignIn::TouristFaceBookLoginClick(); };
}

}  // namespace bingo
