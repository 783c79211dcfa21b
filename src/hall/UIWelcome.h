// UIWelcome: the welcome gift of a new player. The guide character and the rabbit pop in, a gift box flies
// in and opens, a tray of eight items unrolls, and OK sends the items flying into the top bar's ticket and
// item counters, which count up, slides the hall bars back in ("MainShowIn" up the hierarchy) and, when the
// screen hides for good, starts the first hall tutorial ("BeginMainGUID"). Once a run: it shows only while
// GlobalHelp::bSecondEnter is unset, and sets it when it finishes. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "hall/HallPopupParts.h"

#include <vector>

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace bingo {

class UIWelcome : public PopupCloneable<UIWelcome> {
public:
    static constexpr int kItems = 8;
    static constexpr int kTicketItem = 2;  // flies to the ticket counter
    static constexpr int kCounterItem = 7;  // its landing rolls the item counter
    static constexpr int kTickets = 500;
    static constexpr int kItemCount = 146;
    static constexpr const char* kActorBundle = "Common/Actor/actor.abpack";
    static constexpr const char* kRabbitTexture = "RenderTexture/TuZiRenderTexture";

    engine::Ref<engine::Image> bgImg;
    engine::Ref<engine::Button> btn_ok;
    engine::Ref<engine::Transform> allInfo;
    engine::Ref<engine::Transform> renwu;
    engine::Ref<engine::Transform> tuzi;
    engine::Ref<engine::Image> tf_box;  // child 2 the closed look, child 3 the open one
    engine::Ref<engine::Image> tf_boxGai;
    engine::Ref<engine::RectTransform> diban;
    engine::Ref<engine::Transform> top_info;
    std::vector<engine::Ref<engine::Transform>> itemList;  // child 1 the picture, child 2 shown in flight
    std::vector<engine::Ref<engine::Text>> itemTextList;
    engine::Ref<engine::Transform> ticketTarget;
    engine::Ref<engine::Transform> fly_target;
    engine::Ref<engine::GameObject> item_effect;
    engine::Vector3 allInfo_scale = engine::Vector3::one();
    engine::Ref<engine::Text> ticketText;
    engine::Ref<engine::Text> itemText;
    engine::Ref<engine::GameObject> TalkModel;
    int count = 0;  // the next item to bring in; back to 0 at each entrance

    UIWelcome() { RegisterOperations(); }
    UIWelcome(const UIWelcome&) = default;

    // Activates the screen unless the welcome has finished in this run.
    void ShowIn();
    void onClickOk();
    void CallItemFly();
    // Waits seconds, then FlyItem(index).
    engine::Routine WaitSecondsTemp(float seconds, int index);
    void FlyItem(int index);
    void paopaoOut();
    void CallMainShowIn();
    void FinishAll();
    void finishShowIn();
    void beginBoxAni();
    void beginBoxOpenAni();
    void beginDiBanAni();
    void beginItemAni();
    void BeginItem();
    void ShowTalk();
    void ShowButton();

    void RegisterOperations();
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void SetUp();
    // Runs fn after seconds through a wait of this screen.
    void After(float seconds, void (UIWelcome::*fn)());
    engine::Transform* Item(int index) const;
    engine::Text* Label(int index) const;
    FirstTime firstEnable_;
};

}  // namespace bingo
