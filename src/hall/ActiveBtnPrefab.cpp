// The hall's activity icons and the daily award countdown.
#include "hall/ActiveBtnPrefab.h"

#include "base/Player.h"
#include "config/csvMod_Activity.h"
#include "config/csvSystemUIBtnModel.h"
#include "content/BundleAssets.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/CheckActiveManager.h"
#include "hall/HallScreens.h"
#include "hall/MidCanvasControl.h"
#include "net/BIRecord.h"
#include "net/NetLobby.h"
#include "services/UPTraceApiHelper.h"
#include "startup/Helper.h"
#include "ui/AppAudio.h"
#include "ui/NetToSever.h"

#include <cstdio>

namespace bingo {

void ActiveBtnPrefab::Start() {
    if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) canvasBlackBg = mid->blackBg;
    // A button on the icon itself is preferred. Otherwise the direct children with either of the
    // two names are searched, and the last one that has a Button is used.
    engine::Button* button = gameObject()->GetComponent<engine::Button>();
    if (!button) {
        for (int i = 0, n = gameObject()->childCount(); i < n; ++i) {
            engine::GameObject* child = gameObject()->GetChild(i);
            if (child->name() != "ClickBtn" && child->name() != "ClickButton") continue;
            if (auto* b = child->GetComponent<engine::Button>()) button = b;
        }
    }
    if (!button) return;
    engine::Ref<ActiveBtnPrefab> self(this);
    button->onClick.AddListener([self] {
        if (self) self->BtnClick();
    });
}

// Must give the same text when a wait begins and when it ends: Id 12 gives "ActiveBtnPrefab_12",
// and no model gives the number 0.
std::string ActiveBtnPrefab::RequestTag() const {
    return "ActiveBtnPrefab_" + std::to_string(model ? model->Id : 0);
}

// Works in two passes when the package has to be checked first. The first pass finds no template
// and starts the check; DownLoadEndWithSysId then loads the template and calls back with rerun
// set, which opens the popup. A rerun skips the trace and gift records, so one click is counted
// once, while the sound and the lobby package go out both times.
void ActiveBtnPrefab::Click(bool rerun) {
    if (!rerun) {
        if (model) UPTraceApiHelper::ClickHallIcon("hallNormalEnter_" + model->Name);
        else if (ActivityModel) UPTraceApiHelper::ClickHallIcon("hallActiveEnter_" + ActivityModel->Name);
    }
    if (AppAudio* audio = AppAudio::Get()) audio->PlayHallAudio(1, "Click_effect", false, 1);
    if (NetLobby* lobby = NetLobby::Instance.get()) lobby->PushPackage(std::make_shared<Package>(kSomeViewPushOutToShow));
    if (!rerun && model && IsGiftButton(model->Id)) BIRecord::Log(BIClick::Gift);

    // A loaded template means the check is behind us. While the earlier popup still exists, a
    // further click opens no second one.
    if (activePrefab) {
        if (canvasBlackBg && !showObj && model) OpenPopup();
        return;
    }
    NetToSever* waiting = NetToSever::Instance.get();
    if (IsCheckActiveFromServer) {
        if (!model) {
            engine::Log::Error("ActiveBtnPrefab: 没有按钮配置");
            return;
        }
        CheckActiveManager* updater = CheckActiveManager::Instance.get();
        if (!updater) {
            engine::Log::Error("ActiveBtnPrefab: 没有 CheckActiveManager");
            return;
        }
        if (waiting) {
            waiting->BeginNetToSever(RequestTag());
            waiting->ShowProgressUI();
        }
        // This icon's own actions: the updater keeps them with the request, so another icon's answer
        // never reaches this one.
        engine::Ref<ActiveBtnPrefab> self(this);
        // This state is static and shared by all icons, so it is filled in before the request
        // starts. DownLoadEnd is cleared to leave only the callback that carries an id.
        CheckActiveManager::state.checkPointType = CheckPointType::CompareVersionCodeFromServer;
        CheckActiveManager::state.DownLoadEnd = nullptr;
        CheckActiveManager::state.DownLoadEndWithSysId = [self](std::int32_t sysId) {
            if (self) self->DownLoadEndWithSysId(sysId);
        };
        updater->SetDownLoadFailFun([self] {
            if (self) self->DownLoadFail();
        });
        updater->ClickAndDownLoadActive(model->Id, transform(), {0, 0}, false, true);
        return;
    }
    if (waiting) waiting->EndNetToSever();
    if (!model || model->ShowPrefab.empty()) return;
    if (LoadTemplate()) OpenPopup();
}

// activePrefab doubles as the mark that Click tests to skip the check, so a failed load leaves it
// null and the next click tries again. The caller must have checked model.
bool ActiveBtnPrefab::LoadTemplate() {
    activePrefab = BundleAssets::Load<engine::ViewTemplate>(model->ShowPrefabABLocalPath, model->ShowPrefab);
    if (!activePrefab) engine::Log::Error("下载出问题了，无法从ab包中找到activePrefab");
    return activePrefab != nullptr;
}

void ActiveBtnPrefab::DownLoadEndWithSysId(std::int32_t sysId) {
    // An answer for another icon's id is ignored and leaves this icon's wait running.
    if (!model || model->Id != sysId) return;
    // The wait ends before the template is looked at, so an empty name or a failed load can't
    // leave the progress display up.
    if (NetToSever* waiting = NetToSever::Instance.get()) waiting->EndNetToSever(RequestTag());
    if (model->ShowPrefab.empty()) return;
    // Without a template a rerun would start the package check again, and again after it.
    if (!LoadTemplate()) return;
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    // Opens right away only if no popup has the black background showing. Otherwise the template
    // stays loaded and the next click opens it without a new check.
    if (mid && mid->blackBg && !mid->blackBg->activeSelf()) Click(true);
}

void ActiveBtnPrefab::DownLoadFail() {
    if (NetToSever* waiting = NetToSever::Instance.get()) waiting->EndNetToSever();
}

void ActiveBtnPrefab::OpenPopup() {
    if (HallScreens::IsGuideBlackBgActive()) {
        if (NetLobby* lobby = NetLobby::Instance.get()) lobby->HideGuideToDefult();
    }
    // Activated before the popup is created, so the popup starts under an active parent. An active
    // background also holds back the reruns of other icons.
    canvasBlackBg->SetActive(true);
    showObj = engine::Instantiate(activePrefab, canvasBlackBg->transform());
    Helper::UIOpenTweener(showObj.get());
}

void ActiveBtnPrefab::GetGiftClick() {
    if (model && IsGiftButton(model->Id)) BIRecord::Log(BIClick::Gift);
}

void ShowActiveAwardTime::Update() {
    if (!timeText) return;
    // Negative once the target time has passed.
    const std::int64_t ticks = Player::TargetAwardTime.Ticks - engine::WallClock::Now().Ticks;
    constexpr std::int64_t kSecond = engine::DateTime::TicksPerSecond;
    // With 3723 seconds left: 3723 / 3600 = 1 hour, 3723 / 60 = 62 and 62 % 60 = 2 minutes, 3723 %
    // 60 = 3 seconds, shown as "01:02:03".
    const int hours = static_cast<int>(ticks / (3600 * kSecond) % 24);
    const int minutes = static_cast<int>(ticks / (60 * kSecond) % 60);
    const int seconds = static_cast<int>(ticks / kSecond % 60);
    // Division truncates toward zero and the remainder keeps the sign, so after the target no part
    // is above 0 and the label is hidden. The same happens during the final fraction of a second.
    if (hours > 0 || minutes > 0 || seconds > 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
        timeText->SetText(text);
        timeText->gameObject()->SetActive(true);
    } else {
        timeText->gameObject()->SetActive(false);
    }
}

}  // namespace bingo
