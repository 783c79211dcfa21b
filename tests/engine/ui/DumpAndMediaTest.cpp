// What the tree dump shows of UI elements, and the play states of audio sources and particle systems.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/AudioClip.h"
#include "engine/ui/AudioSource.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using engine::GameObject;
using engine::RectTransform;

class DumpAndMediaTest : public testsupport::EngineFixture {};

TEST_F(DumpAndMediaTest, TheDumpShowsTextsFillsAlphasAndSecretsHidden) {
    GameObject* panel = GameObject::CreateWith<RectTransform>("Panel");
    panel->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
    GameObject* label = GameObject::CreateWith<RectTransform>("Label", panel->transform());
    label->AddComponent<engine::Text>()->SetText("Level 3\n\"Go\"");
    GameObject* bar = GameObject::CreateWith<RectTransform>("Bar", panel->transform());
    auto* image = bar->AddComponent<engine::Image>();
    image->type = engine::Image::Type::Filled;
    image->SetFillAmount(1.7f);  // clamped
    image->SetAlpha(0.25f);
    GameObject* field = GameObject::CreateWith<RectTransform>("Password", panel->transform());
    auto* input = field->AddComponent<engine::InputField>();
    input->contentType = engine::InputField::ContentType::Password;
    input->SetText("hunter2");
    // An inactive object still has to appear in the dump, as the search for its name shows.
    bar->SetActive(false);
    std::ostringstream out;
    engine::Engine::DumpTree(out);
    const std::string dump = out.str();
    // The line break and the quotes must come out escaped, which keeps the text on one line of the
    // dump.
    EXPECT_NE(dump.find("text=\"Level 3\\n\\\"Go\\\"\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("fill=1"), std::string::npos) << dump;
    EXPECT_NE(dump.find("alpha=0.25"), std::string::npos) << dump;
    EXPECT_NE(dump.find("groupAlpha=0.5"), std::string::npos) << dump;
    // The search is case-sensitive, so "groupAlpha=0.5" does not satisfy it: an alpha entry of its
    // own has to be there.
    EXPECT_NE(dump.find("alpha=0.5"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("hunter2"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Bar"), std::string::npos);
}

TEST_F(DumpAndMediaTest, AudioPlaysInRealTimeAndStopsAtTheEndOfItsClip) {
    GameObject* go = GameObject::Create("Music");
    auto* source = go->AddComponent<engine::AudioSource>();
    source->clip = engine::AudioClip::Create("theme", 44100 / 2, 2, 44100);  // half a second
    source->Play();
    engine::Time::SetTimeScale(0);  // real time keeps going
    Step(10);
    EXPECT_TRUE(source->isPlaying());
    // Ten frames are 0.33 s and sixteen are 0.53 s, either side of the clip's end.
    Step(6);
    EXPECT_FALSE(source->isPlaying());
    source->loop = true;
    source->Play();
    // One second is two passes of the clip, so the play position must have wrapped to stay below
    // 0.5.
    Step(30);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->time(), 0.5f);
    // A one-shot is listed apart from the source's own clip, which goes on looping.
    source->PlayOneShot(engine::AudioClip::Create("click", 100, 1, 44100), 0.5f);
    ASSERT_EQ(source->oneShots().size(), 1u);
    EXPECT_EQ(source->oneShots()[0].clip->name(), "click");
    source->SetVolume(3);
    EXPECT_FLOAT_EQ(source->volume(), 1);
}

TEST_F(DumpAndMediaTest, ParticleSystemsPlayOnEnableAndStopAfterTheirDuration) {
    GameObject* go = GameObject::Create("Sparkle");
    // Inactive while the component is added, so the duration and loop settings are in place before
    // activation starts the system.
    go->SetActive(false);
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 0.5f;
    EXPECT_TRUE(ps->isStopped());
    go->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    Step(14);
    EXPECT_TRUE(ps->isPlaying());
    // 14 frames are 0.47 s and 16 are 0.53 s, so the stop falls between the two checks.
    Step(2);
    EXPECT_TRUE(ps->isStopped());
    GameObject* child = GameObject::Create("Child", go->transform());
    auto* inner = child->AddComponent<engine::ParticleSystem>();
    // Stopped first, so that playing afterwards can be put down to the parent's Play(true), which
    // reaches child systems.
    inner->Stop();
    ps->Play(true);
    EXPECT_TRUE(inner->isPlaying());
    ps->Pause(true);
    EXPECT_TRUE(inner->isPaused());
}

}  // namespace
