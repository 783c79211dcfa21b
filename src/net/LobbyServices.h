// What the hall connection reaches of parts that are created elsewhere: the disconnect panel of the top
// overlay and the Facebook avatar upload. Their owners install the entries; unset entries are skipped
// with a log line. Main thread only.
#pragma once

#include "engine/core/Routine.h"
#include "net/DisconnUIType.h"

#include <cstdint>
#include <functional>
#include <string>

namespace bingo {

struct LobbyServices {
    // TopUI.ShowDisconnect, TopUI.SetDisconnectType and hiding TopUI.disconnUI.
    static inline std::function<void()> ShowDisconnect;
    static inline std::function<void(DisconnUIType)> SetDisconnectType;
    static inline std::function<void()> HideDisconnect;
    // GameManager.DownloadFBHeadAndUpload: the routine the hall connection runs as its own.
    static inline std::function<engine::Routine(const std::string& fbId)> DownloadFBHeadAndUpload;

    static void ResetStatics() {
        ShowDisconnect = nullptr;
        SetDisconnectType = nullptr;
        HideDisconnect = nullptr;
        DownloadFBHeadAndUpload = nullptr;
    }
};

}  // namespace bingo
