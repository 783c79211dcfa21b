// A fixture that runs the development server in this process and the client's start-up against it: the
// client's own scenes from "BeforeLoad", its data folder kept across restarts of the "application".
#pragma once

#include "app/StartupScene.h"
#include "devserver/DevServer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/input/ScheduledTaps.h"
#include "engine/platform/Application.h"
#include "engine/web/WebRequest.h"
#include "base/BuildSettings.h"
#include "config/csvAllVersionModel.h"
#include "config/csvIpModel.h"
#include "content/FloatSystemControl.h"
#include "content/LoadAssetBundle2.h"
#include "content/LoadAssetBundle3.h"
#include "content/ReadTableHandle.h"
#include "lua/LuaBehaviourEx.h"
#include "lua/LuaEnv.h"
#include "net/HttpClientSend.h"
#include "net/LoadJsonManager.h"
#include "net/LobbyServices.h"
#include "net/MessageDispatcher.h"
#include "net/NetGame.h"
#include "net/NetLobby.h"
#include "net/NetSocialContact.h"
#include "ui/NetToSever.h"
#include "ui/TopUI.h"
#include "support/startup/AppFixture.h"
#include "startup/LoadManager.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace devtest {

class DevServerFixture : public apptest::AppFixture {
protected:
    DevServerFixture() {
        bingo::BuildSettings::Load(std::string(BINGO_SOURCE_DIR) + "/shipped/build-settings.json");
        MakeServer("2.0.0");
    }
    // A server (in place of the one running) whose shipped copy, which the client ships, has the given
    // content version.
    void MakeServer(const std::string& shippedVersion) {
        server_.reset();
        devserver::DevServerOptions o;
        o.stateDir = (temp_.path() / (servers_++ == 0 ? std::string("devserver") : "devserver-" + std::to_string(servers_)))
                         .string();
        o.contentDir = std::string(BINGO_SOURCE_DIR) + "/tools/devserver/content";
        o.buildSettingsFile = std::string(BINGO_SOURCE_DIR) + "/shipped/build-settings.json";
        o.shippedVersion = shippedVersion;
        o.broker = broker_;
        o.round = round_;
        server_ = std::make_unique<devserver::DevServer>(o);
        for (const auto& f : std::filesystem::directory_iterator(server_->shippedDir())) {
            std::filesystem::copy(f.path(), std::filesystem::path(shippedDir()) / f.path().filename(),
                                  std::filesystem::copy_options::overwrite_existing |
                                      std::filesystem::copy_options::recursive);
        }
    }
    ~DevServerFixture() override {
        StopClient();
        server_.reset();
    }

    // The application started: its scenes from "BeforeLoad", trusting the server's CA.
    void StartClient() {
        engine::Application::SetPersistentDataPath(persistentDir());
        engine::Application::SetStreamingAssetsPath(shippedDir());
        engine::WebRequest::SetExtraCaFile(server_->caFile());
        lm_ = nullptr;
        bingo::RegisterClientScenes();
        engine::SceneManager::LoadScene("BeforeLoad");
    }
    // The application ended: a new process keeps only the files and the settings store.
    void StopClient() { engine::Engine::ResetStatics(); }
    void RestartClient() {
        StopClient();
        StartClient();
    }

    bingo::LoadManager* Manager() {
        if (!lm_) {
            if (auto* go = engine::GameObject::Find("LoadCanvas/LoadManager")) lm_ = go->GetComponent<bingo::LoadManager>();
        }
        return lm_.get();
    }
    // Steps real-time-paced frames until done() or 60 s of wall time.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step(1);
            Manager();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool RunToHandOver() {
        return RunUntil([&] { return lm_ && lm_->hasPushScene; });
    }
    std::string Status() const {
        return bingo::GameManager::Instance ? bingo::GameManager::Instance->loadShowTips : std::string("(no app)");
    }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string P(const std::string& rel) const { return persistentDir() + "/" + rel; }

    // Presses through the event system, each as soon as its object is shown, as --tap does.
    static void Tap(std::initializer_list<const char*> paths) {
        std::vector<engine::TapSpec> taps;
        for (const char* p : paths) taps.push_back({p, 0});
        engine::ScheduledTaps::Install(std::move(taps));
    }
    static bool InHall() { return engine::GameObject::Find("1Main") != nullptr; }
    static engine::GameObject* Find(const std::string& path) { return engine::GameObject::Find(path); }
    // Presses one shown object by path through the event system and lets the frames run on.
    void Press(const std::string& path) {
        ASSERT_NE(Find(path), nullptr) << path;
        engine::ScheduledTaps::Install({{path, 0}});
        ASSERT_TRUE(RunUntil([] { return engine::ScheduledTaps::Pending() == 0; })) << path;
        RunUntil([n = 3]() mutable { return n-- <= 0; });  // the press's events come in the next frames
    }
    // A guest sign-in from the login screen into the hall, until ready (the hall script's objects) holds.
    void SignInAsGuest(const std::function<bool()>& ready) {
        StartClient();
        Tap({"LoadCanvas/LoginUI/TouristBtn"});
        ASSERT_TRUE(RunToHandOver()) << Status();
        ASSERT_TRUE(RunUntil([&] { return InHall() && ready(); })) << Status();
    }

    // Decoded fields of the messages one of the servers received ("recv") or sent ("send"), in order.
    std::vector<nlohmann::ordered_json> Messages(const std::string& server, const std::string& dir, int id) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : server_->log().Lines()) {
            if (line.value("server", "") == server && line.value("dir", "") == dir && line.value("id", 0) == id) {
                out.push_back(line["fields"]);
            }
        }
        return out;
    }
    std::size_t Count(const std::string& server, const std::string& dir, int id) const {
        return Messages(server, dir, id).size();
    }

    // Served paths without the server's version folder prefix ("2.0.1/android/").
    std::vector<std::string> Downloads() const {
        std::vector<std::string> out;
        for (const auto& p : server_->resource().Served()) {
            const auto a = p.find("/android/");
            out.push_back(a == std::string::npos ? p : p.substr(a + 9));
        }
        return out;
    }

    // bingo-client (the program) on the fixture's folders with the arguments given; its output goes to
    // client.log in the temporary folder.
    pid_t SpawnClient(std::vector<std::string> args) {
        args.insert(args.begin(), {BINGO_CLIENT_BIN, "--data-dir", persistentDir(), "--shipped-dir", shippedDir()});
        const std::string out = (temp_.path() / "client.log").string();
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    std::unique_ptr<devserver::DevServer> server_;
    devserver::BrokerEndpoint broker_;  // the message broker the next MakeServer points the feeds at
    // The game server's rounds: a quick pace, so that a round takes well under a second.
    devserver::RoundOptions round_{.ballSeconds = 0.05};
    engine::Ref<bingo::LoadManager> lm_;
    int servers_ = 0;
};

}  // namespace devtest
