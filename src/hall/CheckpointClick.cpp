// The map level node: badges, edge scaling, and the tap through the level package check.
#include "hall/CheckpointClick.h"

#include "base/Player.h"
#include "config/csvBigMapModel.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "hall/DownLoadManager.h"
#include "hall/HallScreens.h"
#include "hall/MidCanvasControl.h"
#include "net/NetEventHandler.h"
#include "net/NetLobby.h"
#include "startup/GameManager.h"
#include "startup/Helper.h"
#include "ui/AppAudio.h"

namespace bingo {

namespace {

// Unset references are accepted, so a node may lack some of its badges.
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}
// Download callbacks can arrive after the player has left the hall; the ones that write the
// Player's scene data check this first.
bool InHall() { return Player::currentScene == PlayerCurrentScene::PlayerAtHallScene; }

// The holiday game id of a gated node, or none.
std::optional<int> HolidayGameOf(int nodeId) {
    // find is used because operator[] would add an entry for a node that is not gated.
    const auto it = Player::halloweenId_gameIdDic.find(nodeId);
    if (it == Player::halloweenId_gameIdDic.end()) return std::nullopt;
    return it->second;
}

}  // namespace

// An empty result means that the object is not a level node, which differs from a node whose
// gameId is 0.
std::optional<std::int32_t> CheckpointClick::GameIdOf(engine::GameObject* node) {
    if (!node) return std::nullopt;
    auto* c = node->GetComponent<CheckpointClick>();
    if (!c) return std::nullopt;
    return c->gameId;
}

// Wires the buttons, the hub's lookup and the net events, then draws the badges. Each node
// installs the same lookup without captures, so it does not matter which node starts last.
void CheckpointClick::Start() {
    // The hub finds the level of a node through this component.
    DownLoadManager::CheckpointGameId = [](engine::GameObject* go) -> std::optional<int> { return GameIdOf(go); };
    // The listeners hold a Ref and test it, so that a tap does not reach a destroyed node.
    engine::Ref<CheckpointClick> self(this);
    if (clickBtn) clickBtn->onClick.AddListener([self] {
        if (self) self->BtnClick();
    });
    if (BigMapModel) {
        auto* rect = clickBtn ? dynamic_cast<engine::RectTransform*>(clickBtn->transform()) : nullptr;
        if (rect) {
            // The tap area follows the map type: type 2 takes the size of its icon, type 1 gets
            // 129 by 128, the others 190 by 190.
            if (BigMapModel->Map_Type == 2) {
                if (auto* icon = iconBtn ? dynamic_cast<engine::RectTransform*>(iconBtn->transform()) : nullptr)
                    rect->SetSizeDelta(icon->sizeDelta());
            } else if (BigMapModel->Map_Type == 1) {
                rect->SetSizeDelta({129, 128});
            } else {
                rect->SetSizeDelta({190, 190});
            }
        }
    }
    if (downLoadBtn) downLoadBtn->onClick.AddListener([self] {
        if (self) self->downLoadBtnClick();
    });
    // A node given just a gameId finds its row here. This has to come before AddIcon, which draws
    // nothing without a row.
    if (!BigMapModel && gameId > 0) BigMapModel = csvBigMapModel::GetBigMapData(gameId);
    NetEventHandler::AddNetEvent(kRefreshHallMapPicProgress,
                                 PackageEventHandler::Bind(this, &CheckpointClick::RefreshHallMapPicProgress));
    NetEventHandler::AddNetEvent(kRefreshHallMapIsDownload,
                                 PackageEventHandler::Bind(this, &CheckpointClick::RefreshHallMapIsDownload));
    registered_ = true;
    // The outermost ancestor whose parent is the map's "BgScrollView" holds the map's scroll view.
    for (engine::Transform* t = transform()->parent(); t; t = t->parent()) {
        // If no ancestor matches, parentScrollRect stays unset and Update leaves the node's scale
        // and position alone.
        engine::Transform* up = t->parent();
        if (up && up->gameObject()->name() == "BgScrollView") {
            if (auto* scroll = t->gameObject()->GetComponent<engine::ScrollRect>()) parentScrollRect = scroll;
        }
    }
    // The resting position is taken before any edge scaling. ApplyEdgeScale measures from it, so
    // the sinking does not add up from frame to frame.
    localDefPos = transform()->localPosition();
    AddIcon();
}

// Removal needs the same event keys and methods as the registration in Start, so change both
// together. A node destroyed before its Start has nothing to remove.
void CheckpointClick::OnDestroy() {
    if (!registered_) return;
    NetEventHandler::RomoveNetEvent(kRefreshHallMapPicProgress,
                                    PackageEventHandler::Bind(this, &CheckpointClick::RefreshHallMapPicProgress));
    NetEventHandler::RomoveNetEvent(kRefreshHallMapIsDownload,
                                    PackageEventHandler::Bind(this, &CheckpointClick::RefreshHallMapIsDownload));
}

// The package is not read: the counts are taken from Player, and redrawing is enough.
void CheckpointClick::RefreshHallMapPicProgress(const PackagePtr&) { AddIcon(); }

void CheckpointClick::GetHalloweenProgress(const PackagePtr& pack) {
    if (!pack) return;
    try {
        // Reading starts from the beginning of the package whatever was read from it before. If
        // the read throws, the old progress stays.
        pack->Reset();
        HalloweenProgerss = pack->ReadShort();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("CheckpointClick.GetHalloweenProgress: ") + e.what());
        return;
    }
    // The value is stored under this node's own Id. A gated node reads the entry of the game that
    // HolidayGameOf names, so one level's progress can open another node.
    if (BigMapModel) Player::gameId_HalloweenProgressDic[BigMapModel->Id] = HalloweenProgerss;
}

void CheckpointClick::ShowComingSoonState() { Show(comingSoonImg, true); }

// The gate for BtnClick is worked out first, because it must be right even when the picture counts
// have not arrived and the badges are skipped.
void CheckpointClick::AddIcon() {
    const int nodeId = BigMapModel ? BigMapModel->Id : 0;
    if (BigMapModel) {
        if (auto game = HolidayGameOf(nodeId)) {
            // try_emplace adds 0 only where no progress is known, so the gate stays closed until a
            // value arrives. 99 is still closed, 100 opens it.
            auto [it, added] = Player::gameId_HalloweenProgressDic.try_emplace(*game, 0);
            (void)added;
            halloweenProgressAllowJoinGame = it->second >= 100;
        }
    }
    if (!Player::hasGetPictrueCountFromServer || !BigMapModel) return;
    const int* totalPtr = csvBigMapModel::scaleID.Find(nodeId);
    if (!totalPtr) return;
    const int total = *totalPtr;
    const auto counted = Player::pictureCountDict.find(nodeId);
    // A node without a count has found nothing yet and shows, for example, "0/20".
    const int got = counted == Player::pictureCountDict.end() ? 0 : counted->second;
    const std::string text = std::to_string(got) + "/" + std::to_string(total);

    switch (BigMapModel->Map_Type) {
        case 2:
            Show(RightTopProgressModel, false);
            Show(RightBottomProgressModel, false);
            // This type keeps its counter when complete, so 20 of 20 still reads "20/20". With a
            // count above the total the badge stays as it was.
            if (got <= total) {
                Show(bottomPicHolidayObj, true);
                SetText(bottomPicHolidayProgressText, text);
            }
            break;
        // The counter appears only once the holiday gate is open; a node with no holiday game
        // counts as not open here. With the gate open, 5 of 20 shows "5/20" at the bottom right,
        // and 20 of 20 swaps it for the finish mark.
        case 1: {
            Show(RightTopProgressModel, false);
            bool gatedOpen = false;
            if (auto game = HolidayGameOf(nodeId)) {
                const auto p = Player::gameId_HalloweenProgressDic.find(*game);
                gatedOpen = p != Player::gameId_HalloweenProgressDic.end() && p->second >= 100;
            }
            if (!gatedOpen) {
                Show(RightBottomProgressModel, false);
            } else if (got < total) {
                Show(RightBottomProgressModel, true);
                SetText(RightBottomProgressText, text);
                Show(finishProgressObj, false);
            } else if (got == total) {
                Show(RightBottomProgressModel, false);
                Show(finishProgressObj, true);
            }
            break;
        }
        // Works like type 1 with an open gate, but with the counter at the top right.
        default:
            Show(RightBottomProgressModel, false);
            if (got < total) {
                Show(RightTopProgressModel, true);
                SetText(RightTopProgressText, text);
                Show(finishProgressObj, false);
            } else if (got == total) {
                Show(RightTopProgressModel, false);
                Show(finishProgressObj, true);
            }
            break;
    }
    // This must follow the switch, which may just have shown one of these badges. The finish mark
    // is not affected.
    if (HiddenRightTopPictureProgress) {
        Show(RightTopProgressModel, false);
        Show(RightBottomProgressModel, false);
        Show(bottomPicHolidayObj, false);
    }
}

// The guide, the sound and the button animation come before the gate test, so a closed node still
// answers the tap.
void CheckpointClick::BtnClick() {
    if (HallScreens::IsGuideBlackBgActive()) {
        if (NetLobby* lobby = NetLobby::Instance.get()) lobby->HideGuideToDefult();
    }
    if (AppAudio* audio = AppAudio::Get()) audio->PlayHallAudio(1, "Click_effect", false, 1);
    Helper().ButtonClickTweener(gameObject());
    if (!theLevelAllowToJoinGame || !halloweenProgressAllowJoinGame) return;
    // The button stays hidden during the request; DownLoadFail brings it back.
    if (downLoadBtn) downLoadBtn->gameObject()->SetActive(false);
    DownLoadManager* hub = DownLoadManager::Instance.get();
    if (!hub) {
        engine::Log::Error("CheckpointClick: 没有 DownLoadManager");
        return;
    }
    engine::Ref<CheckpointClick> self(this);
    // The hub reports through three callbacks: EndWithOutDownLoad enters the level, DownLoadEnd
    // just prepares the scene path, and DownLoadFail restores the button. Each tests the Ref, as
    // the node may be gone by then.
    hub->DownLoadGame(
        gameId, transform(), {0, 0}, false, [self] { if (self) self->DownLoadEnd(); },
        [self] { if (self) self->DownLoadFail(); }, [self] { if (self) self->EndWithOutDownLoad(); }, 0);
}

// For gameId 12 the path is "Game/Game12/Game12Scene/" followed by SceneAssetName.
std::string CheckpointClick::ScenePath() const {
    const std::string id = std::to_string(gameId);
    return "Game/Game" + id + "/Game" + id + "Scene/" + SceneAssetName;
}

// The Player fields are filled before LoadScene so that they are in place when "Ready" starts. The
// change of currentScene at the end makes later hall callbacks return at their InHall test.
void CheckpointClick::EndWithOutDownLoad() {
    if (!InHall()) return;
    engine::Log::Info("--------------CheckpointClick  EndWithOutDownLoad");
    Player::gameSceneABLocalPath = ScenePath();
    Player::isFromLoginToHall = false;
    Player::gameId = gameId;
    Player::gameSceneName = "Game" + std::to_string(gameId);
    if (DownLoadManager* hub = DownLoadManager::Instance.get()) hub->SaveDownloadObj();
    if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) mid->DestroyAllAndHidden();
    engine::SceneManager::LoadScene("Ready");
    Player::currentScene = PlayerCurrentScene::PlayerAtReadyScene;
}

// The player stays in the hall: no scene is loaded, and Player::gameId and gameSceneName keep
// their values.
void CheckpointClick::DownLoadEnd() {
    if (!InHall()) return;
    engine::Log::Info("--------------CheckpointClick  DownLoadEnd");
    Player::gameSceneABLocalPath = ScenePath();
    Player::isFromLoginToHall = false;
}

void CheckpointClick::DownLoadFail() {
    Show(progressModel, false);
    if (downLoadBtn) downLoadBtn->gameObject()->SetActive(true);
}

// The sum of the content's and the node's x is the node's place in the visible strip.
// ApplyEdgeScale does not change x, so its result does not feed back into the next frame.
void CheckpointClick::Update() {
    if (!parentScrollRect || !parentScrollRect->content) return;
    ApplyEdgeScale(parentScrollRect->content->localPosition().x + transform()->localPosition().x);
}

// a is the distance from the left edge and r the one from the right. Halfway into the band, edge
// is half of kEdgeBand, so the node has scale 0.5 and sits 0.6 of the band width below its resting
// height.
void CheckpointClick::ApplyEdgeScale(float a) {
    const float r = kStripWidth - a;
    engine::Transform* t = transform();
    auto sink = [&](float edge) {
        const float s = edge / kEdgeBand;
        t->SetLocalScale({s, s, s});
        engine::Vector3 p = t->localPosition();
        p.y = localDefPos.y - (kEdgeBand - edge) * 1.2f;
        t->SetLocalPosition(p);
    };
    if (a > 0 && a < kEdgeBand) {
        sink(a);
    } else if (a >= kEdgeBand && r >= kEdgeBand) {
        // A scale above 1 is left alone, so an enlargement set elsewhere is not undone on each
        // frame.
        if (t->localScale().x <= 1) {
            t->SetLocalScale({1, 1, 1});
            t->SetLocalPosition(localDefPos);
        }
    } else if (r > 0 && r < kEdgeBand) {
        sink(r);
    } else {
        // At or beyond either edge the node vanishes by scale and stays active, so Update goes on
        // running and can bring it back when the map scrolls.
        t->SetLocalScale({0, 0, 0});
    }
}

}  // namespace bingo
