// Fixture of the hall popup tests: the hall screen fixture with the application object and its audio
// channels, the popups' sounds as real clips of the built-in resources (10 s each, so that every play of a
// test stays on its own source), a hall ancestor that records the operations the popups send up, and a
// clock read from the engine's own time.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/AudioClip.h"
#include "engine/ui/AudioSource.h"
#include "startup/GameManager.h"
#include "support/Wav.h"
#include "support/hall/HallScreenFixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Records when each of the operations it offers ran (seconds of engine time).
class HallRecorder : public engine::Component {
public:
    explicit HallRecorder(std::initializer_list<const char*> names = {"MainShowIn", "BeginMainGUID", "MainShowOut"}) {
        for (const char* n : names) {
            const std::string name = n;
            RegisterOperation(name, [this, name] { calls[name].push_back(engine::Time::time()); });
        }
    }
    std::map<std::string, std::vector<double>> calls;
};

class PopupFixture : public HallScreenFixture {
protected:
    PopupFixture() {
        for (const char* name : {"windowUi_in", "close_click", "block_in", "block_out", "littleButton_click",
                                 "member_action", "powerUp_fly", "icon_arrive", "icon_fly", "reward_apper",
                                 "welcome", "congratulations "}) {
            Clip(name);
        }
        auto* go = engine::GameObject::Create("GameManager");
        for (int i = 0; i < 4; ++i) go->AddComponent<engine::AudioSource>()->playOnAwake = false;
        gm_ = go->AddComponent<bingo::GameManager>();
        Step(1);
        // Music and voice busy, so that sound effects take pooled sources of their own.
        Silence();
        hall_ = Ui("Hall", nullptr, {640, 360}, {1280, 720});
        recorder_ = hall_->AddComponent<HallRecorder>();
    }

    // Stops every sound; music and voice play a long "busy" clip again.
    void Silence() {
        for (const auto& s : gm_->audio) {
            if (s) s->Stop();
        }
        for (int ch : {0, 2}) {
            gm_->audio[static_cast<std::size_t>(ch)]->clip = engine::AudioClip::Create("busy", 8000 * 100, 1, 8000);
            gm_->audio[static_cast<std::size_t>(ch)]->Play();
        }
    }

    // Sources now playing a clip of that name.
    int Playing(const std::string& sound) const {
        int n = 0;
        for (const auto& s : gm_->audio) {
            if (s && s->isPlaying() && s->clip && s->clip->name().ends_with(sound)) ++n;
        }
        return n;
    }
    int Calls(const std::string& operation) const {
        auto it = recorder_->calls.find(operation);
        return it == recorder_->calls.end() ? 0 : static_cast<int>(it->second.size());
    }

    // Marks the start of a timeline; At(t) steps frames until t seconds after it have passed.
    void Mark() { start_ = engine::Time::time(); }
    double Elapsed() const { return engine::Time::time() - start_; }
    void At(double t) {
        while (Elapsed() < t - 1e-4) Step(1);
    }

    engine::GameObject* hall() const { return hall_; }
    bingo::GameManager* gm() const { return gm_; }

private:
    // A mono 16-bit wave of 10 s under the built-in resources' sound folder.
    void Clip(const std::string& name) {
        const std::filesystem::path file = shippedDir() + "/Resources/Audio/New/" + name + ".wav";
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << testsupport::SilentWav(10);
    }

    bingo::GameManager* gm_ = nullptr;
    engine::GameObject* hall_ = nullptr;
    HallRecorder* recorder_ = nullptr;
    double start_ = 0;
};

}  // namespace testsupport
