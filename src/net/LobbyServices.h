// What the hall connection reaches of parts that are created elsewhere: the disconnect panel and the error
// toast of the top overlay, the tagged end of the waiting overlay, the Facebook avatar upload, the tutorial spotlight, the daily-task notice and the ad offer view. Their owners install the entries; unset entries are skipped
// with a log line. Main thread only.
#pragma once

#include "engine/core/Routine.h"
#include "net/DisconnUIType.h"

namespace engine {
class GameObject;
}

#include <cstdint>
#include <functional>
#include <string>

namespace bingo {

struct LobbyServices {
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

    static void ResetStatics() {
        ShowDisconnect = nullptr;
        SetDisconnectType = nullptr;
        HideDisconnect = nullptr;
        ShowMessage = nullptr;
        EndNetToSever = nullptr;
        DownloadFBHeadAndUpload = nullptr;
        SetGuideTarget = nullptr;
        ShowDailyProgressWithDownAnimation = nullptr;
        ShowUIadvertising = nullptr;
    }
};

}  // namespace bingo
