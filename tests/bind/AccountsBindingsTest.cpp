// The avatar loader, the chat panel and the avatar operations as the real scripts reach them: the
// (player id, sprite) callback, 5015, 5018 and 5016 from script calls, and a head index that is not a
// number raised as a script error.
#include "accounts/ChatManager.h"
#include "accounts/FriendGifts.h"
#include "accounts/LoadHeadIcon.h"
#include "config/csvIpModel.h"
#include "engine/core/GameObject.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/web/WebRequest.h"
#include "net/AppServices.h"
#include "net/NetBase.h"
#include "net/NetEventHandler.h"
#include "startup/GameManager.h"
#include "support/TempDir.h"
#include "support/lua/LuaTestFixture.h"
#include "support/web/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using bingo::PackCommand;

// Drives the avatar loader, the chat panel and related objects from Lua and compares what the
// scripts see with the C++ state. The constructor lays the whole path: a picture on a loopback
// server, a table row with that server's address, a hall connection, and listeners that gather
// posted packages in one list. Tests run script text, step the engine until asynchronous work is
// done, then read results from Lua globals, from the C++ objects or from that list.
class AccountsBindingsTest : public bingotest::LuaTest {
protected:
    AccountsBindingsTest() {
        // Twice as wide as high, so the test can tell scaling from cropping to a square: 1000x500
        // with the longer side brought to 256 gives 256x128.
        engine::Texture2D picture(1000, 500);
        const auto jpeg = picture.EncodeToJPG();
        // The name is the player id and the head index joined by an underscore, the same form as
        // LoadIconModel's fileName. A script asking for "77" and "2" therefore finds this file.
        served.Write("icon/77_2.jpg", std::string(jpeg.begin(), jpeg.end()));
        auto row = std::make_shared<bingo::IpModel>();
        row->Id = 1;
        // The address ends in a slash because the picture's file name follows it directly.
        row->HeadIconUrl = server.Url("/files/icon/");
        bingo::csvIpModel::dict.InsertOrAssign(1, row);
        hall = engine::GameObject::Create("NetLobby")->AddComponent<bingo::NetBase>();
        bingo::AppServices::HallNet = hall;
        // One list takes all three message ids, so it also keeps the order in which different
        // messages arrive.
        for (PackCommand id : {PackCommand::CC_RefreshIcon, PackCommand::CC_DownloadIcon, PackCommand::CC_ChatSendOtherMsg}) {
            bingo::NetEventHandler::AddNetEvent(
                id, bingo::PackageEventHandler::Keyed(this, static_cast<std::uintptr_t>(id),
                                                      [this](const bingo::PackagePtr& p) { local.push_back(p); }));
        }
        engine::GameObject::Create("LoadHeadIcon")->AddComponent<bingo::LoadHeadIcon>();
        engine::GameObject::Create("Chat")->AddComponent<bingo::ChatManager>();
    }
    ~AccountsBindingsTest() override { engine::WebRequest::ResetStatics(); }

    bool StepUntil(const std::function<bool()>& done) {
        // The limit is wall-clock time, not a number of steps, because a download over a real
        // socket takes no fixed number of steps. The condition is tested before the first step, so
        // one that already holds returns at once; a timeout returns false for the caller to assert
        // on.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Must stay declared before the server, whose initializer reads this directory's path; members
    // are built in declaration order and destroyed in reverse.
    testsupport::TempDir served;
    testsupport::LoopbackHttpServer server{served.str()};
    bingo::NetBase* hall = nullptr;
    std::vector<bingo::PackagePtr> local;
};

TEST_F(AccountsBindingsTest, AScriptShowsAnAvatarAndGetsThePlayerIdAndSprite) {
    engine::GameObject::Create("Cell")->AddComponent<engine::Image>();
    Run(R"(
        got = nil
        LoadHeadIcon.instance:LoadIconFun(GameObject.Find("Cell"), "77", "2", "rank", false,
            function(id, sprite) got = string.format("%s:%dx%d", id, sprite.rect.width, sprite.rect.height) end)
    )");
    // The wait is on the queue, yet the callback's result is read right after it, so a request may
    // leave the queue only once its callback has run.
    ASSERT_TRUE(StepUntil([&] { return bingo::LoadHeadIcon::instance->LoadIconQuene.empty(); })) << log.All();
    EXPECT_EQ(Eval<std::string>("got"), "77:256x128");
    EXPECT_EQ(Eval<int>("LoadHeadIcon.SmallTexture_length"), 256);
    EXPECT_EQ(Eval<int>("LoadHeadIcon.instance.IconSpriteDic['77_2.jpg'].rect.width"), 256);
    EXPECT_EQ(Eval<int>("#LoadHeadIcon.instance.LoadIconQuene"), 0);

    // Calls DoString directly because the script is meant to fail: "two" cannot be read as a head
    // index, and the error must come back as a result.
    auto r = env().DoString(R"(LoadHeadIcon.instance:LoadIconFun(nil, "77", "two", "", false, nil))", "test");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(log.Contains("head index is not a whole decimal number")) << log.All();
}

TEST_F(AccountsBindingsTest, ScriptCallsQueue5015_5018And5016) {
    Run(R"(
        LoadHeadIcon.instance:DownOver("123", "key_9")
        LoadHeadIcon.instance:PostOver()
        ChatManager.instance:SendOtherMsg("club hello", ChatType.NpcClub)
        ChatManager.instance:SendOtherMsg("hello", ChatType.Global)
    )");
    ASSERT_TRUE(StepUntil([&] { return local.size() == 4; }));
    std::vector<std::string> seen;
    for (const auto& p : local) {
        p->ResetLocalMessage();
        if (p->msgid == PackCommand::CC_DownloadIcon) {
            // Read into a variable first, since C++ does not fix the order of two reads inside one
            // chain of +. The key comes before the player id in the message, the reverse of
            // DownOver's arguments.
            const std::string key = p->ReadString();
            seen.push_back("5018 " + key + " " + p->ReadString());
        } else if (p->msgid == PackCommand::CC_RefreshIcon) {
            seen.push_back("5015");
        } else {
            const std::int32_t kind = p->ReadInt();
            seen.push_back("5016 " + std::to_string(kind) + " " + p->ReadString());
        }
    }
    // Compares contents and order together: the packages arrive in the order of the script's
    // calls, with NpcClub sent as 1 and Global as 0.
    EXPECT_EQ(seen, (std::vector<std::string>{"5018 key_9 123", "5015", "5016 1 club hello", "5016 0 hello"}));
}

TEST_F(AccountsBindingsTest, ScriptsSetAndReadTheFieldsOfThePopupsAndTheChatPanel) {
    auto* tab = engine::GameObject::Create("SendTab")->AddComponent<bingo::Friend_SendGift>();
    auto* view = engine::GameObject::Create("FriendView");
    engine::GameObject::Create("Send")->AddComponent<engine::Button>();
    Run(R"(
        local tab = GameObject.Find("SendTab"):GetComponent("Friend_SendGift")
        local view = GameObject.Find("FriendView")
        view:SetActive(false)
        tab.FriendView = view
        tab:PowerBtnClick()
        chat = ChatManager.instance
        chat.sendMsgBtn = GameObject.Find("Send"):GetComponent("Button")
        chat.textItemArr = { view }
        model = LoadIconModel(nil, nil, "5", "1", "k", function(id, sprite) end, false)
    )");
    // The script hid the view beforehand, so finding it active shows that PowerBtnClick itself
    // opened it.
    EXPECT_EQ(tab->index, 2);
    EXPECT_TRUE(view->activeSelf());
    EXPECT_EQ(Eval<std::string>("GameObject.Find('SendTab'):GetComponent('Friend_SendGift').FriendView.name"), "FriendView");
    ASSERT_TRUE(bingo::ChatManager::instance->sendMsgBtn);
    EXPECT_EQ(bingo::ChatManager::instance->textItemArr.size(), 1u);
    EXPECT_EQ(Eval<std::string>("model.fileName"), "5_1.jpg");

    // Both constructors, told apart by the number of arguments; a call that leaves out the last flag takes
    // the long one.
    Run(R"(
        short = LoadIconModel(nil, "6", "2", "s", function(id, sprite) end)
        long = LoadIconModel(nil, nil, "7", "3", "l", function(id, sprite) end)
    )");
    // Five arguments select the short constructor, six or seven the long one. Were the
    // six-argument call taken as short, its values would shift by one place and the file name
    // would not be "7_3.jpg".
    EXPECT_EQ(Eval<std::string>("short.fileName"), "6_2.jpg");
    EXPECT_EQ(Eval<std::string>("short.sendKey"), "s");
    EXPECT_EQ(Eval<std::string>("long.fileName"), "7_3.jpg");
    EXPECT_EQ(Eval<std::string>("long.sendKey"), "l");
}

TEST_F(AccountsBindingsTest, AScriptUsesTheChatInputItsLimitAndItsEvents) {
    auto* box = engine::GameObject::CreateWith<engine::RectTransform>("ChatInput");
    box->AddComponent<engine::Image>();
    auto* input = box->AddComponent<engine::InputField>();
    // Assigned before the step below, because the panel applies the cap to its input when it
    // starts.
    bingo::ChatManager::instance->inputField = input;
    Step();  // the panel starts and caps its input
    Run(R"(
        field = ChatManager.instance.inputField
        changed, ended = {}, {}
        field.onValueChanged:AddListener(function(text) changed[#changed + 1] = #text end)
        field.onEndEdit:AddListener(function(text) ended[#ended + 1] = text end)
        field.text = string.rep("a", 300)
    )");
    // 300 letters are cut to the cap of 256, and the listener is given the cut text, not the
    // original.
    EXPECT_EQ(input->text(), std::string(256, 'a'));
    EXPECT_EQ(Eval<int>("#field.text"), 256);
    EXPECT_EQ(Eval<int>("changed[#changed]"), 256);
    // The script added one listener, so the other was already on the field.
    EXPECT_EQ(Eval<int>("field.onValueChanged:GetListenerCount()"), 2);

    Run(R"(
        field:SetTextWithoutNotify("")
        quiet = #changed
        field.characterLimit = 5
        field:ActivateInputField()
    )");
    EXPECT_EQ(input->characterLimit, 5);
    EXPECT_EQ(Eval<int>("field.characterLimit"), 5);
    // Eight letters and a line break arrive in one step: the limit of 5 keeps "abcde", the change
    // is notified once, and the line break ends the edit.
    engine::Input::TypeText("abcdefgh\n");
    Step();
    EXPECT_EQ(input->text(), "abcde");
    EXPECT_EQ(Eval<int>("#changed"), Eval<int>("quiet") + 1) << "typing notifies, the quiet write did not";
    EXPECT_EQ(Eval<std::string>("ended[1]"), "abcde");
    EXPECT_EQ(Eval<int>("#ended"), 1);
}

TEST_F(AccountsBindingsTest, ARequestsCallbackIsReadableAndSettableFromScripts) {
    Run(R"(
        got = nil
        done = function(id, sprite) got = id end
        model = LoadIconModel(nil, nil, "5", "1", "k", done, false)
        same = rawequal(model.downloadOverAction, done)
        model.downloadOverAction = function(id, sprite) got = "new " .. id end
    )");
    // rawequal shows that the script gets back its own function object, not a new wrapper around
    // it.
    EXPECT_TRUE(Eval<bool>("same"));
    auto model = Eval<std::shared_ptr<bingo::LoadIconModel>>("model");
    ASSERT_TRUE(model && model->downloadOverAction);
    // Called from C++ with no sprite, the replaced function runs and sets got to "new 5", so the
    // script's assignment reached the shared model.
    model->downloadOverAction("5", nullptr);
    EXPECT_EQ(Eval<std::string>("got"), "new 5");
    // Assigning nil empties the C++ callback, and an empty callback reads back as nil.
    Run("model.downloadOverAction = nil");
    EXPECT_FALSE(model->downloadOverAction);
    EXPECT_TRUE(Eval<bool>("model.downloadOverAction == nil"));
}

TEST_F(AccountsBindingsTest, AScriptHandsAGraphAnswerWithoutAPictureToTheApplicationObject) {
    auto* app = engine::GameObject::Create("GameManager");
    for (int i = 0; i < 4; ++i) app->AddComponent<engine::AudioSource>()->mute = true;
    app->AddComponent<bingo::GameManager>();
    Run(R"(
        local r = FacebookGraphResult()
        r.error = "no picture"
        GameManager.Instance:ProfilePhotoCallback(r)
    )");
    // The match is on the literal log text, so rewording that message breaks this test.
    EXPECT_TRUE(log.Contains("1363行  SaveTextureToFile   textrue==null")) << log.All();
    EXPECT_TRUE(local.empty()) << "nothing uploaded, nothing posted";
}

}  // namespace
