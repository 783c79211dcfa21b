// The development hall's friends and avatar buttons in the running client, signed in as a guest: the
// friends popup opens on the dim layer, its collect tab gets the hall server's gift list, its close button
// takes it down; the avatar picker's gallery button picks the sample picture through the gallery stand-in
// and the development server takes the upload, which the avatar address then serves.
#include "DevServerFixture.h"

#include "accounts/FriendGifts.h"
#include "base/Player.h"
#include "engine/image/Texture2D.h"
#include "engine/platform/Device.h"
#include "services/sdk/GalleryPicker.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

class HallSocialRoadTest : public DevServerFixture {
protected:
    void SignInAsGuest() {
        engine::Device::SetDeviceUniqueIdentifier("device-social-0001");
        DevServerFixture::SignInAsGuest([] { return Find("DevHallCanvas/FriendsBtn") != nullptr; });
    }
    // Lets the popup's opening tween end before the next press.
    bool Frames(int n) {
        return RunUntil([&] { return n-- <= 0; });
    }
    std::size_t HallCount(const std::string& dir, int id) const { return Count("hall", dir, id); }
    testsupport::LogCapture log;
};

TEST_F(HallSocialRoadTest, TheFriendsPopupShowsTheServersGiftsAndCloses) {
    SignInAsGuest();
    const std::string popup = "MidCanvas/blackBg/UIFriends(Clone)";
    Tap({"DevHallCanvas/FriendsBtn"});
    ASSERT_TRUE(RunUntil([&] { return Find(popup + "/Tabs/BtnC") != nullptr; })) << Status();
    engine::Ref<engine::GameObject> root(Find(popup));
    engine::Ref<engine::GameObject> friends(root->FindChild("Pages/friends"));
    engine::Ref<engine::GameObject> collectPage(root->FindChild("Pages/collect"));
    ASSERT_TRUE(friends && collectPage);
    EXPECT_TRUE(friends->activeSelf()) << "a guest sees the first tab";
    EXPECT_FALSE(collectPage->activeSelf());
    ASSERT_TRUE(Frames(30));

    Tap({(popup + "/Tabs/BtnC").c_str()});
    ASSERT_TRUE(RunUntil([&] { return HallCount("recv", 370) == 1; })) << Status();
    auto* collect = collectPage->GetComponent<bingo::Friend_CollectGift>();
    ASSERT_TRUE(collect);
    ASSERT_TRUE(RunUntil([&] { return collect->ShowGiftDic.size() == 3; })) << collect->ShowGiftDic.size();
    EXPECT_FALSE(friends->activeSelf());
    EXPECT_TRUE(collectPage->activeSelf());

    Tap({(popup + "/CloseBtn").c_str()});
    ASSERT_TRUE(RunUntil([&] { return !root; })) << Status();
    EXPECT_EQ(Find("MidCanvas/blackBg"), nullptr) << "the dim layer goes with the popup";
}

TEST_F(HallSocialRoadTest, TheAvatarPickerUploadsTheGalleryPictureAsTheNextHead) {
    const std::string sample = std::string(BINGO_SOURCE_DIR) + "/tools/devserver/gallery-sample.png";
    SignInAsGuest();
    bingo::sdk::GalleryPicker::SetSamplePicture(sample);
    const std::string name = std::to_string(bingo::Player::pid) + "_" + std::to_string(bingo::Player::head + 1) + ".jpg";
    Tap({"DevHallCanvas/AvatarBtn"});
    ASSERT_TRUE(RunUntil([&] { return Find("MidCanvas/blackBg/AvatarPicker(Clone)") != nullptr; })) << Status();
    ASSERT_TRUE(Frames(30));
    Tap({"MidCanvas/blackBg/AvatarPicker(Clone)/Panel/Picker/GalleryBtn"});
    ASSERT_TRUE(RunUntil([&] { return !server_->resource().Uploads().empty(); })) << Status();
    EXPECT_EQ(server_->resource().Uploads(), (std::vector<std::string>{name}));
    ASSERT_TRUE(RunUntil([&] { return Find("MidCanvas/blackBg/AvatarPicker(Clone)") == nullptr; }));
    // The script hears 5014 and takes the dim layer down.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("DevHall: avatar uploaded"); })) << Status();
    EXPECT_FALSE(log.Contains("DevHall: avatar upload failed"));
    EXPECT_EQ(Find("MidCanvas/blackBg"), nullptr);

    // Saved at the avatar size, and the server keeps exactly those bytes where the avatar address serves it.
    const std::string saved = Read(P(name));
    ASSERT_FALSE(saved.empty());
    engine::Texture2D picture;
    ASSERT_TRUE(picture.LoadImage(saved));
    EXPECT_EQ(picture.width(), 256);
    EXPECT_EQ(picture.height(), 192);
    EXPECT_EQ(Read(server_->wwwDir() + "/headImage/" + name), saved);
}

TEST_F(HallSocialRoadTest, TheUploadTakesOnlyOnePlainNameAndABody) {
    StartClient();
    struct Case {
        const char* fileName;
        std::string body;
        long status;
    };
    const Case cases[] = {
        {"10001_2.jpg", "picture bytes", 200}, {"../x.jpg", "picture bytes", 400}, {"a/b.jpg", "picture bytes", 400},
        {"a%2fb.jpg", "picture bytes", 400},   {"x?y.jpg", "picture bytes", 400},  {".hidden", "picture bytes", 400},
        {"", "picture bytes", 400},            {"empty.jpg", "", 400},
    };
    for (const Case& c : cases) {
        auto request = engine::WebRequest::PostBytes(server_->HostUrl() + "/upload", c.body);
        request->SetRequestHeader("fileName", c.fileName);
        request->Send();
        ASSERT_TRUE(RunUntil([&] { return request->isDone(); })) << c.fileName;
        EXPECT_EQ(request->responseCode(), c.status) << c.fileName;
    }
    EXPECT_EQ(server_->resource().Uploads(), (std::vector<std::string>{"10001_2.jpg"}));
    EXPECT_EQ(Read(server_->wwwDir() + "/headImage/10001_2.jpg"), "picture bytes");
    std::size_t files = 0;
    for (const auto& f : std::filesystem::recursive_directory_iterator(server_->wwwDir() + "/headImage")) files += f.is_regular_file();
    EXPECT_EQ(files, 1u) << "a refused upload writes nothing";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(server_->wwwDir()) / "x.jpg"));
}

}  // namespace
