// The friends popup's tabs: gift rows, their collect and send requests, the test mode's local results, the
// tab switching, the Facebook sign-in tip and the invite button.
#include "accounts/FriendGifts.h"

#include "accounts/AvatarUpload.h"
#include "accounts/FBMgr.h"
#include "accounts/LoadHeadIcon.h"
#include "base/Player.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "hall/MidCanvasControl.h"
#include "net/AppServices.h"
#include "net/NetEventHandler.h"
#include "startup/GameManager.h"
#include "startup/LoginHooks.h"
#include "ui/AppAudio.h"

#include <algorithm>

namespace bingo {
namespace {

// Bytes a record of 371 takes at least: id, an empty Facebook id (2-byte count), type and amount.
constexpr std::int64_t kMinGiftRecord = 4 + 2 + 4 + 4;
// A lone string still carries its 2-byte count when it is empty, so a message claiming 5 ids needs
// at least 10 bytes after the count.
constexpr std::int64_t kMinFbIdRecord = 2;

// Signed 64-bit result: a read position past the end gives a negative number instead of a huge
// one, and CountFits then refuses even a count of 0.
std::int64_t BytesLeft(const Package& p) {
    return static_cast<std::int64_t>(p.m_Buffer.GetDataCount()) - p.m_iPosition;
}

// A count read from the wire must fit the bytes that follow it.
bool CountFits(const Package& p, std::int32_t n, std::int64_t minRecord, const char* what) {
    // The product is taken in 64 bits because a hostile or damaged count could overflow 32 bits:
    // 200,000,000 gift records of 14 bytes are 2,800,000,000. With 28 bytes left, 2 gifts pass and
    // 3 (42 bytes) are refused. This is a lower bound only, since longer strings need more room
    // than the minimum.
    if (n >= 0 && static_cast<std::int64_t>(n) * minRecord <= BytesLeft(p)) return true;
    engine::Log::Error(std::string(what) + ": refused count " + std::to_string(n) + " with " +
                       std::to_string(BytesLeft(p)) + " bytes left");
    return false;
}

void PlayClick() {
    if (AppAudio* audio = AppAudio::Get()) audio->PlayNewAudio(1, "Click_effect", false, 1.0f);
}

// An empty reference is skipped, so a view with an unassigned part loses that part and the rest of
// the caller still runs.
void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}

void OnClick(const engine::Ref<engine::Button>& button, std::function<void()> fn) {
    if (button) button->onClick.AddListener(std::move(fn));
}

}  // namespace

// Without a GameManager the collect and send clicks settle locally and send no request.
bool IsTestFriendModel() {
    GameManager* gm = GameManager::Instance.get();
    return !gm || gm->isTestFriendModel;
}

// ---- collect tab ----

Friend_CollectGift::Friend_CollectGift(const Friend_CollectGift& other)
    : engine::Cloneable<Friend_CollectGift>(other),
      ItemPrefabObj(other.ItemPrefabObj),
      ContentObj(other.ContentObj),
      ticketSp(other.ticketSp),
      powerSp(other.powerSp),
      CollectTipsModel(other.CollectTipsModel),
      CollectTipsModel_CloseBtn(other.CollectTipsModel_CloseBtn),
      collectAllBtn(other.collectAllBtn),
      CollectTipsModel_TicketModel(other.CollectTipsModel_TicketModel),
      CollectTipsModel_PowerModel(other.CollectTipsModel_PowerModel) {}

// Runs on a clone, whose references still point at the source's objects until they are mapped to
// the copies. The row list is not copied, so a clone starts without gifts, and the two sprites are
// shared assets that need no mapping.
void Friend_CollectGift::RemapReferences(const engine::CloneMap& map) {
    ItemPrefabObj = map.Map(ItemPrefabObj);
    ContentObj = map.Map(ContentObj);
    CollectTipsModel = map.Map(CollectTipsModel);
    CollectTipsModel_CloseBtn = map.Map(CollectTipsModel_CloseBtn);
    collectAllBtn = map.Map(collectAllBtn);
    CollectTipsModel_TicketModel = map.Map(CollectTipsModel_TicketModel);
    CollectTipsModel_PowerModel = map.Map(CollectTipsModel_PowerModel);
}

// Must stay paired with OnDestroy: each event added here is removed there with the same command
// and method.
void Friend_CollectGift::Awake() {
    NetEventHandler::AddNetEvent(PackCommand::SC_GetGiftList, PackageEventHandler::Bind(this, &Friend_CollectGift::GetGiftList));
    NetEventHandler::AddNetEvent(PackCommand::SC_GetGift_FriendsSend,
                                 PackageEventHandler::Bind(this, &Friend_CollectGift::GetGift_FriendsSend));
    registered_ = true;
}

// The handlers are bound afresh for removal, so they are matched by object and method and not by a
// stored handle. An event left registered would call into a destroyed component.
void Friend_CollectGift::OnDestroy() {
    if (!registered_) return;
    NetEventHandler::RomoveNetEvent(PackCommand::SC_GetGiftList, PackageEventHandler::Bind(this, &Friend_CollectGift::GetGiftList));
    NetEventHandler::RomoveNetEvent(PackCommand::SC_GetGift_FriendsSend,
                                    PackageEventHandler::Bind(this, &Friend_CollectGift::GetGift_FriendsSend));
    registered_ = false;
}

void Friend_CollectGift::Start() {
    ShowGiftDic.clear();
    // The listeners hold a checked reference instead of a bare this, because a click may come
    // after the component is gone.
    engine::Ref<Friend_CollectGift> self(this);
    OnClick(collectAllBtn, [self] {
        if (self) self->CollectAllBtnClick();
    });
    OnClick(CollectTipsModel_CloseBtn, [self] {
        if (self) SetActive(self->CollectTipsModel, false);
    });
    // Comes after the list is cleared, otherwise the sample rows would lose their entries and
    // their collect buttons would do nothing.
    if (IsTestFriendModel()) ShowTestView();
}

// Eight ticket gifts of 100 with ids 0 to 7, so collecting all of them shows "x800" on the ticket
// line and hides the power line.
void Friend_CollectGift::ShowTestView() {
    for (std::int32_t id = 0; id < 8; ++id) AddItemWithShowModel(std::make_shared<ShowGiftModel>(ShowGiftModel{id, "", 0, 100}));
}

void Friend_CollectGift::GetGiftList(const PackagePtr& pack) {
    if (!pack) return;
    pack->Reset();
    const std::int32_t n = pack->ReadInt();
    if (!CountFits(*pack, n, kMinGiftRecord, "SC_GetGiftList")) return;
    std::vector<ShowGiftModelPtr> gifts;
    for (std::int32_t i = 0; i < n; ++i) {
        auto gift = std::make_shared<ShowGiftModel>();
        // The reads follow the wire order id, Facebook id, type, amount; swapping two of them
        // shifts everything after them.
        gift->id = pack->ReadInt();
        gift->fbId = pack->ReadString();
        gift->itemType = pack->ReadInt();
        gift->itemNum = pack->ReadInt();
        gifts.push_back(std::move(gift));
    }
    // Rows are built only after the whole message has been read, which keeps parsing apart from
    // changes to the view.
    for (const auto& gift : gifts) AddItemWithShowModel(gift);
}

// The reply body is not needed: CollectOne has already removed its row, and the new balances come
// with the refreshed player information. The send tab listens to the same command for its own
// rows.
void Friend_CollectGift::GetGift_FriendsSend(const PackagePtr& /*pack*/) {
    if (GameManager* gm = GameManager::Instance.get()) gm->RefreshPlayerInfo();
}

void Friend_CollectGift::AddItemWithShowModel(const ShowGiftModelPtr& model) {
    // A gift that cannot get a row is not listed in ShowGiftDic either, so collecting all leaves
    // it out of both the request and the totals.
    if (!model || !ItemPrefabObj || !ContentObj) return;
    engine::GameObject* row = engine::Instantiate(ItemPrefabObj.get(), ContentObj->transform());
    // The copy takes over the template's active state, so a template kept hidden would otherwise
    // give a hidden row.
    row->SetActive(true);
    if (engine::Transform* icon = row->transform()->Find("BgImage/ItemIconImage")) {
        if (auto* image = icon->gameObject()->GetComponent<engine::Image>()) {
            // Only the power icon resizes the image to its sprite; the ticket icon keeps the size
            // set in the template. Any other type leaves the template's own icon in place.
            if (model->itemType == 1) {
                image->SetSprite(powerSp);
                image->SetNativeSize();
            } else if (model->itemType == 0) {
                image->SetSprite(ticketSp);
            }
        }
    }
    if (engine::Transform* collect = row->transform()->Find("BgImage/CollectButton")) {
        if (auto* button = collect->gameObject()->GetComponent<engine::Button>()) {
            engine::Ref<Friend_CollectGift> self(this);
            // The click captures the gift and not its position, because positions shift whenever
            // an earlier row is erased.
            button->onClick.AddListener([self, model] {
                if (!self) return;
                const auto& dic = self->ShowGiftDic;
                // A click on a gift that has already been taken finds no entry, so it sends
                // nothing and shows no second result.
                if (std::any_of(dic.begin(), dic.end(), [&](const auto& e) { return e.first == model; })) self->CollectOne(model);
            });
        }
    }
    ShowGiftDic.emplace_back(model, row);
}

// Finds the gift by pointer and not by id. The argument must not be a reference to the pointer
// stored in ShowGiftDic, because it is still read after that entry is erased; the row's listener
// passes its own captured copy.
void Friend_CollectGift::CollectOne(const ShowGiftModelPtr& model) {
    auto it = std::find_if(ShowGiftDic.begin(), ShowGiftDic.end(), [&](const auto& e) { return e.first == model; });
    if (it == ShowGiftDic.end()) return;
    if (!IsTestFriendModel()) {
        // The server is told before the row goes, so a collected gift is not shown again by the next list.
        Package p(PackCommand::CS_GetGift_FriendsSend);
        // The layout is the one CollectAllBtnClick uses: a 1, the number of ids, then the ids.
        // Gift 7 therefore goes out as 1, 1, 7.
        p.Write(static_cast<std::int32_t>(1));
        p.Write(static_cast<std::int32_t>(1));
        p.Write(model->id);
        AppServices::SendOnHall(p);
    }
    if (it->second) engine::Destroy(it->second.get());
    ShowGiftDic.erase(it);
    // One of the two amounts is 0, which hides that line of the result panel.
    if (model->itemType == 0) SetCollectTipsModelData(model->itemNum, 0);
    else SetCollectTipsModelData(0, model->itemNum);
    SetActive(CollectTipsModel, true);
}

void Friend_CollectGift::CollectAllBtnClick() {
    std::vector<std::int32_t> ids;
    std::int32_t tickets = 0, power = 0;
    // One pass gathers the ids in row order and the totals per type: two ticket gifts of 100 and
    // one power gift of 30 give 200 and 30.
    for (const auto& [gift, row] : ShowGiftDic) {
        ids.push_back(gift->id);
        if (gift->itemType == 0) tickets += gift->itemNum;
        else if (gift->itemType == 1) power += gift->itemNum;
    }
    if (!IsTestFriendModel()) {
        Package p(PackCommand::CS_GetGift_FriendsSend);
        p.Write(static_cast<std::int32_t>(1));
        p.Write(static_cast<std::int32_t>(ids.size()));
        for (std::int32_t id : ids) p.Write(id);
        AppServices::SendOnHall(p);
        return;
    }
    // Local result for test mode. The row objects are destroyed before the list is cleared, since
    // the list holds the references needed to reach them.
    for (const auto& [gift, row] : ShowGiftDic) {
        if (row) engine::Destroy(row.get());
    }
    ShowGiftDic.clear();
    SetCollectTipsModelData(tickets, power);
    SetActive(CollectTipsModel, true);
}

// Fills the panel's two lines without opening the panel; callers do that afterwards. With 100 and
// 0 the ticket line reads "x100" and the power line is hidden.
void Friend_CollectGift::SetCollectTipsModelData(std::int32_t ticketNum, std::int32_t powerNum) {
    const auto line = [](const engine::Ref<engine::GameObject>& go, std::int32_t amount) {
        if (!go) return;
        go->SetActive(amount > 0);
        // The amount text sits on the second child. A line with fewer than two children is still
        // shown but keeps its text, and the check keeps GetChild(1) within range.
        if (amount <= 0 || go->transform()->childCount() < 2) return;
        if (auto* text = go->transform()->GetChild(1)->gameObject()->GetComponent<engine::Text>())
            text->SetText("x" + std::to_string(amount));
    };
    line(CollectTipsModel_TicketModel, ticketNum);
    line(CollectTipsModel_PowerModel, powerNum);
}

void Friend_CollectGift::SetUserIcon(const std::string& UserFBId, engine::GameObject* userIconObj) {
    StartRoutine(DownloadIcon(UserFBId, userIconObj));
}

// Both parameters are held by value because the routine outlives the call that started it: a
// reference to the caller's string could dangle after the wait, and the target object may be
// destroyed meanwhile.
engine::Routine Friend_CollectGift::DownloadIcon(std::string fbId, engine::Ref<engine::GameObject> obj) {
    // The id becomes part of a web address, so it must pass the file name check before any request
    // is made. A non-empty answer is the reason for refusal.
    if (const std::string why = LoadHeadIcon::CheckFileName(fbId); !why.empty()) {
        engine::Log::Error("Friend_CollectGift.SetUserIcon: refused Facebook id \"" + fbId + "\": " + why);
        co_return;
    }
    auto request = engine::WebRequest::GetTexture(FacebookAvatar::PictureUrl(fbId));
    request->Send();
    co_await request;
    if (request->isError()) {
        engine::Log::Warning(request->error());
        co_return;
    }
    const auto& picture = request->texture();
    auto sprite = engine::Sprite::Create(
        picture, {0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())}, 0.0f, 0.0f);
    // Stored before the target is checked, so the player's icon is updated even when the image
    // that asked for it is gone. If downloads overlap, the last one to finish sets it.
    Player::UserFBIconSp = sprite;
    if (obj) {
        if (auto* image = obj->GetComponent<engine::Image>()) image->SetSprite(sprite);
    }
}

// ---- send tab ----

Friend_SendGift::Friend_SendGift(const Friend_SendGift& other)
    : engine::Cloneable<Friend_SendGift>(other),
      ticketBtn(other.ticketBtn),
      powerBtn(other.powerBtn),
      index(other.index),
      FriendView(other.FriendView),
      ItemPrefabObj(other.ItemPrefabObj),
      ScrollContentObj(other.ScrollContentObj),
      SendBtn(other.SendBtn),
      select_type(other.select_type),
      SelectAllBtn(other.SelectAllBtn),
      SelectSp(other.SelectSp),
      UnSelectSp(other.UnSelectSp),
      SendSuccessModel(other.SendSuccessModel),
      SendSuccessModel_CloseBtn(other.SendSuccessModel_CloseBtn) {}

// Maps the scene objects of a clone onto its own copies. The two sprites are shared and stay as
// they are, while rows, pending gifts and the server's id list are not copied and start empty.
void Friend_SendGift::RemapReferences(const engine::CloneMap& map) {
    ticketBtn = map.Map(ticketBtn);
    powerBtn = map.Map(powerBtn);
    FriendView = map.Map(FriendView);
    ItemPrefabObj = map.Map(ItemPrefabObj);
    ScrollContentObj = map.Map(ScrollContentObj);
    SendBtn = map.Map(SendBtn);
    SelectAllBtn = map.Map(SelectAllBtn);
    SendSuccessModel = map.Map(SendSuccessModel);
    SendSuccessModel_CloseBtn = map.Map(SendSuccessModel_CloseBtn);
}

void Friend_SendGift::Awake() {
    NetEventHandler::AddNetEvent(PackCommand::SC_GetHasSendGiftFriends,
                                 PackageEventHandler::Bind(this, &Friend_SendGift::GetHasSendGiftFriends));
    // The collect tab registers for this command too, so one reply can reach both tabs.
    NetEventHandler::AddNetEvent(PackCommand::SC_GetGift_FriendsSend,
                                 PackageEventHandler::Bind(this, &Friend_SendGift::GetGift_FriendsSend));
    registered_ = true;
}

// Mirrors Awake. The flag makes this a no-op for a component whose Awake never ran and for a
// second call.
void Friend_SendGift::OnDestroy() {
    if (!registered_) return;
    NetEventHandler::RomoveNetEvent(PackCommand::SC_GetHasSendGiftFriends,
                                    PackageEventHandler::Bind(this, &Friend_SendGift::GetHasSendGiftFriends));
    NetEventHandler::RomoveNetEvent(PackCommand::SC_GetGift_FriendsSend,
                                    PackageEventHandler::Bind(this, &Friend_SendGift::GetGift_FriendsSend));
    registered_ = false;
}

void Friend_SendGift::Start() {
    engine::Ref<Friend_SendGift> self(this);
    OnClick(ticketBtn, [self] {
        if (self) self->TicketBtnClick();
    });
    OnClick(powerBtn, [self] {
        if (self) self->PowerBtnClick();
    });
    OnClick(SendBtn, [self] {
        if (self) self->SendBtnClick();
    });
    OnClick(SelectAllBtn, [self] {
        if (self) self->SelectAllBtnClick();
    });
    // Leaves the success panel by undoing ShowFriendsView: the friend list goes and the ticket and
    // power buttons return for the next choice.
    OnClick(SendSuccessModel_CloseBtn, [self] {
        if (!self) return;
        SetActive(self->SendSuccessModel, false);
        if (self->ticketBtn) self->ticketBtn->gameObject()->SetActive(true);
        if (self->powerBtn) self->powerBtn->gameObject()->SetActive(true);
        SetActive(self->FriendView, false);
    });
    if (IsTestFriendModel()) AddTestData();
}

// Asks on each opening of the tab, because OnDisable drops the previous answer. Without a Facebook
// sign-in no request goes out.
void Friend_SendGift::OnEnable() {
    if (Player::isFBLogin) AppServices::SendOnHall(Package(PackCommand::CS_GetHasSendGiftFriends));
}

void Friend_SendGift::OnDisable() {
    hasSendGiftFBId_Arr.clear();
    isGetHasSendGiftFBIdFromServer = false;
}

void Friend_SendGift::AddTestData() {
    const std::string fbId = engine::Prefs::GetString("UserFBId");
    // The three rows share one Facebook id but each has its own model. Rows are told apart by
    // model pointer, so ticking or removing one leaves the other two alone.
    for (int i = 0; i < 3; ++i) AddItemWithShowModel(std::make_shared<SendGiftModel>(SendGiftModel{fbId, false, nullptr}));
}

// First of two steps: the server's id list is stored, then the Facebook friends are requested, and
// their callback opens the friend view.
void Friend_SendGift::GetHasSendGiftFriends(const PackagePtr& pack) {
    if (!pack) return;
    pack->Reset();
    const std::int32_t n = pack->ReadInt();
    if (!CountFits(*pack, n, kMinFbIdRecord, "SC_GetHasSendGiftFriends")) return;
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < n; ++i) ids.push_back(pack->ReadString());
    // Set only once all ids are read, so a refused message leaves the earlier list and flag
    // unchanged.
    isGetHasSendGiftFBIdFromServer = true;
    hasSendGiftFBId_Arr = std::move(ids);
    engine::Ref<Friend_SendGift> self(this);
    FBMgr::GetFBFriendInGame([self](const std::string& result) {
        if (self) self->OnGotFBFriendInGame(result);
    });
}

void Friend_SendGift::OnGotFBFriendInGame(const std::string& result) {
    engine::Log::Info("37行  OnGotFBFriendInGame  result:" + result);
    SetActive(FriendView, true);
}

// The choice lives in index until SendBtnClick writes it into the request; both kinds share the
// same friend view.
void Friend_SendGift::TicketBtnClick() {
    index = 1;
    ShowFriendsView();
}

void Friend_SendGift::PowerBtnClick() {
    index = 2;
    ShowFriendsView();
}

// Swaps the two choice buttons for the friend list; the success panel's close button swaps them
// back.
void Friend_SendGift::ShowFriendsView() {
    SetActive(FriendView, true);
    if (ticketBtn) ticketBtn->gameObject()->SetActive(false);
    if (powerBtn) powerBtn->gameObject()->SetActive(false);
}

// Draws the tick from the model, which holds the real state. Change isSelect first and then call
// this, or the row shows the old value.
void Friend_SendGift::RefreshSelectState(const SendGiftModelPtr& model, engine::GameObject* row) {
    if (!model || !row) return;
    if (engine::Transform* tick = row->transform()->Find("BgImage/SelectButton/SelectImage")) tick->gameObject()->SetActive(model->isSelect);
}

void Friend_SendGift::AddItemWithShowModel(const SendGiftModelPtr& model) {
    if (!model || !ItemPrefabObj || !ScrollContentObj) return;
    engine::GameObject* row = engine::Instantiate(ItemPrefabObj.get(), ScrollContentObj->transform());
    row->SetActive(true);
    // Brings the copy in line with its model at once, since the template's tick may be left on or
    // off.
    RefreshSelectState(model, row);
    if (engine::Transform* select = row->transform()->Find("BgImage/SelectButton")) {
        if (auto* button = select->gameObject()->GetComponent<engine::Button>()) {
            engine::Ref<Friend_SendGift> self(this);
            engine::Ref<engine::GameObject> rowRef(row);
            button->onClick.AddListener([self, model, rowRef] {
                if (!self) return;
                const auto& dic = self->ShowDic;
                // A row that has been sent and removed must not be toggled any more, so the click
                // first checks that its model is still listed.
                if (std::none_of(dic.begin(), dic.end(), [&](const auto& e) { return e.first == model; })) return;
                model->isSelect = !model->isSelect;
                self->RefreshSelectState(model, rowRef.get());
            });
        }
    }
    model->itemObj = row;
    ShowDic.emplace_back(model, row);
}

// Flips between all and none by select_type, not by the ticks themselves. From 0 the first click
// ticks every row and stores 1; if one row is then unticked by hand, the next click still reads 1
// and clears the rest.
void Friend_SendGift::SelectAllBtnClick() {
    const bool tick = select_type != 1;
    select_type = tick ? 1 : 0;
    if (SelectAllBtn) {
        if (engine::Transform* image = SelectAllBtn->transform()->Find("SelectImage")) image->gameObject()->SetActive(tick);
    }
    for (const auto& [model, row] : ShowDic) {
        model->isSelect = tick;
        RefreshSelectState(model, row.get());
    }
}

// Does nothing for a model that is no longer listed, so repeated calls are harmless. It erases
// from ShowDic, so callers must loop over another list, as they do with SendGiftArr.
void Friend_SendGift::RemoveRow(const SendGiftModelPtr& model) {
    auto it = std::find_if(ShowDic.begin(), ShowDic.end(), [&](const auto& e) { return e.first == model; });
    if (it == ShowDic.end()) return;
    if (it->second) engine::Destroy(it->second.get());
    ShowDic.erase(it);
}

void Friend_SendGift::SendBtnClick() {
    // The selection is rebuilt from the ticks on each click, so nothing is carried over from an
    // earlier request.
    SendGiftArr.clear();
    for (const auto& [model, row] : ShowDic) {
        if (model->isSelect) SendGiftArr.push_back(model);
    }
    Package p(PackCommand::CS_SendGiftToFriends);
    // Wire order is select_type, index, count, ids. Three rows ticked through the select-all
    // button with tickets chosen go out as 1, 1, 3 and three ids; with nothing ticked the count is
    // 0 and no id follows.
    p.Write(select_type);
    p.Write(index);
    p.Write(static_cast<std::int32_t>(SendGiftArr.size()));
    for (const auto& model : SendGiftArr) p.Write(model->fbId);
    if (!IsTestFriendModel()) {
        // SendGiftArr stays filled after sending, because GetGift_FriendsSend uses it to know
        // which rows to remove when the reply comes.
        AppServices::SendOnHall(p);
        return;
    }
    // Test mode has no reply to wait for, so the rows go at once and the success panel opens here.
    for (const auto& model : SendGiftArr) RemoveRow(model);
    SendGiftArr.clear();
    SetActive(SendSuccessModel, true);
}

// Removes the rows remembered by SendBtnClick without reading the reply. With none pending it does
// nothing, which matters because replies to the collect tab's requests arrive here as well.
void Friend_SendGift::GetGift_FriendsSend(const PackagePtr& /*pack*/) {
    for (const auto& model : SendGiftArr) RemoveRow(model);
    SendGiftArr.clear();
}

// ---- popup and small parts ----

void UIFriends::RemapReferences(const engine::CloneMap& map) {
    // Only the popup's own parts are mapped. getBG belongs to the mid canvas and is fetched in
    // Start.
    button_a = map.Map(button_a);
    button_b = map.Map(button_b);
    button_c = map.Map(button_c);
    friends = map.Map(friends);
    send = map.Map(send);
    collect = map.Map(collect);
}

// Without a Facebook sign-in the popup opens through ShowTab, which sets buttons and pages
// together. With one, only the buttons are set and the pages keep the state they have in the view.
void UIFriends::Start() {
    if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) getBG = mid->blackBg;
    if (!Player::isFBLogin) {
        Sta();
        return;
    }
    SetActive(button_a, true);
    SetActive(button_b, false);
    SetActive(button_c, false);
    isConnect = true;
}

void UIFriends::Sta() { ShowTab(0); }

// Shows one button object and its page and hides the other two pairs. A value outside 0 to 2 would
// hide all six.
void UIFriends::ShowTab(int tab) {
    SetActive(button_a, tab == 0);
    SetActive(button_b, tab == 1);
    SetActive(button_c, tab == 2);
    SetActive(friends, tab == 0);
    SetActive(send, tab == 1);
    SetActive(collect, tab == 2);
}

void UIFriends::OnButton_A() {
    PlayClick();
    ShowTab(0);
}
void UIFriends::OnButton_B() {
    PlayClick();
    ShowTab(1);
}
void UIFriends::OnButton_C() {
    PlayClick();
    ShowTab(2);
}

void UIFriends::OnButtonFacebook() {
    PlayClick();
    // The sign-in is reached through a hook that may be unset; the click then only plays its
    // sound.
    if (LoginHooks::TouristFaceBookLoginClick) LoginHooks::TouristFaceBookLoginClick();
}

void UIFriends::FBLoginSuccess() {
    isConnect = true;
    engine::Log::Info("Facebook");
    SetActive(friends, false);
    SetActive(collect, true);
}

void UIFriends::OnButton_X() {
    PlayClick();
    SetActive(getBG, false);
    engine::Destroy(gameObject());
    // Comes last, after the background is hidden, so that hiding it cannot undo what this call
    // switches on for the next popup.
    if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) mid->CloseAndShowNext();
}

void FBLogInTips_ForFriend::RemapReferences(const engine::CloneMap& map) {
    ShowModel_AfterFBLogin = map.Map(ShowModel_AfterFBLogin);
    loginBtn = map.Map(loginBtn);
}

// Picks the starting view from the sign-in state: the signed-in content straight away, or the
// login button.
void FBLogInTips_ForFriend::Start() {
    engine::Ref<FBLogInTips_ForFriend> self(this);
    OnClick(loginBtn, [self] {
        if (self) self->OnLoginButton();
    });
    if (Player::isFBLogin) LogSuccess();
    else if (loginBtn) loginBtn->gameObject()->SetActive(true);
}

void FBLogInTips_ForFriend::OnLoginButton() {
    PlayClick();
    if (LoginHooks::TouristFaceBookLoginClick) LoginHooks::TouristFaceBookLoginClick();
}

void FBLogInTips_ForFriend::LogSuccess() {
    // Without the signed-in content the login button is left as it is, so the tip does not end up
    // empty.
    if (!ShowModel_AfterFBLogin) return;
    ShowModel_AfterFBLogin->SetActive(true);
    if (loginBtn) loginBtn->gameObject()->SetActive(false);
}

void Friend_Invite::RemapReferences(const engine::CloneMap& map) { InviteBtn = map.Map(InviteBtn); }

void Friend_Invite::Start() {
    engine::Ref<Friend_Invite> self(this);
    OnClick(InviteBtn, [self] {
        if (self) self->Click();
    });
}

void Friend_Invite::Click() {
    engine::Ref<Friend_Invite> self(this);
    // The answer may come after the popup is closed, so the callback checks its reference before
    // using the component.
    FBMgr::FBInvite(kInviteMessage, [self](const std::string& result) {
        if (self) self->OnFBInvitedSucceed(result);
    });
}

void Friend_Invite::OnFBInvitedSucceed(const std::string& result) {
    engine::Log::Info("23行 OnFBInvitedSucceed  result:" + result);
}

}  // namespace bingo
