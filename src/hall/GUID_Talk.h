// The tutorial's speech bubbles: the hall bubble GUID_Talk (closes by itself), the garden bubble
// GUID_Garden_Talk and the Ready bubble GUID_Ready_Talk (close on a click once typed). A bubble types its
// text while the guide character walks in, then shrinks away and calls its callback. A new show stops the
// bubble's running tweens and waits first, so only the newest text and callback play. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <functional>
#include <string>

namespace engine {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace bingo {

class RectGuidanceController;

// The layout and the show and close steps the three bubbles share.
class GuideTalkBubble : public engine::Component {
public:
    static constexpr const char* kActorBundle = "Common/Actor/actor.abpack";
    static constexpr const char* kActorAsset = "zhenzhang";

    engine::Ref<engine::Transform> tf_ren;
    engine::Ref<engine::RectTransform> tf_pao;
    engine::Ref<engine::Text> talkText;
    engine::Vector3 init_ren_pos{};
    std::function<void()> callBack_finish;

    // Moves the character out, shrinks and fades the bubble; when the shrink ends, deactivates the object
    // and then calls callBack_finish (kept: a second close calls it again).
    void WaitFinish();

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    GuideTalkBubble() = default;
    GuideTalkBubble(const GuideTalkBubble&) = default;

    struct Look {
        engine::Vector2 startSize;
        engine::Vector2 endSize;
        float enterDx;
        float leaveDx;
    };
    virtual Look look() const = 0;
    // Typing ended.
    virtual void OnTyped() = 0;

    // Show steps 2 to 7; restPos and talkPos only for the Ready bubble.
    void Show(const std::string& info, std::function<void()> call_finish, float typingTime,
              const engine::Vector3* restPos, const engine::Vector3* talkPos);
    void StopShowing();
    engine::Transform* root() const;
    engine::CanvasGroup* rootGroup() const;
    // The character from the actor bundle under parent, when tf_ren is not set yet.
    void CreateCharacter(engine::Transform* parent, engine::Vector3 localPos, float yRotation);
};

class GUID_Talk : public engine::Cloneable<GUID_Talk, GuideTalkBubble> {
public:
    void ShowText(const std::string& info, std::function<void()> call_finish);
    // Raised above the play button, clicks pass to the screen, stays up after typing.
    void ShowPlayBtnText(const std::string& info, engine::GameObject* targetObj, engine::Vector2 offset,
                         std::function<void()> call_finish);
    void CreateRenWu();
    void Init() {}

protected:
    void OnEnable() override;
    Look look() const override { return {{420, 270}, {1632, 270}, -200, -200}; }
    void OnTyped() override;

private:
    bool playBtnText_ = false;
    bool enabledOnce_ = false;
};

// The click-to-close part of the garden and Ready bubbles.
class GuideClickBubble : public GuideTalkBubble {
public:
    engine::Ref<engine::Button> clickButton;
    bool canClose = false;

    void Hide();
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    GuideClickBubble() = default;
    GuideClickBubble(const GuideClickBubble&) = default;
    void OnEnable() override;
    void OnTyped() override { canClose = true; }
    virtual void OnFirstEnable() {}

private:
    void OnClick();
    bool listening_ = false;
};

class GUID_Garden_Talk : public engine::Cloneable<GUID_Garden_Talk, GuideClickBubble> {
public:
    void ShowGardenText(const std::string& info, std::function<void()> call_finish);
    void CreateRenWu();
    void Init() { CreateRenWu(); }

protected:
    Look look() const override { return {{420, 270}, {1200, 270}, -200, 1000}; }
    void OnFirstEnable() override { CreateRenWu(); }
};

class GUID_Ready_Talk : public engine::Cloneable<GUID_Ready_Talk, GuideClickBubble> {
public:
    engine::Ref<RectGuidanceController> controller;

    void ShowText(const std::string& info, std::function<void()> call_finish, float textAniTime, float textShowTime,
                  engine::Vector3 init_ren_pos_put, engine::Vector3 init_talk_pos_put);
    void ShowRect(engine::Image* img, engine::Vector2 rect_offset);
    void Init() {}
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    Look look() const override { return {{420, 173}, {1000, 173}, 200, 1000}; }
};

}  // namespace bingo
