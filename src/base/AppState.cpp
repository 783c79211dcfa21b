// The application-wide state back to its start values.
#include "base/AppState.h"

#include "engine/core/Log.h"

namespace bingo {

// Settles the resource server root and returns the shared static fields to their start values. A
// command-line root sits in its own field, so it still wins when the address table is read later.
// With no override, the table's text is taken as it is, even when empty.
void AppState::TakeHostUrlFromTable(const std::string& tableUrl) {
    if (HostUrlOverride.empty()) {
        HostUrl = tableUrl;
        return;
    }
    HostUrl = HostUrlOverride;
    if (tableUrl != HostUrlOverride) {
        engine::Log::Info("HostUrl: " + HostUrlOverride + " (--host-url) kept over the address table's " + tableUrl);
    }
}

void AppState::ResetStatics() {
    // These values repeat the initialisers in the header, so a changed default has to be changed
    // in both places.
    HostUrl.clear();
    HostUrlOverride.clear();
    GameNetStatu = bingo::GameNetStatu::NetOk;
    hasInitGame = false;
    NetHasDisreconnecFromEngine = false;
    hallHolidayId = -1;
    lastLuaGCTime = 0;
    downLuaScriptDict.clear();
    IsEidtModel = false;
    IsShowTestEditBtns = true;
    hallEntryIdArr.clear();
    hallEntryModelArr.clear();
    hallLimitedTimeActiveDic.clear();
    GameSceneAB.reset();
    ApkBuildVersionCode = 210018;
    UploadGameTime = {};
    chatLoginName.clear();
    chatLoginPwd = {};
    FB_AccessToken.reset();
    IsOpenAutoGameRecord = false;
    AddBallTime_ForRecordTest = -1;
    IsOpen_RecordCommonAwardCardInfo = false;
    iOS_AppStoreId.clear();
    HasSmallVersionHotUpdate = false;
    NextRefreshTime = 0;
    isFirebaseInitialized = false;
    hasReceivedPushToken = false;
    DynamicLinkArr.clear();
    HasDynamicLinkArrAllSendOver = false;
}

}  // namespace bingo
