// What the application object and the shell's screens reach of neighbouring parts that are created or
// installed elsewhere: the hall and social-contact connections (they set themselves here when created) and
// a few operations of the download hub and the error toast. Unset entries are skipped. Main thread only.
#pragma once

#include "engine/core/Ref.h"
#include "base/AccessToken.h"
#include "engine/core/Engine.h"
#include "net/NetBase.h"

#include <functional>
#include <string>
#include <vector>

namespace bingo {

struct AppServices {
    static inline engine::Ref<NetBase> HallNet;
    static inline engine::Ref<NetBase> SocialNet;

    // DownLoadManager.IsAbPathInDownloadQuene: the bundle path is still queued for download.
    static inline std::function<bool(const std::string& abPath)> IsAbPathInDownloadQuene;
    // TopUI.isCheckNetInGameScene = false: stop watching the network in the game scene.
    static inline std::function<void()> StopGameSceneNetWatch;

    // Queues a local message on the hall connection; false (logged) when there is none.
    static bool PushLocalOnHall(const PackagePtr& pack);
    // Sends on the hall connection; false (logged) when there is none.
    static bool SendOnHall(const Package& pack);

    static void ResetStatics() {
        HallNet = nullptr;
        SocialNet = nullptr;
        IsAbPathInDownloadQuene = nullptr;
        StopGameSceneNetWatch = nullptr;
    }
};
ENGINE_RESET_HOOK(AppServices);

}  // namespace bingo
