// Game-scene listeners and the game-over reset.
#include "room/UpdateRoomInformation.h"

#include "base/Player.h"
#include "config/csvIpModel.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/tween/Tweens.h"
#include "engine/web/WebRequest.h"
#include "net/NetEventHandler.h"
#include "net/PackageReader.h"
#include "startup/GameManager.h"

#include <algorithm>

namespace bingo {

// Answers room messages by updating shared state and playing sounds, runs short tweens, loads
// avatar pictures from the web and resets the cards when a game ends. In both components Awake
// binds the message handlers and sets registered_, and OnDestroy removes the same bindings. The
// bingo handler writes mostly outside its own object, to Player, Room and GameManager's
// userListArr. A picture goes from SetUserIcon or SetRobotIcon through a URL builder, which
// encodes the id with PercentEncodeSegment, into the shared routine ShowIcon.
std::string PercentEncodeSegment(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // The byte is read as unsigned so that values above 127 give table indexes of 0 to 15 and not
    // negative ones. A slash, 0x2F, becomes %2F, and a two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// --- UpdateRoomInformation.

void UpdateRoomInformation::Awake() {
    // Each binding made here needs its counterpart in OnDestroy, or the handler table would keep a
    // callback into a destroyed component.
    NetEventHandler::AddNetEvent(PackCommand::GC_UpdatePeopleAndCard_Ret,
                                 PackageEventHandler::Bind(this, &UpdateRoomInformation::UpdateGetRoomInformation));
    NetEventHandler::AddNetEvent(PackCommand::CC_LocalBingoRet,
                                 PackageEventHandler::Bind(this, &UpdateRoomInformation::RefreshBingosFromServer));
    NetEventHandler::AddNetEvent(PackCommand::CC_LocalNewGameStart,
                                 PackageEventHandler::Bind(this, &UpdateRoomInformation::StartGame));
    NetEventHandler::AddNetEvent(
        PackCommand::CC_RefreshUpdateRoomInformationShowUserRankList,
        PackageEventHandler::Bind(this, &UpdateRoomInformation::RefreshUpdateRoomInformationShowUserRankList));
    registered_ = true;
    textModelPrefab = engine::Resources::Load<engine::ViewTemplate>("BingoListTextModel");
}

void UpdateRoomInformation::OnDestroy() {
    // Nothing is removed if Awake never ran, and clearing the flag below makes a second call do
    // nothing.
    if (!registered_) return;
    // Removal passes freshly built handlers, so it relies on two bindings of the same object and
    // method comparing equal.
    NetEventHandler::RomoveNetEvent(PackCommand::GC_UpdatePeopleAndCard_Ret,
                                    PackageEventHandler::Bind(this, &UpdateRoomInformation::UpdateGetRoomInformation));
    NetEventHandler::RomoveNetEvent(PackCommand::CC_LocalBingoRet,
                                    PackageEventHandler::Bind(this, &UpdateRoomInformation::RefreshBingosFromServer));
    NetEventHandler::RomoveNetEvent(PackCommand::CC_LocalNewGameStart,
                                    PackageEventHandler::Bind(this, &UpdateRoomInformation::StartGame));
    NetEventHandler::RomoveNetEvent(
        PackCommand::CC_RefreshUpdateRoomInformationShowUserRankList,
        PackageEventHandler::Bind(this, &UpdateRoomInformation::RefreshUpdateRoomInformationShowUserRankList));
    registered_ = false;
}

void UpdateRoomInformation::UpdateGetRoomInformation(const PackagePtr& pack) {
    if (!pack) return;
    pack->Reset();
    PackageReader r(*pack);
    std::int32_t a = 0, b = 0, c = 0;
    if (!(r.Int(a) && r.Int(b) && r.Int(c))) engine::Log::Error("UpdateGetRoomInformation 503: " + r.error());
}

void UpdateRoomInformation::RefreshBingosFromServer(const PackagePtr& pack) {
    if (!pack) return;
    pack->ResetLocalMessage();
    PackageReader r(*pack);
    std::int32_t winner = 0, dupTest = 0, rank = 0, iconId = 0, bingoNum = 0;
    std::string name, icon;
    // The chain reads the fields in message order and stops at the first failure. All of them land
    // in locals, so shared state is first touched after the last read has succeeded.
    if (!(r.Int(winner) && r.Int(dupTest) && r.Int(rank) && r.String(name) && r.String(icon) && r.Int(iconId) &&
          r.Int(bingoNum))) {
        engine::Log::Error("RefreshBingosFromServer 1019: 消息不完整，整条丢弃 (" + r.error() + ")");
        return;
    }
    // The count selects the clip, so 3 plays Bingo3_effect. Other counts, or a missing AppAudio,
    // stay silent while the rest of the handler still runs.
    if (bingoNum >= 1 && bingoNum <= 10)
        if (AppAudio* audio = AppAudio::Get()) audio->PlayAudio(1, "Bingo" + std::to_string(bingoNum) + "_effect", false);
    const bool own = static_cast<std::int64_t>(winner) == Player::pid;
    if (own) {
        auto& ranks = Player::bingoRankDict;
        const bool seen = std::any_of(ranks.begin(), ranks.end(), [dupTest](const auto& e) { return e.second == dupTest; });
        if (!seen) ranks[static_cast<std::int32_t>(ranks.size()) + 1] = rank;
    }
    // These two are overwritten by every complete announcement, whoever won, unlike bingoRankDict,
    // which takes ranks of the local player.
    Player::lastBingoRank = rank;
    Room::bingoNum = bingoNum;
    engine::Log::Info("收到服务器bingo消息： rankNum:" + std::to_string(rank) + "  bingoUserName:" + name +
                      "  bingoUserIcon:" + icon + "  boingoIconId:" + std::to_string(iconId) +
                      "  bingoNum:" + std::to_string(bingoNum) + "  bingoUserIcon:" + icon);
    // Without a GameManager the list row is dropped, but the values above are already stored. For
    // the local player the row takes Player::iconFBId in place of the icon in the message.
    if (GameManager* gm = GameManager::Instance.get()) {
        gm->userListArr.push_back({{"rankNum", std::to_string(rank)},
                                   {"nickName", name},
                                   {"icon", own ? Player::iconFBId : icon},
                                   {"iconId", std::to_string(iconId)}});
    }
}

void UpdateRoomInformation::StartGame(const PackagePtr&) {
    engine::Log::Info("倒计时完，游戏开始 -- UpdateRoomInformation");
    // An entry can be empty if its object was destroyed elsewhere, so each is tested before
    // Destroy.
    for (auto& obj : textModelArr)
        if (obj) engine::Destroy(obj.get());
    textModelArr.clear();
}

void UpdateRoomInformation::StartNewRoundOfGames(const PackagePtr&) {
    engine::Log::Info("整轮游戏阶段重新开始--UpdateRoomInformation");
}

void UpdateRoomInformation::ShowObjectWithAnimation(engine::GameObject* obj, engine::Vector3 target,
                                                    std::function<void()> callback) {
    // A null object ends the call without running the callback, so a caller must not wait on it in
    // that case.
    if (!obj) {
        engine::Log::Info("+++" + gameObject()->name());
        return;
    }
    engine::Tweens::Move(obj->transform(), target, 0.2f)
        .SetEase(engine::Ease::Linear)
        .SetUpdate(true)
        .OnComplete([callback] {
            // An empty std::function throws when called, so this test is what lets callers pass no
            // callback. The capture is by copy because the tween finishes after the method has
            // returned.
            if (callback) callback();
        });
}

// The object is left at zero scale. Hiding or destroying it, and restoring its scale before it is
// shown again, falls to the callback or the caller.
void UpdateRoomInformation::HiddenObjWithSmallAnimation(engine::GameObject* obj, std::function<void()> callback) {
    if (!obj) return;
    engine::Tweens::Scale(obj->transform(), engine::Vector3::zero(), 0.5f)
        .SetEase(engine::Ease::Linear)
        .SetUpdate(true)
        .OnComplete([callback] {
            if (callback) callback();
        });
}

std::string UpdateRoomInformation::UserIconUrl(const std::string& fbId) {
    return "https://graph.facebook.com/" + PercentEncodeSegment(fbId) + "/picture?type=large";
}

// The row's iconUrl is joined as it stands, with no slash added, and the extension is appended
// here, so iconName comes without one. The empty result is what makes ShowIcon log and stop.
std::string UpdateRoomInformation::RobotIconUrl(const std::string& iconName) {
    auto row = csvIpModel::GetFirstModel();
    if (!row) return {};
    return row->iconUrl + PercentEncodeSegment(iconName) + ".jpg";
}

engine::Routine UpdateRoomInformation::SetUserIcon(std::string fbId, engine::Image* image) {
    return ShowIcon(UserIconUrl(fbId), image);
}

engine::Routine UpdateRoomInformation::SetRobotIcon(std::string iconName, engine::Image* image) {
    return ShowIcon(RobotIconUrl(iconName), image);
}

// Both parameters are taken by value so that they live in the coroutine's own frame across the
// wait. The Ref also lets the routine notice that the image was destroyed during the download.
engine::Routine UpdateRoomInformation::ShowIcon(std::string url, engine::Ref<engine::Image> image) {
    if (url.empty()) {
        engine::Log::Error("SetRobotIcon: 没有服务器地址表的第 1 行");
        co_return;
    }
    auto request = engine::WebRequest::Get(url);
    request->Send();
    co_await request;
    // On a failed request the image keeps the picture it had.
    if (request->isError() || !image) co_return;
    auto texture = std::make_shared<engine::Texture2D>();
    if (!texture->LoadImage(request->text())) {
        engine::Log::Error("SetRobotIcon: 图片无法解码 " + url);
        co_return;
    }
    // The rectangle spans the whole texture, so a 200 by 100 picture gives 0, 0, 200, 100.
    const engine::TextureRect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    if (auto sprite = engine::Sprite::Create(texture, rect, 0, 0)) image->SetSprite(sprite);
}

// --- GameOverControl.

void GameOverControl::Awake() {
    NetEventHandler::AddNetEvent(PackCommand::CC_GameOver, PackageEventHandler::Bind(this, &GameOverControl::GameOver));
    registered_ = true;
}

void GameOverControl::OnDestroy() {
    if (!registered_) return;
    NetEventHandler::RomoveNetEvent(PackCommand::CC_GameOver, PackageEventHandler::Bind(this, &GameOverControl::GameOver));
    registered_ = false;
}

namespace {
void ResetMarker(engine::GameObject* card) {
    engine::GameObject* bingo = card->FindChild("bg/Bingo");
    // The child count is tested before GetChild(0). Any missing link in the chain ends as a null
    // image, so one error path covers them all.
    engine::GameObject* marker = bingo && bingo->childCount() > 0 ? bingo->GetChild(0) : nullptr;
    engine::Image* image = marker ? marker->GetComponent<engine::Image>() : nullptr;
    if (!image) {
        engine::Log::Error("GameOverControl: 卡片 " + card->name() + " 没有 bg/Bingo 标记，跳过");
        return;
    }
    // The marker is reset to almost transparent black but stays active and a raycast target, so it
    // can still be hit by touches.
    image->SetColor({0, 0, 0, 0.01f});
    image->raycastTarget = true;
    marker->SetActive(true);
}
}  // namespace

void GameOverControl::GameOver(const PackagePtr&) {
    // The list is rebuilt from nothing on each game over, and without CenterObj it stays empty.
    CardArr.clear();
    if (!CenterObj) {
        engine::Log::Error("GameOverControl: 没有 CenterObj");
        return;
    }
    // The centre cards are gathered before the side cards move in, otherwise the moved ones would
    // be collected twice. With three children the order is 2, 1, 0.
    for (int i = CenterObj->childCount() - 1; i >= 0; --i) {
        engine::GameObject* card = CenterObj->GetChild(i);
        ResetMarker(card);
        CardArr.emplace_back(card);
    }
    engine::GameObject* side = LeftObj ? LeftObj->FindChild("CardContent") : nullptr;
    if (!side) return;
    // SetParent takes the card out of side, so the walk has to run from the end. Going upwards
    // over A, B, C, moving A would shift B to index 0 and the next step would take C, skipping B.
    for (int i = side->childCount() - 1; i >= 0; --i) {
        engine::GameObject* card = side->GetChild(i);
        ResetMarker(card);
        CardArr.emplace_back(card);
        card->transform()->SetParent(CenterObj->transform(), true);
    }
}

}  // namespace bingo
