// The friends popup: UIFriends (three tabs and a close button), the collect tab Friend_CollectGift (371 gift
// list, 366 collect, 367 refresh), the send tab Friend_SendGift (368/369 who was given a gift, 364 send,
// 367 sent), the invite button Friend_Invite and the Facebook sign-in tip FBLogInTips_ForFriend. With
// GameManager.isTestFriendModel the two tabs use local sample data and local results instead of the
// server, read at the moment of each decision. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "net/Package.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Button;
class GameObject;
class Sprite;
}  // namespace engine

namespace bingo {

struct ShowGiftModel {
    std::int32_t id = 0;
    std::string fbId;
    std::int32_t itemType = 0;  // 0 tickets, 1 power
    std::int32_t itemNum = 0;
};
using ShowGiftModelPtr = std::shared_ptr<ShowGiftModel>;

struct SendGiftModel {
    std::string fbId;
    bool isSelect = false;
    engine::Ref<engine::GameObject> itemObj;
};
using SendGiftModelPtr = std::shared_ptr<SendGiftModel>;

// Reads the current test switch of the application object (true without one).
bool IsTestFriendModel();

class Friend_CollectGift : public engine::Cloneable<Friend_CollectGift> {
public:
    // In row order.
    std::vector<std::pair<ShowGiftModelPtr, engine::Ref<engine::GameObject>>> ShowGiftDic;
    engine::Ref<engine::GameObject> ItemPrefabObj;
    engine::Ref<engine::GameObject> ContentObj;
    std::shared_ptr<engine::Sprite> ticketSp;
    std::shared_ptr<engine::Sprite> powerSp;
    engine::Ref<engine::GameObject> CollectTipsModel;
    engine::Ref<engine::Button> CollectTipsModel_CloseBtn;
    engine::Ref<engine::Button> collectAllBtn;
    engine::Ref<engine::GameObject> CollectTipsModel_TicketModel;
    engine::Ref<engine::GameObject> CollectTipsModel_PowerModel;

    Friend_CollectGift() = default;
    Friend_CollectGift(const Friend_CollectGift& other);

    // 371: appends a row per record; a count the bytes left cannot hold refuses the message (logged).
    void GetGiftList(const PackagePtr& pack);
    // 367: asks for fresh user information.
    void GetGift_FriendsSend(const PackagePtr& pack);
    void AddItemWithShowModel(const ShowGiftModelPtr& model);
    // Outside test mode 366 {1, 1, id} goes first; then the row goes and the result panel shows its amount.
    void CollectOne(const ShowGiftModelPtr& model);
    void CollectAllBtnClick();
    void SetCollectTipsModelData(std::int32_t ticketNum, std::int32_t powerNum);
    void ShowTestView();
    void SetUserIcon(const std::string& UserFBId, engine::GameObject* userIconObj);

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine DownloadIcon(std::string fbId, engine::Ref<engine::GameObject> obj);
    bool registered_ = false;
};

class Friend_SendGift : public engine::Cloneable<Friend_SendGift> {
public:
    engine::Ref<engine::Button> ticketBtn;
    engine::Ref<engine::Button> powerBtn;
    std::int32_t index = 1;  // 1 tickets, 2 power
    engine::Ref<engine::GameObject> FriendView;
    std::vector<std::string> hasSendGiftFBId_Arr;
    bool isGetHasSendGiftFBIdFromServer = false;
    std::vector<std::pair<SendGiftModelPtr, engine::Ref<engine::GameObject>>> ShowDic;  // row order
    engine::Ref<engine::GameObject> ItemPrefabObj;
    engine::Ref<engine::GameObject> ScrollContentObj;
    engine::Ref<engine::Button> SendBtn;
    std::int32_t select_type = 0;
    engine::Ref<engine::Button> SelectAllBtn;
    std::shared_ptr<engine::Sprite> SelectSp;
    std::shared_ptr<engine::Sprite> UnSelectSp;
    engine::Ref<engine::GameObject> SendSuccessModel;
    engine::Ref<engine::Button> SendSuccessModel_CloseBtn;
    std::vector<SendGiftModelPtr> SendGiftArr;

    Friend_SendGift() = default;
    Friend_SendGift(const Friend_SendGift& other);

    void TicketBtnClick();
    void PowerBtnClick();
    void ShowFriendsView();
    void SendBtnClick();
    void SelectAllBtnClick();
    void RefreshSelectState(const SendGiftModelPtr& model, engine::GameObject* row);
    void AddItemWithShowModel(const SendGiftModelPtr& model);
    void AddTestData();
    // 369: a count the bytes left cannot hold refuses the message (logged).
    void GetHasSendGiftFriends(const PackagePtr& pack);
    void GetGift_FriendsSend(const PackagePtr& pack);
    void OnGotFBFriendInGame(const std::string& result);

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void RemoveRow(const SendGiftModelPtr& model);
    bool registered_ = false;
};

class UIFriends : public engine::Cloneable<UIFriends> {
public:
    engine::Ref<engine::GameObject> button_a, button_b, button_c;
    engine::Ref<engine::GameObject> friends, send, collect;
    bool isConnect = false;
    engine::Ref<engine::GameObject> getBG;

    void OnButton_A();
    void OnButton_B();
    void OnButton_C();
    void OnButtonFacebook();
    void FBLoginSuccess();
    void OnButton_X();
    void Sta();

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Start() override;

private:
    void ShowTab(int tab);
};

class FBLogInTips_ForFriend : public engine::Cloneable<FBLogInTips_ForFriend> {
public:
    engine::Ref<engine::GameObject> ShowModel_AfterFBLogin;
    engine::Ref<engine::Button> loginBtn;

    void OnLoginButton();
    void LogSuccess();
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Start() override;
};

class Friend_Invite : public engine::Cloneable<Friend_Invite> {
public:
    static constexpr const char* kInviteMessage = "test GetFriend()  ";
    engine::Ref<engine::Button> InviteBtn;

    void Click();
    void OnFBInvitedSucceed(const std::string& result);
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Start() override;
};

}  // namespace bingo
