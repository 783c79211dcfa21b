// The game scene's room listeners: Room's shared counters, UpdateRoomInformation (bingo announcements
// 1019, the start of a game 1020, the room update 503, the list refresh 1018, two small tweens and the
// avatar routines for the scripts) and GameOverControl (the game-over reset of every card on 1039).
// Main thread only.
#pragma once

#include "engine/assets/ViewTemplate.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "net/Package.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bingo {

class Room {
public:
    static inline std::int32_t bingoNum = 0, playerNum = 0, cardNum = 0;
    static void ResetStatics() { bingoNum = playerNum = cardNum = 0; }
};
ENGINE_RESET_HOOK(Room);

class UpdateRoomInformation : public engine::Cloneable<UpdateRoomInformation> {
public:
    std::vector<engine::Ref<engine::GameObject>> textModelArr;
    std::shared_ptr<engine::ViewTemplate> textModelPrefab;

    void UpdateGetRoomInformation(const PackagePtr& pack);  // 503
    // 1019; a message too short for its seven fields is refused with an error log and changes nothing.
    void RefreshBingosFromServer(const PackagePtr& pack);
    void StartGame(const PackagePtr& pack);  // 1020
    void RefreshUpdateRoomInformationShowUserRankList(const PackagePtr& pack) { (void)pack; }  // 1018
    void StartNewRoundOfGames(const PackagePtr& pack);

    void ShowObjectWithAnimation(engine::GameObject* obj, engine::Vector3 target, std::function<void()> callback);
    void HiddenObjWithSmallAnimation(engine::GameObject* obj, std::function<void()> callback);
    void InitPos() {}
    void MoveAllToBottom() {}
    void InitObjects() {}
    void CheckStatuWithIndex(std::int32_t index) { (void)index; }

    // The avatar routines: the picture's URL carries the id or name as one percent-encoded path segment.
    engine::Routine SetUserIcon(std::string fbId, engine::Image* image);
    engine::Routine SetRobotIcon(std::string iconName, engine::Image* image);
    static std::string UserIconUrl(const std::string& fbId);
    static std::string RobotIconUrl(const std::string& iconName);  // "" without the address table's row 1

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine ShowIcon(std::string url, engine::Ref<engine::Image> image);
    bool registered_ = false;
};

class GameOverControl : public engine::Cloneable<GameOverControl> {
public:
    engine::Ref<engine::GameObject> CenterObj, LeftObj, RightObj;
    std::vector<engine::Ref<engine::GameObject>> CardArr;

    // Every card back to its starting look, the side cards moved under CenterObj. A card without its
    // "bg/Bingo" marker is logged and still gathered.
    void GameOver(const PackagePtr& pack);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};

// A text as one URL path segment: every byte outside A-Z, a-z, 0-9 and "-._~" percent-encoded.
std::string PercentEncodeSegment(const std::string& text);

}  // namespace bingo
