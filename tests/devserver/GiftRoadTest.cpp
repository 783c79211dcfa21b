// The friends popup's gift tabs in the running client, signed in as a guest against the development server:
// outside test mode every decision goes to the hall server, whose answers (371, 367, 369) reach the tabs.
#include "DevServerFixture.h"

#include "accounts/FriendGifts.h"
#include "base/Player.h"
#include "engine/input/ScheduledTaps.h"
#include "engine/platform/Device.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "net/AppServices.h"
#include "startup/GameManager.h"

using namespace devtest;

namespace {

class GiftRoadTest : public DevServerFixture {
protected:
    std::vector<nlohmann::ordered_json> Messages(const std::string& dir, int id) const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& line : server_->log().Lines()) {
            if (line.value("server", "") == "hall" && line.value("dir", "") == dir && line.value("id", 0) == id) {
                out.push_back(line["fields"]);
            }
        }
        return out;
    }
    std::size_t Count(const std::string& dir, int id) const { return Messages(dir, id).size(); }

    static engine::GameObject* Ui(const std::string& name, engine::GameObject* parent) {
        auto* go = engine::GameObject::CreateWith<engine::RectTransform>(name, parent ? parent->transform() : nullptr);
        go->AddComponent<engine::Image>();
        return go;
    }
    // A row template with the child paths the tabs look for.
    static engine::GameObject* Row(engine::GameObject* tab, const char* buttonName) {
        auto* row = Ui("Row", tab);
        row->SetActive(false);
        auto* bg = Ui("BgImage", row);
        Ui("ItemIconImage", bg);
        Ui(buttonName, bg)->AddComponent<engine::Button>();
        return row;
    }

    void SignInAsGuest() {
        engine::Device::SetDeviceUniqueIdentifier("device-gifts-0001");
        StartClient();
        engine::ScheduledTaps::Install(std::vector<engine::TapSpec>{{"LoadCanvas/LoginUI/TouristBtn", 0}});
        ASSERT_TRUE(RunToHandOver()) << Status();
        ASSERT_TRUE(RunUntil([] { return engine::GameObject::Find("1Main") != nullptr; })) << Status();
    }
};

TEST_F(GiftRoadTest, TheHallServerAnswersTheGiftTabsOutsideTestMode) {
    SignInAsGuest();
    ASSERT_TRUE(bingo::GameManager::Instance);
    ASSERT_FALSE(bingo::GameManager::Instance->isTestFriendModel) << "the start-up scene leaves test mode";

    auto* popup = Ui("Friends", nullptr);
    auto* collectPage = Ui("collect", popup);
    auto* collect = collectPage->AddComponent<bingo::Friend_CollectGift>();
    collect->ItemPrefabObj = Row(collectPage, "CollectButton");
    collect->ContentObj = Ui("Content", collectPage);
    auto* sendPage = Ui("send", popup);
    sendPage->SetActive(false);
    auto* send = sendPage->AddComponent<bingo::Friend_SendGift>();
    send->ItemPrefabObj = Row(sendPage, "SelectButton");
    send->ScrollContentObj = Ui("Content", sendPage);
    int frames = 2;
    ASSERT_TRUE(RunUntil([&] { return frames-- <= 0; }));
    EXPECT_TRUE(collect->ShowGiftDic.empty()) << "no sample gifts outside test mode";

    // The gift list the scripts ask for: the sample gifts in the server's order.
    bingo::AppServices::SendOnHall(bingo::Package(bingo::PackCommand::CS_GetGiftList));
    ASSERT_TRUE(RunUntil([&] { return collect->ShowGiftDic.size() == 3; })) << collect->ShowGiftDic.size();
    std::vector<std::int32_t> ids;
    for (const auto& [gift, row] : collect->ShowGiftDic) ids.push_back(gift->id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{4, 9, 5}));
    EXPECT_EQ(collect->ShowGiftDic[1].first->fbId, "100000000000003");
    EXPECT_EQ(collect->ShowGiftDic[1].first->itemType, 1);
    EXPECT_EQ(collect->ShowGiftDic[1].first->itemNum, 2);

    // Collect-all: one 366 in row order; its 367 has the client ask for fresh user information.
    const std::size_t infos = Count("recv", 128);
    collect->CollectAllBtnClick();
    ASSERT_TRUE(RunUntil([&] { return Count("recv", 128) > infos; })) << Status();
    const auto collects = Messages("recv", 366);
    ASSERT_EQ(collects.size(), 1u);
    EXPECT_EQ(collects[0]["kind"], 1);
    EXPECT_EQ(collects[0]["ids"], nlohmann::ordered_json::array({4, 9, 5}));
    EXPECT_EQ(Count("send", 367), 1u);

    // The send tab shown to a Facebook player asks who was given a gift already.
    bingo::Player::isFBLogin = true;
    sendPage->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return send->isGetHasSendGiftFBIdFromServer; }));
    EXPECT_EQ(Count("recv", 368), 1u);
    EXPECT_EQ(send->hasSendGiftFBId_Arr, (std::vector<std::string>{"100000000000003"}));

    // One send of the ticked row; the server's 367 takes the sent row away.
    send->AddItemWithShowModel(std::make_shared<bingo::SendGiftModel>(bingo::SendGiftModel{"100000000000002", true, nullptr}));
    send->AddItemWithShowModel(std::make_shared<bingo::SendGiftModel>(bingo::SendGiftModel{"100000000000004", false, nullptr}));
    send->PowerBtnClick();
    send->SendBtnClick();
    ASSERT_TRUE(RunUntil([&] { return send->ShowDic.size() == 1; })) << Status();
    EXPECT_EQ(send->ShowDic[0].first->fbId, "100000000000004");
    EXPECT_TRUE(send->SendGiftArr.empty());
    const auto sends = Messages("recv", 364);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0]["select_type"], 0);
    EXPECT_EQ(sends[0]["index"], 2);
    EXPECT_EQ(sends[0]["fbIds"], nlohmann::ordered_json::array({"100000000000002"}));
    EXPECT_EQ(Count("send", 365), 1u);
}

}  // namespace
