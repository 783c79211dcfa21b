// The application-wide state that the application object holds in static fields. It lives here so that every
// module can read it; GameManager derives from it and keeps every name (GameManager::HostUrl). Main thread only.
#pragma once

#include "base/AccessToken.h"
#include "base/GameNetStatu.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Secret.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bingo {

struct SystemUIBtnModel;

struct AppState {
    static constexpr float LuaGCInterval = 1.0f;
    static inline std::string HostUrl;  // from the build setting "HostUrl" until the address table says
    // The resource server root given on the command line (--host-url): the address table never replaces it.
    static inline std::string HostUrlOverride;
    // HostUrl from the address table's row, unless a root was given on the command line.
    static void TakeHostUrlFromTable(const std::string& tableUrl);
    static inline bingo::GameNetStatu GameNetStatu = bingo::GameNetStatu::NetOk;
    static inline bool hasInitGame = false;
    static inline bool NetHasDisreconnecFromEngine = false;
    static inline int hallHolidayId = -1;
    static inline float lastLuaGCTime = 0;
    static inline std::map<std::string, std::vector<std::uint8_t>> downLuaScriptDict;
    static inline bool IsEidtModel = false;
    static inline bool IsShowTestEditBtns = true;
    static inline std::vector<int> hallEntryIdArr;
    static inline std::vector<std::shared_ptr<SystemUIBtnModel>> hallEntryModelArr;
    static inline std::map<int, int> hallLimitedTimeActiveDic;
    static inline engine::AssetBundlePtr GameSceneAB;
    static inline int ApkBuildVersionCode = 210018;
    static inline engine::DateTime UploadGameTime;
    // The broker account of the login reply: memory only, never logged, stored or bound to the scripts.
    static inline std::string chatLoginName;
    static inline engine::Secret chatLoginPwd;
    static inline std::optional<AccessToken> FB_AccessToken;
    static inline bool IsOpenAutoGameRecord = false;
    static inline int AddBallTime_ForRecordTest = -1;
    static inline bool IsOpen_RecordCommonAwardCardInfo = false;
    static inline std::string iOS_AppStoreId;  // from the build setting "iOS_AppStoreId"
    static inline bool HasSmallVersionHotUpdate = false;
    static inline float NextRefreshTime = 0;
    // SDK handling.
    static inline bool isFirebaseInitialized = false;
    static inline bool hasReceivedPushToken = false;
    static inline std::vector<std::string> DynamicLinkArr;
    static inline bool HasDynamicLinkArrAllSendOver = false;

    static void ResetStatics();
};
ENGINE_RESET_HOOK(AppState);

}  // namespace bingo
