// The tutorial widgets' roots, one a scene, each reached through its static `instans` (a weak handle):
// GUID (hall), GUID_Garden (garden), ReadyGuide (Ready scene). Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace bingo {

class GUID_Circle;
class GUID_Garden_Talk;
class GUID_Ready_Talk;
class GUID_Rect;
class GUID_Talk;

class GUID : public engine::Cloneable<GUID> {
public:
    static inline engine::Ref<GUID> instans;  // the latest one created

    engine::Ref<GUID_Talk> talkGuid;
    engine::Ref<GUID_Rect> rectGuid;
    engine::Ref<GUID_Circle> circleGuid;

    void RemapReferences(const engine::CloneMap& map) override;
    static void ResetStatics() { instans = nullptr; }

protected:
    void Awake() override { instans = this; }
};
ENGINE_RESET_HOOK(GUID);

class GUID_Garden : public engine::Cloneable<GUID_Garden> {
public:
    static inline engine::Ref<GUID_Garden> instans;  // the latest one created

    engine::Ref<GUID_Garden_Talk> talkGardenGuid;
    engine::Ref<GUID_Rect> rectGuid;
    engine::Ref<GUID_Circle> circleGuid;
    engine::Ref<GUID_Ready_Talk> gUID_Ready_Talk;

    void RemapReferences(const engine::CloneMap& map) override;
    static void ResetStatics() { instans = nullptr; }

protected:
    // Registers itself and creates the garden bubble's character at once.
    void Awake() override;
};
ENGINE_RESET_HOOK(GUID_Garden);

class ReadyGuide : public engine::Cloneable<ReadyGuide> {
public:
    static inline engine::Ref<ReadyGuide> instans;  // the first live one

    engine::Ref<GUID_Rect> SelectCardBtnGuide;
    engine::Ref<GUID_Rect> StartGameBtnGuide;
    engine::Ref<GUID_Ready_Talk> gUID_Ready_Talk;

    void RemapReferences(const engine::CloneMap& map) override;
    static void ResetStatics() { instans = nullptr; }

protected:
    void Awake() override {
        if (!instans) instans = this;
    }
};
ENGINE_RESET_HOOK(ReadyGuide);

}  // namespace bingo
