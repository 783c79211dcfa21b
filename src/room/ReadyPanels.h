// The Ready scene's panels around the card choice: the pets won in the last settlement in pages of up to
// six (ReadyShowPetsForTwoChooseOne), the level's picture progress and card details (ReadySceneShowPic),
// the payout line (ShowPayOut), the card-choice panel's close button (ReadySceneClose) and a plain back
// button (BackToHall). Popups go through the mid canvas's queue. Main thread only.
#pragma once

#include "engine/assets/ViewTemplate.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "net/Package.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bingo {

class ReadyShowPetsForTwoChooseOne : public engine::Cloneable<ReadyShowPetsForTwoChooseOne> {
public:
    static constexpr int kPetsPerPage = 6;

    engine::Ref<engine::GameObject> ShowPetModel, petModel;
    engine::Ref<engine::Button> closeBtn;
    std::shared_ptr<engine::ViewTemplate> cardPrefab;
    std::int32_t start = 0;
    engine::Ref<engine::GameObject> bg;
    std::vector<engine::Ref<engine::GameObject>> showModelArr;
    engine::Sequence sq;

    void ShowPet();
    void CreateModel();
    void CreateCardWithId(std::int32_t petId, engine::GameObject* page, const engine::ViewTemplate* card);
    void AddAnimation(engine::GameObject* page);
    void CloseClick();

protected:
    void Awake() override;
};

// "collected/total" of the level's pictures; none when the level has no total.
std::optional<std::string> PictureProgress(std::int32_t level);

class ReadySceneShowPic : public engine::Cloneable<ReadySceneShowPic> {
public:
    engine::Ref<engine::Button> showBtn;
    engine::Ref<engine::Text> numberText;

    void BtnClick();
    void ShowBtnClick();

protected:
    void Awake() override;
};

class ShowPayOut : public engine::Cloneable<ShowPayOut> {
public:
    engine::Ref<engine::Text> picText;
    engine::Ref<engine::Image> expOrScoreImage;
    engine::Ref<engine::Text> coinText, expText;

    void ShowUI();
    void PayOutChange(const PackagePtr& pack);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};

class ReadySceneClose : public engine::Cloneable<ReadySceneClose> {
public:
    engine::Ref<engine::GameObject> ChooseCardMian;

    void Click();
    engine::Routine Do();

protected:
    void Awake() override;

private:
    engine::Routine BackLater();
};

class BackToHall : public engine::Cloneable<BackToHall> {
public:
    engine::Ref<engine::Button> backBtn;

    void BtnClick();

protected:
    void Awake() override;
};

}  // namespace bingo
