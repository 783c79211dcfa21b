// The hall main screen and its bars: MainInAndOut slides the top and bottom bars in and out, opens the
// welcome gift for a new player, starts the hall music and the first hall tutorial; BottonUI pulses the
// play button and enters the default level's Ready scene; LeftTopUI and RightTopUI open the shops and the
// player information and animate the currency icons; HallShowTopPic shows the collected-picture counter;
// SetMidRightProgress puts two map nodes' download views back. Child screens reach MainInAndOut by the
// named operations "MainShowIn", "MainShowOut" and "BeginMainGUID" up their parent chain. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "net/BaseMessage.h"
#include "net/Package.h"

#include <cstdint>
#include <string>

namespace engine {
class Animator;
class Button;
class Text;
class Transform;
}  // namespace engine

namespace bingo {

class MainInAndOut : public engine::Cloneable<MainInAndOut> {
public:
    static constexpr std::int32_t kMainShowIn = 5003;
    static constexpr std::int32_t kMainShowOut = 5004;
    static constexpr const char* kHallBaseBundle = "SceneUIPrefab/HallSceneUIPrefab/HallBase/hallbase.abpack";

    engine::Ref<engine::Transform> top_ui;
    engine::Ref<engine::Transform> buttom_ui;
    engine::Ref<engine::GameObject> topPosObj;
    engine::Ref<engine::Transform> btn_play;
    engine::Ref<engine::Transform> btn_jiazu;
    engine::Ref<engine::Component> ui_welcome;  // the UIWelcome of the welcome gift
    engine::Vector3 top_pos{};
    engine::Vector3 buttom_pos{};
    bool bWelcome = false;

    void MainShowIn();
    void MainShowOut();
    void MainShowOut_Msg(const PackagePtr&) { MainShowOut(); }
    void BeginMainGUID();
    void FinishGuid();
    void FinishGuid1();
    void CheckMainGUID();
    void finishTopInAni_await();
    void CreateWelcome();
    void ShowWelcome();
    void PlayMusic();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void RegisterOperations();
    void MainShowInMsg(const PackagePtr&) {}
    engine::Routine PlayMusicNextFrame();
    bool registered_ = false;
};

class BottonUI : public engine::Cloneable<BottonUI> {
public:
    engine::Ref<engine::Button> btn_play;
    std::int32_t gameId = 100;
    engine::Vector3 init_scale_btn{1, 1, 1};
    float aniTime = 0;
    bool bPlayLoop = false;
    engine::RoutineHandle Coroutine_ani;

    void PlayBtnAni();
    void ResetPlayAni();
    void onClickPlayBtn();
    void EnterMap();

protected:
    void Start() override;

private:
    engine::Routine Pulse();
};

class LeftTopUI : public engine::Cloneable<LeftTopUI> {
public:
    engine::Ref<engine::Button> btn_moneyBuy, btn_info, btn_level;
    engine::Ref<engine::GameObject> uiPlayerInfo;  // holds UIPlayerInfo
    engine::Ref<engine::Text> moneyTex;
    engine::Ref<engine::GameObject> ticketShop;  // holds UITicketShop
    engine::Ref<engine::Animator> moneyAniControl;
    float moneyTime = 0;
    std::int32_t diff_money = 0;

    void MoneyEffect(BaseMessage& msg);
    void onClickMoneyBuyBtn();
    void onClickPlayerInfoBtn();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool listening_ = false;
};

class RightTopUI : public engine::Cloneable<RightTopUI> {
public:
    engine::Ref<engine::Button> btn_ticketBuy, btn_itemBuy;
    engine::Ref<engine::GameObject> ticketShop;  // holds UITicketShop
    engine::Ref<engine::GameObject> itemShop;    // holds UIItemShop
    engine::Ref<engine::Animator> itemAniControl, ticketAniControl;
    engine::Ref<engine::Text> itemText;
    float itemTime = 0, ticketTime = 0;

    void Welcome_AddItem(BaseMessage& msg);
    void onClickTicketBuyBtn();
    void onClickItemBuyBtn();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool listening_ = false;
};

class HallShowTopPic : public engine::Cloneable<HallShowTopPic> {
public:
    static constexpr std::int32_t kRefreshTopPicCount = 1038;
    static constexpr const char* kUserInfoBundle = "UI/UIUserInfo/uiuserinfo.abpack";

    engine::Ref<engine::Text> NumText;
    engine::Ref<engine::Button> BgBtn;

    void ShowNumStr();
    void ShowPicView();
    void RefreshTopPicNum(const PackagePtr&) { ShowNumStr(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};

class SetMidRightProgress : public engine::Cloneable<SetMidRightProgress> {
public:
    static constexpr std::int32_t kRefreshRightMidDownLoadProgress = 1017;

    engine::Ref<engine::GameObject> gamePoint1, gamePoint2;

    void RefreshDownLoadProgressProgress(const PackagePtr& pack);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};

// A whole number read back from a counter text; other text counts as 0 (logged with the source).
std::int32_t CounterValue(const std::string& text, const char* source);

}  // namespace bingo
