// A fixture for the application object: fresh engine and shell statics, a hall connection that only
// queues, and helpers that build wire packages and bundles.
#pragma once

#include "config/CsvReaderRegistry.h"
#include "config/GameSetting.h"
#include "config/csvquorvale_language_base.h"
#include "content/ABManager.h"
#include "engine/assets/BundlePacker.h"
#include "engine/core/GameObject.h"
#include "engine/ui/AudioSource.h"
#include "net/NetBase.h"
#include "net/NetEventHandler.h"
#include "base/Player.h"
#include "services/sdk/SdkRecorder.h"
#include "net/AppServices.h"
#include "content/BundleAssets.h"
#include "startup/GameManager.h"
#include "startup/Helper.h"
#include "support/EngineFixture.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <fstream>
#include <span>

namespace apptest {

// A connection that never connects: its queue holds the local messages posted on it.
class QueueOnlyNet : public bingo::NetBase {};

class AppFixture : public testsupport::EngineFixture {
protected:

    // The application object on its own scene object with four audio sources, as the start-up scene has it.
    bingo::GameManager* MakeGameManager(bool mutedSources = false) {
        auto* go = engine::GameObject::Create("GameManager");
        for (int i = 0; i < 4; ++i) go->AddComponent<engine::AudioSource>()->mute = mutedSources;
        return go->AddComponent<bingo::GameManager>();
    }

    QueueOnlyNet* MakeHall() {
        auto* net = engine::GameObject::Create("NetLobby")->AddComponent<QueueOnlyNet>();
        bingo::AppServices::HallNet = net;
        return net;
    }

    // A package as it arrives from the wire: the frame of a built package, parsed back (read position 8).
    static bingo::PackagePtr Received(const bingo::Package& built) {
        const std::vector<std::uint8_t> frame = built.GetBuffer();
        return std::make_shared<bingo::Package>(std::span<const std::uint8_t>(frame), static_cast<int>(frame.size()));
    }

    // Packs files (name -> content) into a bundle at the relative path under the persistent folder.
    std::string PackBundle(const std::string& relative, const std::map<std::string, std::string>& files) {
        const auto folder = temp_.path() / ("src_" + std::to_string(packs_++));
        std::filesystem::create_directories(folder);
        for (const auto& [name, text] : files) std::ofstream(folder / name, std::ios::binary) << text;
        const std::string out = persistentDir() + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(out).parent_path());
        std::string error;
        EXPECT_TRUE(engine::PackBundleFolder(folder.string(), out, {}, &error)) << error;
        return out;
    }

    // Steps frames until done() holds; false after 10 s.
    bool StepUntil(const std::function<bool()>& done) { return EngineFixture::StepUntil(done, std::chrono::seconds(10)); }

private:
    int packs_ = 0;
};

}  // namespace apptest
