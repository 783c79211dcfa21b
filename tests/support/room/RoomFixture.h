// A fixture for the room's screens: the application object, a hall connection that only queues, a mid
// canvas, and a record of the local messages the screens post (id and the time they were handled).
#pragma once

#include "engine/core/Time.h"
#include "engine/input/EventSystem.h"
#include "engine/platform/Device.h"
#include "hall/MidCanvasControl.h"
#include "net/NetEventHandler.h"
#include "net/PackCommand.h"
#include "room/RoomViewTypes.h"
#include "support/Wav.h"
#include "support/LogCapture.h"
#include "support/startup/AppFixture.h"

#include "engine/ui/AudioClip.h"
#include "engine/ui/AudioSource.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace roomtest {

// A mono 16-bit PCM wave of one second at 8000 Hz.
inline std::string Wav() { return testsupport::SilentWav(1); }

class RoomFixture : public apptest::AppFixture {
protected:
    struct Heard {
        int id;
        double time;
        bingo::PackagePtr pack;
    };

    RoomFixture() {
        gm = MakeGameManager(true);
        hall = MakeHall();
        engine::DontDestroyOnLoad(hall->gameObject());
        mid = bingo::MidCanvasControl::Create();
        engine::Device::SetScreenSize(1920, 1080);
        auto* events = engine::GameObject::Create("EventSystem");
        events->AddComponent<engine::EventSystem>();
        engine::DontDestroyOnLoad(events);
        bingo::RoomViewTypes::Register();
        Step(1);
    }

    // Records every handled message of these ids from now on.
    void Listen(std::initializer_list<bingo::PackCommand> ids) {
        for (auto id : ids) {
            const int n = static_cast<int>(id);
            bingo::NetEventHandler::AddNetEvent(
                n, bingo::PackageEventHandler::Keyed(this, static_cast<std::uintptr_t>(n), [this, n](const bingo::PackagePtr& p) {
                    heard.push_back({n, engine::Time::time(), p});
                }));
        }
    }
    std::vector<int> HeardIds() const {
        std::vector<int> out;
        for (const auto& h : heard) out.push_back(h.id);
        return out;
    }
    int Count(bingo::PackCommand id) const {
        int n = 0;
        for (const auto& h : heard) n += h.id == static_cast<int>(id);
        return n;
    }
    // Steps until the hall queue is empty (one message a frame).
    void Drain() {
        for (int i = 0; i < 200 && hall->QueueCount() > 0; ++i) Step(1);
    }

    // Short clips in the shipped resources, e.g. "Audio/New/close_click".
    void ShipSounds(std::initializer_list<const char*> paths) {
        for (const char* path : paths) {
            const std::string file = shippedDir() + "/Resources/" + path + ".wav";
            temp_.Write(std::filesystem::relative(file, temp_.path()).string(), Wav());
        }
    }
    // The clips of the application object's sources, in source order.
    std::vector<std::string> Played() const {
        std::vector<std::string> out;
        for (auto* src : gm->gameObject()->GetComponents<engine::AudioSource>())
            if (src->clip) out.push_back(src->clip->name());
        return out;
    }
    bool PlayedSound(const std::string& name) const {
        const auto all = Played();
        return std::find(all.begin(), all.end(), name) != all.end();
    }

    bingo::GameManager* gm = nullptr;
    apptest::QueueOnlyNet* hall = nullptr;
    bingo::MidCanvasControl* mid = nullptr;
    std::vector<Heard> heard;
};

}  // namespace roomtest
