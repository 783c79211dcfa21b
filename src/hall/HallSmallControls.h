// Small components of the hall views: the rank-list button, the press tint of a map node's icon, the
// watcher that re-lays the left activity buttons when the daily award timer starts or stops, the
// background tap that closes the bottom game list, the customer-service button, buttons without function
// yet, and two data holders of activity buttons. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/EventSystem.h"

#include <cstdint>
#include <memory>

namespace engine {
class Button;
}

namespace bingo {

struct SystemUIBtnModel;

class HallShowRank : public engine::Cloneable<HallShowRank> {
public:
    static constexpr const char* kRankBundle = "UI/UIRank/uirank.abpack";
    void ShowRankList();

protected:
    void Start() override;
};

class HallGamePointClickColorControl : public engine::Cloneable<HallGamePointClickColorControl>,
                                       public engine::IPointerDownHandler,
                                       public engine::IPointerUpHandler {
public:
    engine::Ref<engine::Button> iconBtn;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
};

class HallAwardTimeRefreshControl : public engine::Cloneable<HallAwardTimeRefreshControl> {
public:
    bool isShowTimeTextAndHiddenFirstObj = false;

protected:
    void Update() override;
};

class TouchBgBtnClick : public engine::Cloneable<TouchBgBtnClick> {
public:
    engine::Ref<engine::GameObject> UIBottom, UIBottomGameList;
    std::int32_t id = 0;
    void BtnClick();

protected:
    void Start() override;
};

class ShowKeFuView : public engine::Cloneable<ShowKeFuView> {
public:
    engine::Ref<engine::Button> btn;

protected:
    void Start() override;
};

class HallComingClickControl : public engine::Cloneable<HallComingClickControl> {
public:
    engine::Ref<engine::Button> RankListBtn, RightMidBtn, RightBottomBtn, TestEditBtn;
    void RankListBtnClick() {}
    void RightMidBtnClick() {}
    void RightBottomBtnClick() {}

protected:
    void Start() override;
};

class HallActiveModelForTimeDown : public engine::Cloneable<HallActiveModelForTimeDown> {
public:
    std::shared_ptr<SystemUIBtnModel> model;
};

class HallActiveTimeLimit : public engine::Cloneable<HallActiveTimeLimit> {
public:
    std::int32_t countDownTime = 0;
    std::shared_ptr<SystemUIBtnModel> model;
};

}  // namespace bingo
