// The achievement canvas: ids collected from 134, the toast of the last one, and the daily-task notice.
#include "hall/AchievementCanvasControl.h"

#include "base/Player.h"
#include "config/csvAchievementModel.h"
#include "content/ABManager.h"
#include "content/BundleAssets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/image/Sprite.h"
#include "engine/platform/Device.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "hall/MidCanvasControl.h"
#include "net/LobbyServices.h"
#include "net/NetEventHandler.h"

namespace bingo {

namespace {

// Empty pieces are kept: "0#coin#50" gives three parts, "a##b" gives three with an empty middle
// one, and a trailing '#' adds an empty last part. Empty text gives no parts at all, so a caller
// must check empty() or the size before it indexes.
std::vector<std::string> SplitHash(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find('#', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

std::shared_ptr<engine::Sprite> SpriteOf(const char* bundle, const std::string& name) {
    return BundleAssets::Load<engine::Sprite>(bundle, name);
}

}  // namespace

// Both members are static and outlast any one canvas, so without this they would carry references
// over into the next run.
void AchievementCanvasControl::ResetStatics() {
    Instance = nullptr;
    showObjArr.clear();
}

AchievementCanvasControl* AchievementCanvasControl::Create() {
    if (Instance) return Instance.get();
    auto* root = engine::GameObject::CreateWith<engine::RectTransform>("AchievementCanvas");
    // The root stays inactive until the fields below are wired, because Awake reads
    // AchievementObjModel and must not meet a half-built canvas.
    root->SetActive(false);
    // Ten above the mid canvas in sorting order, so that canvas does not cover the toast.
    root->AddComponent<engine::Canvas>()->SetSortingOrder(MidCanvasControl::kSortingOrder + 10);
    auto* toast = engine::GameObject::CreateWith<engine::RectTransform>("AchievementObjModel", root->transform());
    static_cast<engine::RectTransform*>(toast->transform())->SetSizeDelta({400, 100});
    auto child = [toast](const char* name) {
        return engine::GameObject::CreateWith<engine::RectTransform>(name, toast->transform());
    };
    auto* canvas = root->AddComponent<AchievementCanvasControl>();
    canvas->AchievementObjModel = toast;
    canvas->leftIconImage = child("leftIconImage")->AddComponent<engine::Image>();
    canvas->midText = child("midText")->AddComponent<engine::Text>();
    canvas->rightIconImage = child("rightIconImage")->AddComponent<engine::Image>();
    canvas->numText = child("numText")->AddComponent<engine::Text>();
    // A child of the root rather than of the toast, so it stays put while the toast slides.
    canvas->defaultPos = engine::GameObject::CreateWith<engine::RectTransform>("defaultPos", root->transform());
    root->SetActive(true);
    return canvas;
}

void AchievementCanvasControl::Awake() {
    // The first canvas wins. A later one destroys its toast and itself before touching Instance,
    // so it never registers handlers and its OnDestroy leaves the first one's state alone.
    if (Instance && Instance.get() != this) {
        if (AchievementObjModel) engine::Destroy(AchievementObjModel.get());
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    // A toast under the root survives scene changes along with it; only one without a parent has
    // to be kept separately.
    if (AchievementObjModel && !AchievementObjModel->parent()) engine::DontDestroyOnLoad(AchievementObjModel.get());
    // The hook looks Instance up on every call instead of capturing this, so a call after the
    // canvas has gone does nothing.
    LobbyServices::ShowDailyProgressWithDownAnimation = [] {
        if (AchievementCanvasControl* c = Instance.get()) c->ShowDailyProgressWithDownAnimation();
    };
}

void AchievementCanvasControl::Start() {
    if (Instance.get() != this) return;
    NetEventHandler::AddNetEvent(kAchievementRet,
                                 PackageEventHandler::Bind(this, &AchievementCanvasControl::UserGetAchievement));
    NetEventHandler::AddNetEvent(kDailyTaskFinishRet,
                                 PackageEventHandler::Bind(this, &AchievementCanvasControl::GetChangleProgressFromDayChangle));
    // Tells OnDestroy that there are handlers to remove; it stays false on a canvas that left
    // Start early.
    registered_ = true;
}

void AchievementCanvasControl::OnDestroy() {
    if (registered_) {
        // The handlers are bound again from the same object and methods as in Start, so both
        // places must be changed together.
        NetEventHandler::RomoveNetEvent(kAchievementRet,
                                        PackageEventHandler::Bind(this, &AchievementCanvasControl::UserGetAchievement));
        NetEventHandler::RomoveNetEvent(
            kDailyTaskFinishRet, PackageEventHandler::Bind(this, &AchievementCanvasControl::GetChangleProgressFromDayChangle));
    }
    // A rejected duplicate stops here; otherwise its destruction would clear the Instance and the
    // hook of the live canvas.
    if (Instance.get() != this) return;
    Instance = nullptr;
    LobbyServices::ShowDailyProgressWithDownAnimation = nullptr;
}

// Only collects the id; nothing appears until ShowUserAchievement runs. If the read throws, the
// error is logged and no id is added, because the value is read before push_back is entered.
void AchievementCanvasControl::UserGetAchievement(const PackagePtr& pack) {
    if (!pack) return;
    try {
        pack->Reset();
        Player::achievementArr.push_back(pack->ReadInt());
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("UserGetAchievement: ") + e.what());
    }
}

void AchievementCanvasControl::GetChangleProgressFromDayChangle(const PackagePtr& pack) {
    if (!pack) return;
    std::int16_t value = 0;
    try {
        pack->Reset();
        value = pack->ReadShort();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("GetChangleProgressFromDayChangle: ") + e.what());
        return;
    }
    // Only the value 5 leads to a notice; any other value is dropped silently.
    if (value != 5) return;
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    if (!mid) {
        engine::Log::Error("GetChangleProgressFromDayChangle: 没有 MidCanvasControl");
        return;
    }
    // The queued callback can run long after this method returns, so it holds a checked reference
    // instead of a bare this.
    engine::Ref<AchievementCanvasControl> self(this);
    // The entry names no bundle or prefab; its callback carries the whole action.
    mid->AddPush(ABName::None, "", "", -1, nullptr,
                 [self] { if (self) self->ShowDailyProgressOverAwardWithDownAnimation(); }, false, false, 3, true);
    // The push is shown at once only in the hall or ready scene, and only while the black
    // background exists and is hidden. Otherwise the entry is left with the mid canvas.
    const bool sceneAllows = Player::currentScene == PlayerCurrentScene::PlayerAtHallScene ||
                             Player::currentScene == PlayerCurrentScene::PlayerAtReadyScene;
    if (!mid->pushPrefabArr.empty() && mid->blackBg && !mid->blackBg->activeSelf() && sceneAllows) mid->ShowPush();
}

// Shows just the newest collected id and then empties the list: with 3, 7 and 9 collected, 9 is
// shown and the other two are discarded. With nothing collected the toast does not move.
void AchievementCanvasControl::ShowUserAchievement() {
    if (Player::achievementArr.empty()) return;
    const int id = Player::achievementArr.back();
    if (auto row = csvAchievementModel::GetAchievementDataWithId(id)) {
        const std::vector<std::string> type = SplitHash(row->Achievement_type);
        // The first part picks the icon: a type of "4#2" loads "Achievement_4". If the sprite
        // can't be loaded, the previous icon stays.
        if (!type.empty() && leftIconImage) {
            if (auto sprite = SpriteOf("Common/Achievement/achievement.abpack", "Achievement_" + type[0]))
                leftIconImage->SetSprite(sprite);
        }
        if (midText) midText->SetText(row->Name);
        const std::vector<std::string> awards = SplitHash(row->Complete_awards);
        // Only a three-part award is used: "0#coin#50" loads the sprite "coin" and writes "x50".
        // When the first part is not "0" the icon is left alone but the count is still written.
        if (awards.size() == 3) {
            if (awards[0] == "0" && rightIconImage) rightIconImage->SetSprite(SpriteOf("Common/Icon/icon.abpack", awards[1]));
            if (numText) numText->SetText("x" + awards[2]);
        }
    } else {
        engine::Log::Info("ShowUserAchievement: 没有成就 " + std::to_string(id));
    }
    if (AchievementObjModel) {
        engine::Transform* t = AchievementObjModel->transform();
        const engine::Vector3 p = t->localPosition();
        auto* rect = dynamic_cast<engine::RectTransform*>(t);
        const float width = rect ? rect->rect().width : 0.0f;
        // Scales the toast's width by the screen width over 1280: on a 1920-wide screen a toast
        // 400 wide moves 1920 / 1280 * 400 = 600 to the left. The cast comes first so that the
        // division keeps its fraction. Without a RectTransform the shift is 0.
        const float shift = static_cast<float>(engine::Device::screenWidth()) / kReferenceWidth * width;
        // One second out, two seconds at rest, one second back to the x read before the move, four
        // seconds in all.
        engine::Tweens::CreateSequence()
            .Append(engine::Tweens::LocalMoveX(t, p.x - shift, 1.0f))
            .AppendInterval(2.0f)
            .Append(engine::Tweens::LocalMoveX(t, p.x, 1.0f))
            .SetTarget(t);
    }
    Player::achievementArr.clear();
}

void AchievementCanvasControl::HiddenDailyProgressWithUpAnimation() {
    // A world position, matching the Move below; without defaultPos the objects travel to the
    // origin.
    const engine::Vector3 target = defaultPos ? defaultPos->transform()->position() : engine::Vector3{};
    for (const auto& obj : showObjArr) {
        if (!obj) continue;
        // The tween's callback needs its own reference, since showObjArr is emptied before the
        // tween ends; the check covers an object destroyed on the way.
        engine::Ref<engine::GameObject> go = obj;
        engine::Tweens::Move(obj->transform(), target, 1.0f).OnComplete([go] {
            if (go) engine::Destroy(go.get());
        });
    }
    // Cleared at once rather than after the animation, so a second call can't start another tween
    // on the same objects.
    showObjArr.clear();
}

}  // namespace bingo
