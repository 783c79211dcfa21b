// The avatar loader against a loopback HTTPS avatar server and the real disk cache: downscaling, the
// one-at-a-time queue with its admission rule, retries, the cache and memory hits, the list-cell check,
// the queue's stop and resume, refused names, the material variant and the local messages.
#include "support/accounts/AvatarFixture.h"

#include "engine/ui/Material.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using avatartest::AvatarFixture;
using avatartest::PictureSize;
using bingo::LoadHeadIcon;
using bingo::LoadIconModel;
using bingo::PackCommand;
using engine::Color32;
using engine::Texture2D;

// Checks how an avatar gets from a file on a server to a sprite: the scaling helpers are called
// directly on small textures, the rest goes through a live loader. A request names a player id and
// a head index, which give the file name "id_head.jpg" used on the server, on disk and as the key
// in memory. The loader looks in memory first, then in the disk cache, and downloads last. Tests
// place their files, create the loader, make requests and let Idle run the queue out before
// comparing sprites, cache files and the server's request count.
TEST(LoadHeadIconScaleTest, TheLongerSideBecomesTheLimitAndTheAspectStays) {
    struct Case {
        int w, h;
        int tw, th;
        bool same;  // the source itself comes back
    };
    // The longer side is scaled to 256 and the other by the same factor, rounded: 1000 x 800 gives
    // 800 * 0.256 = 204.8, so 205. For 1000 x 1 the short side would be 0.256 and is held at 1. A
    // picture of 256 or less is not touched.
    const Case cases[] = {
        {1000, 500, 256, 128, false}, {500, 1000, 128, 256, false}, {300, 300, 256, 256, false},
        {256, 100, 256, 100, true},   {1, 300, 1, 256, false},      {1000, 1, 256, 1, false},
        {1000, 800, 256, 205, false}, {2000, 1500, 256, 192, false},
    };
    for (const Case& c : cases) {
        auto source = std::make_shared<Texture2D>(c.w, c.h);
        auto out = LoadHeadIcon::HandleLargeTextureToSmallTexture(source);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->width(), c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(out->height(), c.th) << c.w << "x" << c.h;
        // Compares the pointers, not the pixels: a picture within the limit has to come back as
        // the same object, without a copy.
        EXPECT_EQ(out == source, c.same) << c.w << "x" << c.h;
        if (!c.same) {
            EXPECT_EQ(out->format(), engine::TextureFormat::BGRA32);
        }
    }
}

TEST(LoadHeadIconScaleTest, BilinearMatchesHandComputedPixels) {
    // 3 x 2, red channel (bottom row first): 0 60 120 / 30 90 150.
    Texture2D source(3, 2);
    // Indexed as red[y][x] with row 0 at the bottom, as SetPixel counts. Columns differ by 60 and
    // rows by 30, so each expected value shows which neighbours were mixed.
    const std::uint8_t red[2][3] = {{0, 60, 120}, {30, 90, 150}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) source.SetPixel(x, y, {red[y][x], 0, 0, 255});

    auto half = LoadHeadIcon::Bilinear(source, 2, 1);
    // The source column is j / 2 * (3 - 1), which gives 0 and 1. The last column, 120, is not
    // sampled when halving, since the index is divided by the target width and not by the width
    // less one.
    EXPECT_EQ(half->GetPixel(0, 0).r, 0);
    EXPECT_EQ(half->GetPixel(1, 0).r, 60);

    // x = j / 4 * 2 and y = i / 2 * 1: halves between columns and rows.
    auto wide = LoadHeadIcon::Bilinear(source, 4, 2);
    // For pixel (3, 1), x is 1.5 and y is 0.5. The lower row gives 90 between 60 and 120, the
    // upper 120 between 90 and 150, and halfway between them is 105.
    const std::uint8_t expected[2][4] = {{0, 30, 60, 90}, {15, 45, 75, 105}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(wide->GetPixel(x, y).r, expected[y][x]) << x << "," << y;
            EXPECT_EQ(wide->GetPixel(x, y).a, 255);
        }

    // One column and one row: the right and upper neighbours are the last column and row themselves.
    Texture2D column(1, 3);
    for (int y = 0; y < 3; ++y) column.SetPixel(0, y, {static_cast<std::uint8_t>(y * 100), 0, 0, 255});
    auto tall = LoadHeadIcon::Bilinear(column, 1, 3);
    // The rows hold 0, 100 and 200. At 1.333 the result is 100 + 0.333 * 100 = 133.3, stored as
    // 133.
    EXPECT_EQ(tall->GetPixel(0, 2).r, 133);  // y = 2/3 * 2: between rows 1 and 2
}

TEST(LoadHeadIconScaleTest, AnUnreadablePictureIsLoggedAndUsedUnscaled) {
    testsupport::LogCapture log(true);
    // At 600 x 300 the picture is over the limit, so scaling is really attempted and the
    // unreadable flag is what stops it.
    auto source = std::make_shared<Texture2D>(600, 300);
    source->SetReadable(false);
    EXPECT_EQ(LoadHeadIcon::HandleLargeTextureToSmallTexture(source), source);
    EXPECT_TRUE(log.Contains("ex:Bilinear: picture is not readable", engine::LogType::Error)) << log.All();
}

// A suite of its own, so that only the tests below pay for the server and the cache folder; the
// scaling tests above need neither.
class LoadHeadIconTest : public AvatarFixture {};

TEST_F(LoadHeadIconTest, ADownloadIsScaledCachedShownAndHandedToTheCallback) {
    Serve("icon/77_2.jpg", 1000, 500);
    CreateLoader();
    auto* cell = ImageObject("77");
    std::vector<std::pair<std::string, std::shared_ptr<engine::Sprite>>> calls;
    // The null second argument and the final false go together: there is no list cell, so the
    // picture is set without comparing a cell's name with the player id.
    loader->LoadIconWithQuene(cell, nullptr, "77", "2", "key",
                              [&](const std::string& id, std::shared_ptr<engine::Sprite> s) { calls.emplace_back(id, s); },
                              false);
    EXPECT_EQ(SpriteOf(cell), loader->placeholder);  // while it waits
    ASSERT_TRUE(Idle()) << log.All();

    // What is cached is the scaled picture, 1000 x 500 brought down to 256 x 128, and not the
    // bytes that were downloaded.
    EXPECT_EQ(PictureSize(CacheFile("77_2.jpg")), std::make_pair(256, 128));
    auto shown = SpriteOf(cell);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown, loader->IconSpriteDic.at("77_2.jpg"));
    EXPECT_EQ(shown->width(), 256);
    EXPECT_EQ(shown->pivotX(), 0.0f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, "77");
    EXPECT_NE(calls[0].second, shown);  // a fresh sprite of the same picture
    EXPECT_EQ(calls[0].second->texture(), shown->texture());
    // The entry that marks this file as under way is gone once the request has finished, so the
    // same file can be requested again.
    EXPECT_TRUE(loader->FileNameDic.empty());
    EXPECT_EQ(server->fileRequests(), 1);
}

TEST_F(LoadHeadIconTest, HeadIndexZeroOrBelowShowsTheDefaultAvatarAndQueuesNothing) {
    CreateLoader();
    for (const char* head : {"0", "-1"}) {
        auto* cell = ImageObject("5");
        loader->LoadIconFun(cell, "5", head, "", false, nullptr);
        // Asserted first, because two null sprites would compare equal in the next check.
        ASSERT_TRUE(loader->sp_MoRen);
        EXPECT_EQ(SpriteOf(cell), loader->sp_MoRen) << head;
        EXPECT_TRUE(loader->LoadIconQuene.empty()) << head;
    }
    Step(3);
    EXPECT_EQ(server->fileRequests(), 0);
    // The head index has to be a number from the first character to the last. Plain std::stoi
    // would take "1.5" as 1 and "2 " as 2. The exception reaches the caller before anything is
    // queued.
    for (const char* bad : {"x", "1.5", "", "2 "}) {
        EXPECT_THROW(loader->LoadIconFun(ImageObject("5"), "5", bad, "", false, nullptr), std::invalid_argument) << bad;
    }
    EXPECT_TRUE(loader->LoadIconQuene.empty());
}

TEST_F(LoadHeadIconTest, TheSameFileOnOneImageIsRefusedOnTwoImagesOneDownloadAndOneCacheHit) {
    Serve("icon/9_1.jpg", 64, 64);
    CreateLoader();
    auto* a = ImageObject("a");
    auto* b = ImageObject("b");
    loader->LoadIconFun(a, "9", "1", "", false, nullptr);
    loader->LoadIconFun(a, "9", "1", "", false, nullptr);  // same file, same image: refused
    EXPECT_EQ(loader->LoadIconQuene.size(), 1u);
    loader->LoadIconFun(b, "9", "1", "", false, nullptr);  // another image: admitted, latest wins
    EXPECT_EQ(loader->LoadIconQuene.size(), 2u);
    // There is one entry per file name, so the second image replaces the first here, while the
    // queue keeps both requests and both images are filled in the end.
    EXPECT_EQ(loader->FileNameDic.at("9_1.jpg")->IconObj.get(), b);
    ASSERT_TRUE(Idle()) << log.All();
    // Two requests, one download: the queue runs them one at a time, so the second finds the file
    // that the first has just written to the cache.
    EXPECT_EQ(server->fileRequests(), 1);
    EXPECT_TRUE(log.Contains("getting local image:file://" + CacheFile("9_1.jpg"))) << log.All();
    ASSERT_TRUE(SpriteOf(a));
    ASSERT_TRUE(SpriteOf(b));
    EXPECT_EQ(SpriteOf(b)->width(), 64);

    // Now in memory: shown at once, never queued, nothing fetched.
    auto* c = ImageObject("c");
    loader->LoadIconFun(c, "9", "1", "", false, nullptr);
    // Checked without a step in between, so a picture in memory has to be set during the call
    // itself.
    EXPECT_EQ(SpriteOf(c), loader->IconSpriteDic.at("9_1.jpg"));
    EXPECT_TRUE(loader->LoadIconQuene.empty());
    EXPECT_EQ(server->fileRequests(), 1);
}

TEST_F(LoadHeadIconTest, TwoFailedDownloadsDropTheRequestAndTheNextOneIsAdmittedAgain) {
    CreateLoader();
    auto* cell = ImageObject("3");
    loader->LoadIconFun(cell, "3", "4", "", false, nullptr);
    ASSERT_TRUE(Idle()) << log.All();
    EXPECT_EQ(server->fileRequests(), 2);  // tried twice
    // A dropped request must also clear its entry here. If it stayed, the same file on the same
    // image would be refused as already under way and could not be retried.
    EXPECT_TRUE(loader->FileNameDic.empty());
    EXPECT_EQ(SpriteOf(cell), loader->placeholder);
    EXPECT_FALSE(std::filesystem::exists(CacheFile("3_4.jpg")));

    // A body that is not a picture, and one past the cap, are failed attempts too.
    served.Write("icon/3_4.jpg", "not a picture");
    std::string big = avatartest::JpegBytes(8, 8);
    // The front of the file is a valid JPEG and the padding only takes it past the size cap, so it
    // is the size that makes this attempt fail and not the decoding.
    big.resize(engine::WebRequest::kMaxPictureBytes + 10, '\0');
    served.Write("icon/3_5.jpg", big);
    loader->LoadIconFun(cell, "3", "4", "", false, nullptr);
    loader->LoadIconFun(ImageObject("3"), "3", "5", "", false, nullptr);
    ASSERT_TRUE(Idle()) << log.All();
    // Two requests with two attempts each add four to the earlier two. The second request also
    // shows that the queue goes on after a failed one.
    EXPECT_EQ(server->fileRequests(), 6);
    EXPECT_TRUE(loader->IconSpriteDic.empty());

    Serve("icon/3_4.jpg", 20, 20);
    loader->LoadIconFun(cell, "3", "4", "", false, nullptr);
    ASSERT_TRUE(Idle()) << log.All();
    // One more than before: after the earlier failures a good file is fetched at the first
    // attempt.
    EXPECT_EQ(server->fileRequests(), 7);
    EXPECT_EQ(SpriteOf(cell), loader->IconSpriteDic.at("3_4.jpg"));
}

TEST_F(LoadHeadIconTest, ACacheFileThatCannotBeWrittenIsAFailedAttemptAndNothingIsShown) {
    Serve("icon/6_1.jpg", 300, 300);
    CreateLoader();
    // A folder where the cache file should go: the download works, the write does not.
    std::filesystem::create_directories(CacheFile("6_1.jpg") + "/x");
    auto* cell = ImageObject("6");
    int calls = 0;
    loader->LoadIconFun(cell, "6", "1", "", false, [&](const std::string&, std::shared_ptr<engine::Sprite>) { ++calls; });
    ASSERT_TRUE(Idle()) << log.All();
    EXPECT_EQ(server->fileRequests(), 2);  // tried twice
    // A failed request does not call back, so a caller must not count on the callback as a sign
    // that the loader is done.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(SpriteOf(cell), loader->placeholder);
    // The download itself was good, yet a picture that could not be written to disk is not kept in
    // memory either.
    EXPECT_TRUE(loader->IconSpriteDic.empty());
    EXPECT_TRUE(loader->FileNameDic.empty());
    EXPECT_TRUE(log.Contains("cache write failed", engine::LogType::Error)) << log.All();
}

TEST_F(LoadHeadIconTest, PresetPicturesComeFromTheHostAddress) {
    Serve("host/headImage/tx_3.jpg", 40, 40);
    CreateLoader();
    auto* cell = ImageObject("tx");
    loader->LoadIconFun(cell, "tx", "3", "", false, nullptr);
    ASSERT_TRUE(Idle()) << log.All();
    // The id "tx" is fetched from the host address under headImage, where ordinary ids use the
    // icon folder. The logged address shows which of the two was taken.
    EXPECT_TRUE(log.Contains(server->Url("/files/host/headImage/tx_3.jpg"))) << log.All();
    EXPECT_EQ(SpriteOf(cell), loader->IconSpriteDic.at("tx_3.jpg"));
}

TEST_F(LoadHeadIconTest, AReusedCellKeepsItsPictureWhileTheCacheAndCallbackStillGetIt) {
    Serve("icon/41_1.jpg", 30, 30);
    CreateLoader();
    auto* cell = ImageObject("41");
    auto* icon = ImageObject("icon");
    // The picture goes into the icon, but the name that is compared with the player id is that of
    // the cell above it, so the two are passed separately.
    icon->transform()->SetParent(cell->transform());
    int called = 0;
    loader->LoadIconWithQuene(icon, cell, "41", "1", "", [&](const std::string&, std::shared_ptr<engine::Sprite>) { ++called; },
                              true);
    // Renamed before any frame has run, so when the picture is ready the cell no longer carries
    // the id "41" and its image is left alone.
    cell->SetName("42");  // the list reused the cell for another player
    ASSERT_TRUE(Idle()) << log.All();
    EXPECT_EQ(SpriteOf(icon), loader->placeholder);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(loader->IconSpriteDic.count("41_1.jpg"));
    EXPECT_TRUE(std::filesystem::exists(CacheFile("41_1.jpg")));
}

TEST_F(LoadHeadIconTest, CloseIEnumeratorStopsTheQueueAndTheNextRequestResumesWithTheOldest) {
    Serve("icon/1_1.jpg", 16, 16);
    Serve("icon/2_1.jpg", 16, 16);
    CreateLoader();
    auto* first = ImageObject("1");
    loader->LoadIconFun(first, "1", "1", "", false, nullptr);
    // Closed before the first step, so the request is still in the queue and nothing has been
    // loaded for it.
    loader->CloseIEnumerator();
    EXPECT_FALSE(loader->IsStartQuene);
    Step(5);
    EXPECT_EQ(loader->LoadIconQuene.size(), 1u);  // the stopped request waits
    EXPECT_FALSE(loader->IconSpriteDic.count("1_1.jpg"));

    auto* second = ImageObject("2");
    // A new request starts the queue again. Nobody asks for the first picture a second time, so it
    // can only be shown if the stopped request was kept.
    loader->LoadIconFun(second, "2", "1", "", false, nullptr);
    ASSERT_TRUE(Idle()) << log.All();
    EXPECT_EQ(SpriteOf(first), loader->IconSpriteDic.at("1_1.jpg"));
    EXPECT_EQ(SpriteOf(second), loader->IconSpriteDic.at("2_1.jpg"));
}

TEST_F(LoadHeadIconTest, ALargeCacheFileIsShrunkOnceOnFirstUse) {
    served.Write("unused", "");
    std::filesystem::create_directories(persistentDir() + "/ImageCache");
    {
        // The stream is a temporary that closes at the end of the statement, so the whole file is
        // on disk before the loader reads it.
        std::ofstream(CacheFile("8_1.jpg"), std::ios::binary) << avatartest::JpegBytes(512, 512);
    }
    CreateLoader();
    auto* cell = ImageObject("8");
    loader->LoadIconFun(cell, "8", "1", "", false, nullptr);
    ASSERT_TRUE(Idle()) << log.All();
    EXPECT_EQ(PictureSize(CacheFile("8_1.jpg")), std::make_pair(256, 256));
    EXPECT_EQ(SpriteOf(cell)->width(), 256);
    // The picture was already in the cache folder, so shrinking it needs no download; the smaller
    // version replaces the file in place.
    EXPECT_EQ(server->fileRequests(), 0);
    const auto written = std::filesystem::last_write_time(CacheFile("8_1.jpg"));

    // Already small: read again (in a new run) without being written.
    loader->IconSpriteDic.clear();
    loader->LoadIconFun(ImageObject("8"), "8", "1", "", false, nullptr);
    ASSERT_TRUE(Idle()) << log.All();
    EXPECT_EQ(std::filesystem::last_write_time(CacheFile("8_1.jpg")), written);
}

TEST_F(LoadHeadIconTest, AFileThatFailsToLoadLocallyIsLoggedDroppedAndLeftOnDisk) {
    std::filesystem::create_directories(persistentDir() + "/ImageCache");
    std::ofstream(CacheFile("6_1.jpg"), std::ios::binary) << "broken";
    CreateLoader();
    loader->LoadIconFun(ImageObject("6"), "6", "1", "", false, nullptr);
    ASSERT_TRUE(Idle()) << log.All();
    EXPECT_TRUE(log.Contains("image decode failed", engine::LogType::Error)) << log.All();
    // A cache file that exists is used in place of a download even if it cannot be decoded. The
    // failure is logged and the file is not deleted.
    EXPECT_EQ(server->fileRequests(), 0);
    EXPECT_TRUE(std::filesystem::exists(CacheFile("6_1.jpg")));
}

TEST_F(LoadHeadIconTest, PlayerIdsThatAreNotOnePlainNameAreRefused) {
    CreateLoader();
    // This is where "../a" with head 1 would end up: one level above the cache folder, as a_1.jpg.
    const std::string marker = persistentDir() + "/a_1.jpg";
    // The id becomes part of both a web address and a file path. Slashes and backslashes would
    // change the folder, "?" and "#" would cut the address short, and "%2f" stands for a slash in
    // an address.
    for (const char* id : {"../a", "a/b", "", "a?b", "a#b", "a%2fb", "..\\a"}) {
        // Cleared for each id, so a message logged for an earlier one cannot satisfy the check.
        log.Clear();
        auto* cell = ImageObject("x");
        loader->LoadIconFun(cell, id, "1", "", false, nullptr);
        EXPECT_TRUE(log.Contains("refused avatar file name", engine::LogType::Error)) << id;
        EXPECT_TRUE(loader->LoadIconQuene.empty()) << id;
        loader->SetMaterialWithLocalImage(id, "1", std::make_shared<engine::Material>());
        EXPECT_TRUE(loader->LoadIconQuene.empty()) << id;
    }
    Step(3);
    EXPECT_EQ(server->fileRequests(), 0);
    EXPECT_FALSE(std::filesystem::exists(marker));
    // Saving checks the name itself, so a caller that does not come through the request path is
    // refused as well.
    EXPECT_FALSE(loader->SaveTextureToFile(std::make_shared<Texture2D>(2, 2), "../up.jpg"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(persistentDir()).parent_path() / "up.jpg"));
}

TEST_F(LoadHeadIconTest, AMaterialGetsTheDefaultAvatarFirstAndTheCachedPictureLater) {
    Serve("icon/12_3.jpg", 300, 150);
    CreateLoader();
    auto mat = std::make_shared<engine::Material>();
    loader->SetMaterialWithLocalImage("12", "3", mat);
    ASSERT_TRUE(mat->mainTexture());
    // The default avatar is 8 pixels wide with a known corner colour, so it cannot be mistaken for
    // the served picture, which becomes 256 x 128.
    EXPECT_EQ(mat->mainTexture()->width(), 8);
    EXPECT_EQ(mat->mainTexture()->GetPixel(0, 0), (Color32{1, 2, 3, 255}));
    EXPECT_NE(mat->mainTexture(), loader->sp_MoRen->texture());  // a copy
    ASSERT_TRUE(Idle()) << log.All();
    EXPECT_EQ(mat->mainTexture()->width(), 8);  // not updated by the download
    EXPECT_EQ(PictureSize(CacheFile("12_3.jpg")), std::make_pair(256, 128));

    loader->SetMaterialWithLocalImage("12", "3", mat);
    // The first call only fills the cache; this second one reads the file from disk and sets the
    // texture some frames later, hence the wait. The request count stays at 1.
    ASSERT_TRUE(StepUntil([&] { return mat->mainTexture()->width() == 256; })) << log.All();
    EXPECT_EQ(server->fileRequests(), 1);
}

TEST_F(LoadHeadIconTest, DownOverAndPostOverQueueTheirLocalMessages) {
    CreateLoader();
    loader->DownOver("123", "rank_7");
    loader->PostOver();
    Step(3);
    ASSERT_EQ(LocalCount(PackCommand::CC_DownloadIcon), 1u);
    ASSERT_EQ(LocalCount(PackCommand::CC_RefreshIcon), 1u);
    // Both kinds of message are in this list, so the other one is skipped. The body holds the key
    // first and the player id second, the reverse of the order in which DownOver takes them.
    for (const auto& p : local) {
        if (p->msgid != PackCommand::CC_DownloadIcon) continue;
        p->ResetLocalMessage();
        EXPECT_EQ(p->ReadString(), "rank_7");
        EXPECT_EQ(p->ReadString(), "123");
    }
}

TEST_F(LoadHeadIconTest, OneLoaderLivesAndTheHelpersFillPlaceholders) {
    CreateLoader();
    auto* second = engine::GameObject::Create("LoadHeadIcon2");
    second->AddComponent<LoadHeadIcon>();
    Step();
    // The loader that came first stays the shared instance; a second one added later must not
    // replace it, since callers reach the queue through this pointer.
    EXPECT_EQ(LoadHeadIcon::instance.get(), loader);
    EXPECT_TRUE(std::filesystem::is_directory(LoadHeadIcon::ImageCachePath()));
    EXPECT_EQ(LoadHeadIcon::GetTextName("Lv.{0}", "7"), "Lv.7");
    // Each occurrence of a placeholder is replaced, not just the first: "{0}" appears twice here
    // and both become 3.
    EXPECT_EQ(LoadHeadIcon::GetTextActivity("{0}/{1} {0}", "3", "9"), "3/9 3");
}

}  // namespace
