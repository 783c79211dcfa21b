// bingo-client's run: applies the command line, registers the scenes, loads "BeforeLoad" and runs the
// real-time frame loop until a limit or a stop signal, then quits cleanly (OnApplicationQuit).
#include "ClientMain.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/RunLoop.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/CommandLine.h"
#include "engine/web/WebRequest.h"
#include "net/NetGame.h"
#include "net/NetLobby.h"
#include "net/NetSocialContact.h"
#include "net/NetToSever.h"
#include "net/TopUI.h"
#include "startup/GameManager.h"
#include "startup/LoadManager.h"
#include "startup/TestAudio1.h"

#include <filesystem>
#include <ostream>

namespace bingo {

namespace {

// The persistent connections and overlays live in the start-up scene like the application object; each keeps
// itself across scenes, and the copy made on a later visit destroys itself.
void CreatePersistentServices() {
    engine::GameObject::Create("NetLobby")->AddComponent<NetLobby>();
    engine::GameObject::Create("NetSocialContact")->AddComponent<NetSocialContact>();
    engine::GameObject::Create("NetGame")->AddComponent<NetGame>();
    auto* waiting = engine::GameObject::Create("NetToSever");
    auto* progressBg = engine::GameObject::Create("progressBg", waiting->transform());
    progressBg->SetActive(false);
    waiting->AddComponent<NetToSever>()->progressBg = progressBg;
    TopUI::Create();
}

}  // namespace

void RegisterClientScenes() {
    // The start-up scene with the first loading screen. It holds the application object, which survives
    // every later scene (a copy made on a later visit destroys itself).
    engine::SceneManager::RegisterScene("BeforeLoad", [] {
        GameManager::CreateApplicationObject();
        CreatePersistentServices();
        TestAudio1::CreateLoadingScreen();
    });
    // The load scene: its driver takes the start-up to the login screen.
    engine::SceneManager::RegisterScene("0Loading", [] { LoadManager::CreateLoadScene(); });
}

int ClientMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed = engine::ParseCommandLine(args);
    if (!parsed.ok()) {
        err << "bingo-client: " << parsed.error << "\n" << "Try 'bingo-client --help'.\n";
        return 2;
    }
    const auto& o = parsed.options;
    if (o.help) {
        out << engine::CommandLineUsage();
        return 0;
    }

    engine::MainThread::BindToCurrentThread();
    if (o.platform) engine::Application::SetPlatform(*o.platform);
    if (o.dataDir) engine::Application::SetPersistentDataPath(*o.dataDir);
    if (o.shippedDir) engine::Application::SetStreamingAssetsPath(*o.shippedDir);
    engine::Application::SetTargetFrameRate(o.fps);
    if (o.caFile && !engine::WebRequest::SetExtraCaFile(*o.caFile)) {
        err << "bingo-client: can't read the CA file \"" << *o.caFile << "\"\n";
        return 2;
    }
    if (o.hostUrl) GameManager::HostUrl = *o.hostUrl;
    std::error_code ec;
    std::filesystem::create_directories(engine::Application::persistentDataPath(), ec);
    if (ec) {
        err << "bingo-client: can't create the data folder \"" << engine::Application::persistentDataPath()
            << "\": " << ec.message() << "\n";
        return 2;
    }
    engine::Log::Info(std::string("bingo-client ") + engine::Application::version() + " on " +
                      engine::RuntimePlatformName(engine::Application::platform()) + ", data in " +
                      engine::Application::persistentDataPath());

    bool sceneChanged = false;
    std::uint64_t listener = 0;
    if (o.dump) {
        listener = engine::SceneManager::AddSceneLoadedListener(
            [&sceneChanged](const engine::Scene&, engine::LoadSceneMode) { sceneChanged = true; });
    }
    RegisterClientScenes();
    engine::SceneManager::LoadScene("BeforeLoad");

    engine::RunLoop::InstallSignalHandlers();
    const auto frames = engine::RunLoop::Run({o.frames, o.seconds}, [&] {
        if (sceneChanged) {
            sceneChanged = false;
            engine::Engine::DumpTree(out);
            out.flush();
        }
    });
    if (o.dump) {
        engine::SceneManager::RemoveSceneLoadedListener(listener);
        out << "-- exit after " << frames << " frames\n";
        engine::Engine::DumpTree(out);
        out.flush();
    }
    engine::Engine::Shutdown();
    engine::Workers::Shutdown();
    engine::Log::Info("bingo-client quit after " + std::to_string(frames) + " frames");
    return 0;
}

}  // namespace bingo
