// The Ready scene's panels and its ways back to the hall.
#include "room/ReadyPanels.h"

#include "base/Player.h"
#include "config/csvBigMapModel.h"
#include "content/ABManager.h"
#include "content/BundleAssets.h"
#include "engine/core/Log.h"
#include "engine/image/Sprite.h"
#include "engine/tween/Tweens.h"
#include "hall/MidCanvasControl.h"
#include "net/NetEventHandler.h"
#include "room/RoomMessages.h"
#include "startup/GameManager.h"
#include "startup/Helper.h"
#include "ui/utilAni.h"

namespace bingo {

namespace {

// Fills the Ready scene's panels from the player's data and the level table and wires their
// buttons; popups appear only when the mid canvas runs the callback pushed to it. The pet panel
// goes from Awake through ShowPet and CreateModel to CloseClick: its pages are built in one go,
// all but the last wait on one paused sequence, and showModelArr tracks those still to be
// destroyed. Button and queue callbacks can outlive their component, so they hold a Ref and test
// it. Both ways out end in BackToTheHall.
bool EndsWith(const std::string& s, const char* end) {
    const std::string e(end);
    // The size test must come first: for a name shorter than the ending the unsigned subtraction
    // would wrap and compare would throw std::out_of_range. For "CardText" and "Text" it compares
    // 4 characters from position 4.
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// Walks the tree below go depth first and picks graphics by name ending; go itself is left out. A
// card named after its pet id, say "12", matches no ending, yet its children are still visited.
void CollectFading(engine::GameObject* go, std::vector<engine::Graphic*>& out) {
    for (int i = 0; i < go->childCount(); ++i) {
        engine::GameObject* child = go->GetChild(i);
        const std::string& name = child->name();
        if (EndsWith(name, "Text")) {
            if (auto* t = child->GetComponent<engine::Text>()) out.push_back(t);
        } else if (EndsWith(name, "Image") || EndsWith(name, "Button")) {
            if (auto* img = child->GetComponent<engine::Image>()) out.push_back(img);
        }
        CollectFading(child, out);
    }
}

void BackToTheHall() {
    if (GameManager* gm = GameManager::Instance.get()) gm->BackToHall();
    else engine::Log::Error("BackToHall: 没有 GameManager");
}

}  // namespace

std::optional<std::string> PictureProgress(std::int32_t level) {
    const int* total = csvBigMapModel::scaleID.Find(level);
    if (!total) {
        engine::Log::Error("关卡 " + std::to_string(level) + " 没有图片总数");
        return std::nullopt;
    }
    const auto it = Player::pictureCountDict.find(level);
    // A level with no entry counts as none collected, so with a total of 12 it reads "0/12".
    const int collected = it == Player::pictureCountDict.end() ? 0 : it->second;
    return std::to_string(collected) + "/" + std::to_string(*total);
}

// --- Pets won.

void ReadyShowPetsForTwoChooseOne::Awake() {
    engine::Log::Info("ReadyShowPetsForTwoChooseOne  宠物数量:" + std::to_string(Player::GetPetArrInJieSuan.size()));
    sq = engine::Tweens::CreateSequence();
    sq.SetTarget(gameObject());
    // Paused while still empty, so the steps AddAnimation appends don't start before CreateModel
    // has built the pages and calls Play.
    sq.Pause();
    showModelArr.clear();
    engine::Ref<ReadyShowPetsForTwoChooseOne> self(this);
    // Connected before the early returns below, so the button works even without pets or a mid
    // canvas.
    if (closeBtn) closeBtn->onClick.AddListener([self] {
        if (self) self->CloseClick();
    });
    if (Player::GetPetArrInJieSuan.empty()) return;
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    if (!mid) {
        engine::Log::Error("ReadyShowPetsForTwoChooseOne: 没有中层画布");
        return;
    }
    mid->AddPush(ABName::None, "ShowPet", "", 0, nullptr, [self] {
        if (self) self->ShowPet();
    }, false, true, 3, false);
    mid->CloseAndShowNext();
}

void ReadyShowPetsForTwoChooseOne::ShowPet() {
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    bg = mid ? mid->GetBlackBg() : nullptr;
    // Leaving here keeps the pet ids in Player, as they are cleared only once the pages are built.
    if (!bg || !petModel) {
        engine::Log::Error("ReadyShowPetsForTwoChooseOne: 没有 dim 层或 petModel");
        return;
    }
    bg->SetActive(true);
    petModel->transform()->SetParent(bg->transform(), false);
    petModel->SetActive(true);
    CreateModel();
    // CreateModel reads this list by reference, so it can be cleared only afterwards; a later
    // Awake then doesn't show the same pets again.
    Player::GetPetArrInJieSuan.clear();
}

// Deals the pets out page by page, with start as the index of the next one. 14 pets make pages of
// 6, 6 and 2: left is 14, then 8, then 2, so the first two are animated and the third is shown at
// once. Exactly 6 pets make a single still page, since left must exceed kPetsPerPage for another
// to follow.
void ReadyShowPetsForTwoChooseOne::CreateModel() {
    const auto& pets = Player::GetPetArrInJieSuan;
    const int total = static_cast<int>(pets.size());
    bool animated = false;
    while (ShowPetModel) {
        engine::GameObject* page = engine::Instantiate(ShowPetModel.get(), transform());
        showModelArr.emplace_back(page);
        page->SetActive(false);
        // The member keeps the template alive while its raw pointer is passed on. If the load
        // fails it is null and the page stays without cards.
        cardPrefab = BundleAssets::Load<engine::ViewTemplate>("UI/UIPet/uipet.abpack", "PetCard_OBJ");
        const int left = total - start;
        if (left <= 0) break;
        if (left > kPetsPerPage) {
            for (int i = 0; i < kPetsPerPage; ++i) CreateCardWithId(pets[start + i], page, cardPrefab.get());
            start += kPetsPerPage;
            AddAnimation(page);
            animated = true;
            continue;
        }
        for (int i = 0; i < left; ++i) CreateCardWithId(pets[start + i], page, cardPrefab.get());
        start += left;
        page->SetActive(true);
        Helper::UIOpenTweenerWithReturn(page);
        break;
    }
    if (animated) sq.Play();
}

void ReadyShowPetsForTwoChooseOne::CreateCardWithId(std::int32_t petId, engine::GameObject* page,
                                                     const engine::ViewTemplate* card) {
    if (!card || !page) return;
    engine::GameObject* go = engine::Instantiate(card, page->transform());
    if (!go) return;
    go->SetActive(true);
    go->SetName(std::to_string(petId));
}

// Appends one page's turn of 1.7 seconds: shown at 0, rising and fading from 0.7, destroyed at
// 1.7, when the next page's turn begins. A second animated page thus appears at 1.7 and goes at
// 3.4.
void ReadyShowPetsForTwoChooseOne::AddAnimation(engine::GameObject* page) {
    // The shared sequence holds only the steps and their times; each page's tweens are its own and target
    // the page. A sequence dies with the target of any tween inside it, so nesting them would end the
    // later pages' steps when the first page is destroyed.
    engine::Ref<engine::GameObject> ref(page);
    engine::Ref<ReadyShowPetsForTwoChooseOne> self(this);
    sq.AppendCallback([ref] {
        if (!ref) return;
        ref->SetActive(true);
        Helper::UIOpenTweenerWithReturn(ref.get());
    });
    sq.AppendInterval(0.7f);
    sq.AppendCallback([ref] {
        if (!ref) return;
        ref->SetActive(true);
        engine::Tweens::Move(ref->transform(), {0, 120, 0}, 1)
            .SetRelative(true)
            .SetEase(engine::Ease::Linear)
            .SetUpdate(true);
        // Gathered only now, with the page's cards in place. Fade and move both last one second,
        // like the interval below, so they have run their length when the page is destroyed.
        std::vector<engine::Graphic*> fading;
        CollectFading(ref.get(), fading);
        for (engine::Graphic* g : fading) engine::Tweens::Fade(g, 0, 1).SetEase(engine::Ease::Linear).SetUpdate(true);
    });
    sq.AppendInterval(1.0f);
    sq.AppendCallback([self, ref] {
        if (!self || !ref) return;
        std::erase_if(self->showModelArr, [&](const auto& p) { return p.get() == ref.get(); });
        engine::Destroy(ref.get());
    });
}

// Can come while pages still wait on the sequence; their steps hold a Ref to the page and do
// nothing once it is gone.
void ReadyShowPetsForTwoChooseOne::CloseClick() {
    if (petModel) {
        // ShowPet moved petModel under the canvas's dim layer, so it is taken back before the mid
        // canvas goes on.
        petModel->transform()->SetParent(transform(), false);
        petModel->SetActive(false);
    }
    for (auto it = showModelArr.rbegin(); it != showModelArr.rend(); ++it)
        if (*it) engine::Destroy(it->get());
    showModelArr.clear();
    if (MidCanvasControl* mid = MidCanvasControl::Instance.get()) mid->CloseAndShowNext();
}

// --- Picture progress and card details.

void ReadySceneShowPic::Awake() {
    if (numberText)
        if (auto text = PictureProgress(Player::gameId)) numberText->SetText(*text);
    engine::Ref<ReadySceneShowPic> self(this);
    if (showBtn) showBtn->onClick.AddListener([self] {
        if (self) self->BtnClick();
    });
}

void ReadySceneShowPic::BtnClick() {
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    if (!mid) return;
    engine::Ref<ReadySceneShowPic> self(this);
    mid->AddPush(ABName::None, "", "", 0, nullptr, [self] {
        if (self) self->ShowBtnClick();
    }, false, true, 3, true);
    // With the dim layer active the popup just waits in the queue; ShowPush is called only when
    // that layer is missing or inactive.
    if (!(mid->blackBg && mid->blackBg->activeSelf())) mid->ShowPush();
}

void ReadySceneShowPic::ShowBtnClick() {
    if (AppAudio* audio = AppAudio::Get()) audio->PlayHallAudio(1, "Click_effect", false, 1);
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    engine::GameObject* layer = mid ? mid->GetBlackBg() : nullptr;
    auto view = BundleAssets::Load<engine::ViewTemplate>("UI/UIUserInfo/uiuserinfo.abpack", "CardDetials");
    // Both are checked before the layer is switched on, so a failed load doesn't bring up a dim
    // layer with nothing in it.
    if (!view || !layer) return;
    engine::GameObject* go = engine::Instantiate(view, layer->transform());
    if (!go) return;
    go->transform()->SetLocalPosition({0, 0, 0});
    go->SetActive(true);
    layer->SetActive(true);
    Helper::UIOpenTweener(go);
}

// --- Payout line.

void ShowPayOut::Awake() {
    NetEventHandler::AddNetEvent(PackCommand::CC_PayOutChange, PackageEventHandler::Bind(this, &ShowPayOut::PayOutChange));
    registered_ = true;
    ShowUI();
}

void ShowPayOut::OnDestroy() {
    if (!registered_) return;
    // Bind must name the same object and method as in Awake for the handler to be found and
    // removed.
    NetEventHandler::RomoveNetEvent(PackCommand::CC_PayOutChange, PackageEventHandler::Bind(this, &ShowPayOut::PayOutChange));
    registered_ = false;
}

void ShowPayOut::PayOutChange(const PackagePtr&) { ShowUI(); }

void ShowPayOut::ShowUI() {
    auto row = csvBigMapModel::GetBigMapData(Player::gameId);
    // Only map type 1 gets this icon; otherwise, or when the row or sprite is missing, the image
    // keeps the one it has.
    if (row && row->Map_Type == 1 && expOrScoreImage) {
        if (auto icon = BundleAssets::Load<engine::Sprite>("Common/Icon/icon.abpack", "jifen")) {
            expOrScoreImage->SetSprite(icon);
            expOrScoreImage->SetNativeSize();
        }
    }
    if (picText)
        if (auto text = PictureProgress(Player::gameId)) picText->SetText(*text);
}

// --- Close and back.

void ReadySceneClose::Awake() {
    engine::Ref<ReadySceneClose> self(this);
    if (auto* button = GetComponent<engine::Button>()) button->onClick.AddListener([self] {
        if (self) self->Click();
    });
}

void ReadySceneClose::Click() {
    if (AppAudio* audio = AppAudio::Get()) {
        audio->PlayNewAudio(1, "close_click", false, 100);
        audio->PlayClickAudio();
    }
    RoomMessages::Push(PackCommand::CC_UIOut, "ReadySceneClose");
    RoomMessages::Push(PackCommand::CC_SomeViewPushOutToShow, "ReadySceneClose");
    if (ChooseCardMian) utilAni::UIOutEffect(ChooseCardMian->transform(), engine::Vector3::one(), nullptr, 1, 0);
    // The half second in BackLater gives the panel's closing effect time to be seen before the
    // scene is left.
    StartRoutine(BackLater());
}

engine::Routine ReadySceneClose::BackLater() {
    co_await engine::Seconds(0.5f);
    BackToTheHall();
}

engine::Routine ReadySceneClose::Do() {
    co_await engine::Seconds(0.1f);
    // Tested after the wait, during which the panel may have been destroyed.
    if (!ChooseCardMian) co_return;
    ChooseCardMian->SetActive(true);
    if (AppAudio* audio = AppAudio::Get()) audio->PlayNewAudio(1, "windowUi_in", false, 100);
    utilAni::UIInEffect(ChooseCardMian->transform(), engine::Vector3::one(), nullptr, 1, 0.1f);
}

void BackToHall::Awake() {
    engine::Ref<BackToHall> self(this);
    if (backBtn) backBtn->onClick.AddListener([self] {
        if (self) self->BtnClick();
    });
}

// Unlike ReadySceneClose this leaves at once, with no messages, closing effect or delay.
void BackToHall::BtnClick() {
    if (AppAudio* audio = AppAudio::Get()) audio->PlayHallAudio(1, "Click_effect", false, 1);
    BackToTheHall();
}

}  // namespace bingo
