// What the connections reach of parts that are created above them: the waiting overlay (its panel and the
// tagged end of a request), the disconnect panel and the error toast of the top overlay, the popup queue of the
// mid canvas, the Facebook avatar upload, the tutorial spotlight, the daily-task notice and the ad offer view.
// Their owners install the entries when they are created and remove them when destroyed; an unset entry is
// skipped with one log line (Missing). Main thread only.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "base/DisconnUIType.h"

namespace engine {
class GameObject;
}

#include <cstdint>
#include <functional>
#include <string>

namespace bingo {

struct LobbyServices {
    // NetToSever.ShowProgressUI, HiddenProgressUI, and EndNetToSever when a request began the overlay.
    static inline std::function<void()> ShowProgressUI;
    static inline std::function<void()> HiddenProgressUI;
    static inline std::function<void()> EndNetToSeverIfStarted;
    // MidCanvasControl.AddPush of a bundle template or an action (no bundle id, no kept message, the dim
    // layer's alpha shown, cleared before showing); shows nothing.
    static inline std::function<void(const std::string& localPath, const std::string& prefabName, std::int32_t msgId,
                                      std::function<void()> doSth, std::int32_t type)>
        AddPush;
    // MidCanvasControl.ShowPush when its dim layer is not active.
    static inline std::function<void()> ShowPushIfIdle;

    // TopUI.ShowDisconnect, TopUI.SetDisconnectType and hiding TopUI.disconnUI.
    static inline std::function<void()> ShowDisconnect;
    static inline std::function<void(DisconnUIType)> SetDisconnectType;
    static inline std::function<void()> HideDisconnect;
    // TopUI.ShowMessage: the error toast.
    static inline std::function<void(const std::string&)> ShowMessage;
    // NetToSever.EndNetToSever with a request tag.
    static inline std::function<void(const std::string&)> EndNetToSever;
    // GameManager.DownloadFBHeadAndUpload: the routine the hall connection runs as its own.
    static inline std::function<engine::Routine(const std::string& fbId)> DownloadFBHeadAndUpload;
    // GuideCanvasControl.SetTarget: the object the tutorial spotlight frames.
    static inline std::function<void(engine::GameObject*)> SetGuideTarget;
    // AchievementCanvasControl.ShowDailyProgressWithDownAnimation.
    static inline std::function<void()> ShowDailyProgressWithDownAnimation;
    // IronManager.ShowUIadvertising: the ad wrapper's reward offer on the mid canvas.
    static inline std::function<void()> ShowUIadvertising;
    // MaxAdsManager.InitSdk: the ad SDK's start at every login reply.
    static inline std::function<void()> InitSdk;

    // Logs once per run and name that an entry is not installed; false, for "if (!hook) return Missing(..)".
    static bool Missing(const std::string& name, const std::string& what);
    // Runs the entry, or logs once that it is missing.
    static void Run(const std::function<void()>& entry, const std::string& name) {
        if (entry) entry();
        else Missing(name, "skipped");
    }

    static void ResetStatics() {
        ShowProgressUI = nullptr;
        HiddenProgressUI = nullptr;
        EndNetToSeverIfStarted = nullptr;
        AddPush = nullptr;
        ShowPushIfIdle = nullptr;
        ResetMissing();
        ShowDisconnect = nullptr;
        SetDisconnectType = nullptr;
        HideDisconnect = nullptr;
        ShowMessage = nullptr;
        EndNetToSever = nullptr;
        DownloadFBHeadAndUpload = nullptr;
        SetGuideTarget = nullptr;
        ShowDailyProgressWithDownAnimation = nullptr;
        ShowUIadvertising = nullptr;
        InitSdk = nullptr;
    }

private:
    static void ResetMissing();
};
ENGINE_RESET_HOOK(LobbyServices);

}  // namespace bingo
