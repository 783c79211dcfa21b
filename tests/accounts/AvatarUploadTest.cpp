// The own avatar uploaded from the gallery picker and from Facebook against a real upload server: names,
// bodies and sizes, 5014 only after a 2xx reply and 5019 otherwise, the popup gone before the completion,
// and the Facebook picture of an id served from its cache file without a request.
#include "accounts/Accounts.h"
#include "accounts/AvatarUpload.h"
#include "base/BuildSettings.h"
#include "base/Player.h"
#include "engine/ui/AudioSource.h"
#include "net/HttpClientSend.h"
#include "net/LobbyServices.h"
#include "startup/GameManager.h"
#include "services/sdk/GalleryPicker.h"
#include "services/sdk/SdkRecorder.h"
#include "services/sdk/SignInSdks.h"
#include "support/accounts/AvatarFixture.h"
#include "support/web/UploadServer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using avatartest::PictureSize;
using bingo::FacebookAvatar;
using bingo::IVPickerExample;
using bingo::PackCommand;

// Binary mode keeps the bytes as they are on disk, so the result can be compared with an upload
// body. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs each upload against a real server and watches it from two ends: the server's record gives
// file name and body, and the local messages tell whether the client reported success
// (CC_PostIconOver) or failure (CC_PostIconfail). The saved picture in the persistent folder is
// the third thing the tests compare.
class AvatarUploadTest : public avatartest::AvatarFixture {
protected:
    AvatarUploadTest() {
        bingo::sdk::SignInSdks::ResetStatics();
        bingo::sdk::SdkRecorder::Clear();
        // The upload address is taken from the first model's iconUrl, so changing this field
        // points the client at another route, as the failure test does.
        bingo::csvIpModel::GetFirstModel()->iconUrl = upload.Url("/upload");
        // Player id and head index make up the name of a Facebook upload: id 1234 with head 0
        // gives 1234_1.jpg.
        bingo::Player::pid = 1234;
        bingo::Player::head = 0;
    }

    // The avatar picker popup: popup / panel / picker, as the view template nests it.
    IVPickerExample* OpenPicker(const std::string& fileName) {
        popup = engine::GameObject::Create("AvatarPopup");
        auto* panel = engine::GameObject::Create("Panel", popup->transform());
        auto* picker = engine::GameObject::Create("Picker", panel->transform())->AddComponent<IVPickerExample>();
        // The picker uses playerId as the file name, extension included, and not as a bare id.
        picker->playerId = fileName;
        return picker;
    }
    bool Uploaded(std::size_t n) {
        // Waits until the server has the request and the client has posted its result as well.
        // Either result ends the wait, so the caller still has to check which one came.
        return StepUntil([&] { return upload.seen().size() >= n && LocalCount(PackCommand::CC_PostIconOver) +
                                                                          LocalCount(PackCommand::CC_PostIconfail) >= n; });
    }

    testsupport::UploadServer upload;
    // The handle reads as null once the object is destroyed, which is how the tests see the popup
    // close.
    engine::Ref<engine::GameObject> popup;
};

TEST_F(AvatarUploadTest, TheFacebookPictureIsNamedAfterTheNextHeadIndexAndPostedAsSaved) {
    CreateLoader();
    loader->StartRoutine(FacebookAvatar::DownloadFBHeadAndUpload("fb"));
    ASSERT_TRUE(Uploaded(1)) << log.All();
    const auto seen = upload.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].fileName, "1234_1.jpg");
    // The server must receive exactly the bytes that were saved, not a second encoding of the
    // picture.
    EXPECT_EQ(seen[0].body, ReadFile(persistentDir() + "/1234_1.jpg"));
    EXPECT_EQ(PictureSize(persistentDir() + "/1234_1.jpg"), std::make_pair(200, 200));  // small: unscaled
    EXPECT_EQ(LocalCount(PackCommand::CC_PostIconOver), 1u);
    EXPECT_EQ(LocalCount(PackCommand::CC_PostIconfail), 0u);
    const auto graph = bingo::sdk::SdkRecorder::CallsOf("Facebook", "API");
    ASSERT_EQ(graph.size(), 1u);
    EXPECT_EQ(graph[0].args["query"], "/me/picture");
}

TEST_F(AvatarUploadTest, LargePicturesAreCopiedReadableAndScaledBeforeSaving) {
    bingo::sdk::SignInSdks::FacebookScript().pictureWidth = 1000;
    // The longer side is brought down to 256 with the proportions kept: 800 * 256 / 1000 = 204.8,
    // saved as 205.
    bingo::sdk::SignInSdks::FacebookScript().pictureHeight = 800;
    // The name takes the next index, so head 4 uploads as 1234_5.jpg.
    bingo::Player::head = 4;
    CreateLoader();
    loader->StartRoutine(FacebookAvatar::DownloadFBHeadAndUpload(""));
    ASSERT_TRUE(Uploaded(1)) << log.All();
    EXPECT_EQ(upload.seen()[0].fileName, "1234_5.jpg");
    EXPECT_EQ(PictureSize(persistentDir() + "/1234_5.jpg"), std::make_pair(256, 205));

    // No picture in the answer: logged, nothing saved or sent.
    FacebookAvatar::ProfilePhotoCallback({"no picture", "", nullptr});
    EXPECT_TRUE(log.Contains("1363行  SaveTextureToFile   textrue==null"));
    // A few frames give a mistaken upload time to arrive; the single request counted is the one
    // from the first part.
    Step(5);
    EXPECT_EQ(upload.seen().size(), 1u);
}

TEST_F(AvatarUploadTest, AGalleryPictureIsUploadedUnderItsNameAndThePopupIsGoneBeforeTheCompletion) {
    auto* picker = OpenPicker("head_gallery.jpg");
    // The permission check happens during the picker's first frame, before anything has been
    // selected.
    Step();
    EXPECT_EQ(bingo::sdk::SdkRecorder::CallsOf("GalleryPicker", "CheckPermission").size(), 1u);
    picker->SelectImage();
    const auto browse = bingo::sdk::SdkRecorder::CallsOf("GalleryPicker", "BrowseImage");
    ASSERT_EQ(browse.size(), 1u);
    EXPECT_EQ(browse[0].args["cropping"], "true");
    EXPECT_EQ(browse[0].args["aspect"], "1:1");

    bingo::sdk::GalleryPicker::FireCancel();
    bingo::sdk::GalleryPicker::FireError("denied");
    // The picker's log is one growing string that starts as "Log ". Each event appends a line
    // break and its text, so the order of cancel and error shows too.
    EXPECT_EQ(picker->log, "Log \nCancel by user\ndenied");
    ASSERT_TRUE(popup);  // cancel and errors leave the popup open

    bingo::sdk::GalleryPicker::FireImageLoaded("/gallery/p.png", engine::Texture2D(600, 300));
    // One frame is enough to remove the popup, while the result message is only awaited
    // afterwards. The upload must therefore not depend on the picker staying alive.
    Step();
    EXPECT_FALSE(popup);  // destroyed without waiting for the upload
    EXPECT_FALSE(IVPickerExample::instance);
    ASSERT_TRUE(Uploaded(1)) << log.All();
    EXPECT_EQ(upload.seen()[0].fileName, "head_gallery.jpg");
    // 600 x 300 is halved in proportion and limited to 256 on the longer side: 300 * 256 / 600 =
    // 128.
    EXPECT_EQ(PictureSize(persistentDir() + "/head_gallery.jpg"), std::make_pair(256, 128));
    EXPECT_EQ(LocalCount(PackCommand::CC_PostIconOver), 1u);

    // With the popup gone the picker no longer listens.
    bingo::sdk::GalleryPicker::FireImageLoaded("/gallery/q.png", engine::Texture2D(10, 10));
    // A subscription left behind by the destroyed picker would produce a second upload within
    // these frames.
    Step(5);
    EXPECT_EQ(upload.seen().size(), 1u);
}

TEST_F(AvatarUploadTest, TheGalleryStandInAnswersABrowseWithItsSamplePictureOnTheNextFrame) {
    const std::string missing = persistentDir() + "/no-such-picture.png";
    bingo::sdk::GalleryPicker::SetSamplePicture(missing);
    auto* picker = OpenPicker("sample.jpg");
    Step();
    picker->SelectImage();
    EXPECT_EQ(picker->log, "Log ") << "nothing before the next frame";
    Step();
    EXPECT_EQ(picker->log, "Log \ncan't load the picture " + missing);
    // The failed load leaves the popup open, so the same picker can browse again below.
    ASSERT_TRUE(popup);

    const std::string sample = persistentDir() + "/../gallery.jpg";
    {
        std::ofstream out(sample, std::ios::binary);
        out << avatartest::JpegBytes(400, 300);
    }
    bingo::sdk::GalleryPicker::SetSamplePicture(sample);
    picker->SelectImage();
    // The picture arrives on the next frame; the second frame leaves time for the popup to be
    // destroyed.
    Step(2);
    EXPECT_FALSE(popup);
    ASSERT_TRUE(Uploaded(1)) << log.All();
    EXPECT_EQ(upload.seen()[0].fileName, "sample.jpg");
    // The 400 x 300 sample becomes 256 wide and 300 * 256 / 400 = 192 high.
    EXPECT_EQ(PictureSize(persistentDir() + "/sample.jpg"), std::make_pair(256, 192));
}

TEST_F(AvatarUploadTest, FailuresPost5019AndNever5014) {
    struct Case {
        const char* what;
        std::string url;
        std::string fileName;
        // True when a request should reach the server. Only the refused upload gets that far; the
        // other three fail on the client.
        bool sent;
    };
    const Case cases[] = {
        {"the server refuses it", upload.Url("/broken"), "a.jpg", true},
        {"the file is missing", upload.Url("/upload"), "missing.jpg", false},
        {"a name leaving the folder", upload.Url("/upload"), "../up.jpg", false},
        {"a name with a folder", upload.Url("/upload"), "sub/a.jpg", false},
    };
    served.Write("unused", "");
    // This file has to exist, so that in the first case nothing but the server's answer can cause
    // the failure. The temporary stream closes at the end of the statement.
    std::ofstream(persistentDir() + "/a.jpg", std::ios::binary) << avatartest::JpegBytes(4, 4);
    // The server's record is not cleared between cases, so the expected number accumulates: 1
    // after the first case and still 1 after the last.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        bingo::HttpClientSend::ResetStatics();
        bingo::csvIpModel::GetFirstModel()->iconUrl = c.url;
        // Messages of the case before would otherwise satisfy the wait at once.
        local.clear();
        OpenPicker(c.fileName)->TestPost();
        sent += c.sent ? 1 : 0;
        EXPECT_TRUE(StepUntil([&] { return LocalCount(PackCommand::CC_PostIconfail) == 1; })) << c.what;
        // The wait ends on the first failure message; these frames would reveal a repeated one or
        // a late success.
        Step(3);
        EXPECT_EQ(LocalCount(PackCommand::CC_PostIconfail), 1u) << c.what;
        EXPECT_EQ(LocalCount(PackCommand::CC_PostIconOver), 0u) << c.what;
        EXPECT_EQ(upload.seen().size(), sent) << c.what;
        EXPECT_FALSE(popup) << c.what;
    }
    // The name "../up.jpg" would resolve to the parent of the persistent folder, so that is where
    // a stray file is looked for.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(persistentDir()).parent_path() / "up.jpg"));
}

TEST_F(AvatarUploadTest, TheFacebookPictureOfAnIdIsCachedAndThenServedWithoutARequest) {
    served.Write("fb/555/picture", avatartest::JpegBytes(100, 100));
    // The Graph address now points at the local file server, where id 555 resolves to
    // fb/555/picture, the file written above.
    bingo::BuildSettings::SetString(FacebookAvatar::kGraphSetting, server->Url("/files/fb"));
    auto* app = engine::GameObject::Create("GameManager");
    for (int i = 0; i < 4; ++i) app->AddComponent<engine::AudioSource>()->mute = true;
    app->AddComponent<bingo::GameManager>();
    auto* icon = ImageObject("icon");
    FacebookAvatar::SetUserFBIcon("555", icon);
    // The player's sprite is set once the picture has loaded, so it serves as the end signal for
    // this asynchronous call.
    ASSERT_TRUE(StepUntil([&] { return bool(bingo::Player::UserFBIconSp); })) << log.All();
    EXPECT_EQ(server->fileRequests(), 1);
    EXPECT_EQ(SpriteOf(icon), bingo::Player::UserFBIconSp);
    EXPECT_EQ(PictureSize(persistentDir() + "/555.png"), std::make_pair(100, 100));  // JPEG despite the name

    // Cleared so that the next wait can only end through the second call and not on the sprite
    // left by the first.
    bingo::Player::UserFBIconSp = nullptr;
    auto* other = ImageObject("other");
    FacebookAvatar::SetUserFBIcon("555", other);
    ASSERT_TRUE(StepUntil([&] { return bool(bingo::Player::UserFBIconSp); })) << log.All();
    // Still one request in total: the second icon was filled from 555.png in the persistent
    // folder.
    EXPECT_EQ(server->fileRequests(), 1);
    EXPECT_EQ(SpriteOf(other), bingo::Player::UserFBIconSp);

    // An id that is not one plain name reaches neither the disk nor the network.
    FacebookAvatar::SetUserFBIcon("../555", other);
    Step(5);
    EXPECT_TRUE(log.Contains("refused file name", engine::LogType::Error));
    EXPECT_EQ(server->fileRequests(), 1);
}

TEST_F(AvatarUploadTest, ACachedFacebookPictureThatDoesNotLoadIsLoggedAndNeverFetched) {
    served.Write("fb/556/picture", avatartest::JpegBytes(100, 100));
    bingo::BuildSettings::SetString(FacebookAvatar::kGraphSetting, server->Url("/files/fb"));
    {
        std::ofstream broken(persistentDir() + "/556.png", std::ios::binary);
        // The cache file exists but holds no picture, while the server has a good one for the same
        // id. A fallback to the network would therefore succeed and show up in the checks below.
        broken << "not a picture";
    }
    auto* app = engine::GameObject::Create("GameManager");
    for (int i = 0; i < 4; ++i) app->AddComponent<engine::AudioSource>()->mute = true;
    app->AddComponent<bingo::GameManager>();
    auto* icon = ImageObject("icon");
    // Earlier setup may have logged warnings, so the wait looks for one more than this count.
    const std::size_t warnings = log.Count(engine::LogType::Warning);
    FacebookAvatar::SetUserFBIcon("556", icon);
    ASSERT_TRUE(StepUntil([&] { return log.Count(engine::LogType::Warning) > warnings; })) << log.All();
    Step(3);
    EXPECT_FALSE(bingo::Player::UserFBIconSp);
    EXPECT_EQ(server->fileRequests(), 0) << "a cached id never goes to the Graph address";
    EXPECT_EQ(ReadFile(persistentDir() + "/556.png"), "not a picture") << "the cache file stays as it was";
}

TEST_F(AvatarUploadTest, TheLoginHooksStartTheFacebookUpload) {
    bingo::Accounts::Install();
    // The hook is called below, so a missing one has to stop the test here.
    ASSERT_TRUE(bingo::LobbyServices::DownloadFBHeadAndUpload);
    CreateLoader();
    loader->StartRoutine(bingo::LobbyServices::DownloadFBHeadAndUpload("fb"));
    ASSERT_TRUE(Uploaded(1)) << log.All();
    // The same name as from the direct call shows that the hook leads to the same upload.
    EXPECT_EQ(upload.seen()[0].fileName, "1234_1.jpg");
}

}  // namespace
