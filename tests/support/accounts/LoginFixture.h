// The login screen as the load scene builds it: the content's login bundle packed from the development
// server's sample content, the login controller script on disk, a canvas with the event system, and a real
// hall connection to a loopback hall server that answers the login and the bind.
#pragma once

#include "accounts/Accounts.h"
#include "accounts/Login.h"
#include "config/csvquorvale_language_base.h"
#include "config/GameSetting.h"
#include "content/ABManager.h"
#include "engine/ui/AudioSource.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/SceneManager.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/ScheduledTaps.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/SecureStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "support/net/NetLobbyFixture.h"
#include "ui/TopUI.h"
#include "services/sdk/SignInSdks.h"
#include "content/BundleAssets.h"
#include "startup/GameManager.h"
#include "startup/LoadManager.h"
#include "hall/MidCanvasControl.h"
#include "ui/NetToSever.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace accountstest {

using namespace bingo;
using lobbytest::LoopbackServer;

inline const std::string kContent = std::string(BINGO_SOURCE_DIR) + "/tools/devserver/content/v1";

// The fields of a received login request 100 or bind request 152, read in order.
struct LoginRequest {
    std::int32_t kind = -1;
    std::string id, name, platform;
};
inline LoginRequest ReadLogin(const PackagePtr& p) {
    p->Reset();
    LoginRequest r;
    r.kind = p->ReadInt();
    r.id = p->ReadString();
    if (r.kind == 1) r.name = p->ReadString();
    r.platform = p->ReadString();
    return r;
}
struct BindRequest {
    std::string id, name;
    std::int32_t type = 0;
};
inline BindRequest ReadBind(const PackagePtr& p) {
    p->Reset();
    BindRequest r;
    r.id = p->ReadString();
    r.name = p->ReadString();
    r.type = p->ReadInt();
    return r;
}

// The object paths of the login view's buttons.
inline const std::string kGuest = "LoadCanvas/LoginUI/TouristBtn";
inline const std::string kFacebook = "LoadCanvas/LoginUI/FacebookBtn";

class LoginFixture : public lobbytest::NetLobbyFixture {
protected:
    LoginFixture() {
        sdk::SignInSdks::ResetStatics();
        Accounts::Install();
        engine::Device::SetScreenSize(1920, 1080);
        GameSetting::languageModel = std::make_shared<LanguageModel>(LanguageModel{10, "english", "English"});
        GameSetting::HasInitLuanguage = true;
        auto& texts = csvquorvale_language_base::languageDic["english"];
        texts[Login::kGuestTextId] = "Play as guest";
        texts[Login::kHaveAnAccountTextId] = "I have an account";
        texts[Login::kOtherWaysTitleTextId] = "Other ways";

        // The content as a start-up leaves it: the packed login bundle and the scrambled scripts.
        std::string error;
        EXPECT_TRUE(engine::PackBundleFolder(kContent + "/bundles/login",
                                             persistentDir() + "/" + LoadManager::kLoginViewBundle, {}, &error))
            << error;
        for (const char* script : {"LuaScript/ui/Login/LoginControl.lua.txt",
                                   "LuaScript/ui/SceneCanvasControl/SceneCanvasControlOfLoad.lua.txt"}) {
            std::ifstream in(kContent + "/" + script, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            std::string bytes = text.str();
            CryptologyHelper::LuaFileEncrypt(std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
            const auto path = std::filesystem::path(persistentDir()) / script;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << bytes;
        }

        // The application object, as the start-up scene holds it.
        auto* app = engine::GameObject::Create("GameManager");
        for (int i = 0; i < 4; ++i) app->AddComponent<engine::AudioSource>()->mute = true;
        gm = app->AddComponent<GameManager>();

        auto* events = engine::GameObject::Create("EventSystem");
        events->AddComponent<engine::EventSystem>();
        engine::DontDestroyOnLoad(events);
        engine::SceneManager::RegisterScene("1Main", [] { engine::GameObject::Create("1Main"); });
        engine::SceneManager::RegisterScene("Empty", [] {});

        // The hall server answers a login with a login reply and a bind with its bind reply.
        server.EchoHeartbeats(true);
        server.SetOnPackage([this](int connection, const Package& p) {
            if (p.msgid == PackCommand::CS_Login) {
                lobbytest::Reply r = reply;
                auto copy = std::make_shared<Package>(p);
                r.loginKind = static_cast<std::int16_t>(ReadLogin(copy).kind == 1 ? 1 : 0);
                server.Send(connection, lobbytest::BuildReply(r));
            } else if (p.msgid == PackCommand::CS_TouristFBLogin) {
                server.Send(connection, BindReply(ReadBind(std::make_shared<Package>(p))));
            }
        });
    }

    // Reply 153 with a byte tag other than 1: id, name, head, login type.
    Package BindReply(const BindRequest& bind) const {
        Package p(PackCommand::SC_TouristFBLogin_Ret);
        p.Write(static_cast<std::uint8_t>(2));
        p.Write(bind.id);
        p.Write(bind.name);
        p.Write(static_cast<std::int32_t>(7));
        p.Write(bind.type);
        return p;
    }

    // The login view built from the content under a canvas, as the load scene's hand-over does; shown.
    Login* ShowLoginView() {
        canvas = engine::GameObject::CreateWith<engine::RectTransform>("LoadCanvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        auto view = BundleAssets::Load<engine::ViewTemplate>(LoadManager::kLoginViewBundle, LoadManager::kLoginViewTemplate);
        EXPECT_TRUE(view);
        if (!view) return nullptr;
        engine::GameObject* go = engine::Instantiate(view, canvas->transform());
        go->SetName(LoadManager::kLoginViewTemplate);
        ABManager::ClearAll();
        go->SetActive(true);
        return go->GetComponent<Login>();
    }

    // A player's press on the object at the path (from the scene roots), through the event system.
    void Press(const std::string& path) {
        engine::GameObject* go = engine::GameObject::Find(path);
        ASSERT_NE(go, nullptr) << path;
        engine::Canvas::ForceUpdateCanvases();
        engine::Input::SetMousePosition(engine::ScheduledTaps::ScreenPointOf(go));
        engine::Input::MouseDown();
        engine::Input::MouseUp();
        Step(2);
    }

    // Waits until the server received n packages of the id; their bodies in order.
    std::vector<PackagePtr> Requests(PackCommand id, std::size_t n = 1) {
        std::vector<PackagePtr> out;
        StepUntil([&] {
            out.clear();
            for (const auto& p : server.Received()) {
                if (p->msgid == id) out.push_back(p);
            }
            return out.size() >= n;
        }, std::chrono::seconds(5));
        return out;
    }
    std::size_t ServerCount(PackCommand id) const {
        std::size_t n = 0;
        for (const auto& p : server.Received()) n += p->msgid == id ? 1 : 0;
        return n;
    }
    static bool Shown(const std::string& path) {
        engine::GameObject* go = engine::GameObject::Find(path);
        return go && go->activeInHierarchy();
    }

    LoopbackServer server;
    lobbytest::Reply reply;
    engine::GameObject* canvas = nullptr;
    GameManager* gm = nullptr;
};

}  // namespace accountstest
