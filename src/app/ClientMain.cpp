// bingo-client's run: applies the command line, registers the scenes, loads "BeforeLoad" and runs the
// real-time frame loop until a limit or a stop signal, then quits cleanly (OnApplicationQuit).
#include "app/ClientMain.h"

#include "net/AmqpClient.h"

#include "app/StartupScene.h"

#include "base/FileReplace.h"
#include "base/AppState.h"
#include "base/BuildSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/RunLoop.h"
#include "engine/core/SceneManager.h"
#include "engine/input/ScheduledTaps.h"
#include "engine/platform/Application.h"
#include "engine/platform/CommandLine.h"
#include "engine/web/WebRequest.h"
#include "services/sdk/GalleryPicker.h"
#include "services/sdk/SignInSdks.h"

#include <filesystem>
#include <ostream>

namespace bingo {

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
    if (o.hostUrl) {
        BuildSettings::SetString("HostUrl", *o.hostUrl);
        AppState::HostUrlOverride = *o.hostUrl;  // wins over the address table's row
    }
    if (o.caFile) {
        const std::string host = BuildSettings::GetString("HostUrl").value_or(std::string());
        if (host.rfind("http://", 0) == 0) {
            err << "bingo-client: --ca-file trusts a CA for https only; the resource server \"" << host
                << "\" is plain http\n";
            return 2;
        }
        if (!engine::WebRequest::SetExtraCaFile(*o.caFile)) {
            err << "bingo-client: can't read the CA file \"" << *o.caFile << "\"\n";
            return 2;
        }
        // The same CA for the message brokers' TLS (development brokers).
        amqp::TrustedCa::SetExtraCaFile(*o.caFile);
    }
    if (o.signInSample && !sdk::SignInSdks::LoadSampleAccount(*o.signInSample)) {
        err << "bingo-client: can't use the sign-in sample account \"" << *o.signInSample << "\"\n";
        return 2;
    }
    if (o.galleryPicture) sdk::GalleryPicker::SetSamplePicture(*o.galleryPicture);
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
    // Writes cut off by a crash or a kill leave their temporary files; nothing writes yet.
    if (const std::size_t n = RemoveLeftoverTemporaries(engine::Application::persistentDataPath()); n > 0) {
        engine::Log::Info("bingo-client: removed " + std::to_string(n) + " left-over temporary files");
    }

    bool sceneChanged = false;
    std::uint64_t listener = 0;
    if (o.dump) {
        listener = engine::SceneManager::AddSceneLoadedListener(
            [&sceneChanged](const engine::Scene&, engine::LoadSceneMode) { sceneChanged = true; });
    }
    RegisterClientScenes();
    engine::SceneManager::LoadScene("BeforeLoad");
    if (!o.taps.empty()) engine::ScheduledTaps::Install(o.taps);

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
        out << "Screen sleep timeout " << engine::Application::sleepTimeout() << "\n";
        engine::Engine::DumpTree(out);
        out.flush();
    }
    engine::Engine::Shutdown();
    engine::Workers::Shutdown();
    // Every module's statics (bundle registries, the web transfer thread, the stores) are freed here, in the
    // engine's order, rather than by the static destructors in whatever order the linker left them.
    engine::Engine::ResetStatics();
    engine::Log::Info("bingo-client quit after " + std::to_string(frames) + " frames");
    return 0;
}

}  // namespace bingo
