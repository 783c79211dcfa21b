// What the hall's compiled screens reach of the tutorial widgets and the welcome and award popups, which
// live in their own files of this folder: the tutorial canvas's dim layer, the hall talk bubble and circle
// highlight, and popup operations called by the component type's name on an object. The tutorial owners
// install the entries when they are created and remove them when destroyed; an unset entry is skipped
// with one log line. Main thread only.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Component;
class GameObject;
class Text;
class Transform;
}  // namespace engine

namespace bingo {

struct HallScreens {
    // GuideCanvasControl.Instance.blackBg is active.
    static inline std::function<bool()> GuideBlackBgActive;
    // GUID_Talk.ShowText: the hall bubble with a text and its finish callback (may be empty).
    static inline std::function<void(const std::string& text, std::function<void()> finish)> TalkShowText;
    // GUID_Talk beside a target at an offset, without callback.
    static inline std::function<void(engine::GameObject* target, engine::Vector3 offset, const std::string& text)>
        TalkShowTextAt;
    // GUID_Circle.Show: the circle highlight on a target's image, hand offset, extra radius, hand shown.
    static inline std::function<void(engine::GameObject* target, engine::Vector3 handOffset, float radius,
                                     bool showHand)>
        CircleShow;
    // GUID_Circle.Hide.
    static inline std::function<void()> CircleHide;
    // The welcome gift (UIWelcome): its fly targets under the top bar, and ShowIn.
    static inline std::function<void(engine::Component* welcome, engine::Transform* ticketTarget,
                                     engine::Text* ticketText, engine::Transform* flyTarget, engine::Text* itemText)>
        SetWelcomeTargets;
    static inline std::function<void(engine::Component* welcome)> WelcomeShowIn;
    // The award popup (UIAward.ShowIn) with the screen that opened it.
    static inline std::function<void(engine::Component* award, engine::GameObject* opener)> AwardShowIn;
    // GUID.instans is alive (the garden's last step runs without bubble and circle otherwise).
    static inline std::function<bool()> GuideAlive;

    // True when the tutorial canvas's dim layer is active; false (nothing logged) when no canvas answers.
    static bool IsGuideBlackBgActive() { return GuideBlackBgActive && GuideBlackBgActive(); }
    // Runs an entry or logs once per name that it is missing.
    static bool Available(const std::function<void()>& probe, const std::string& name);
    static void LogMissing(const std::string& name);

    // The first live component of the object whose type name is typeName, or null.
    static engine::Component* FindByTypeName(engine::GameObject* go, std::string_view typeName);
    // Runs the named operation of that component; false (logged) when there is no such component or
    // operation.
    static bool RunOn(engine::GameObject* go, std::string_view typeName, std::string_view operation);

    // Points every entry at the tutorial widgets, the welcome gift and the award popup of this folder.
    static void InstallEntries();

    static void ResetStatics();
};
ENGINE_RESET_HOOK(HallScreens);

}  // namespace bingo
