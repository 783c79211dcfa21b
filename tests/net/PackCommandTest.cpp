// Message ids: one table of 213 names shared by code, logs and scripts.
#include "net/PackCommand.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace bingo;

// Checks the table of message ids and names in three steps: its own order and uniqueness, lookups
// picked by hand, and a full comparison with a list written out here. PackCommandTable,
// PackCommandName, PackCommandFromName and PackCommandToString have to agree in both directions,
// from id to name and back. The first test shows only that the table is consistent with itself;
// the third holds literal ids and names, so a renumbered or renamed entry fails there. A new named
// id therefore needs a new row in that list and a new count in both tests. No test prepares
// anything for another.
TEST(PackCommandTest, TableHoldsEveryNamedIdOnceInOrder) {
    auto table = PackCommandTable();
    // An EXPECT, so on a wrong count the loop still runs and reports the entries that repeat or
    // break the order.
    EXPECT_EQ(table.size(), 213u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The first entry has nothing before it; without this guard i - 1 would wrap to the
        // largest std::size_t.
        if (i > 0) {
            // Strictly less rejects a repeated id as well as a wrong order: 100 after 100 fails
            // just as 100 after 101 does.
            EXPECT_LT(table[i - 1].id, table[i].id);
        }
        // insert gives false in second when the set already holds the name, so a name used for two
        // ids fails at its second entry and is printed.
        EXPECT_TRUE(names.insert(table[i].name).second) << table[i].name;
        // The way back from the name has to end at this very entry's id. Two entries that share a
        // name could not both pass.
        EXPECT_EQ(PackCommandFromName(table[i].name), table[i].id);
    }
}

TEST(PackCommandTest, NamesAndPlainNumbers) {
    struct Case {
        // A plain number instead of an enumerator, so ids without a name and a negative one can be
        // rows too.
        std::int32_t id;
        const char* text;
    };
    // Eight rows have a name. The other four, 182, 1037, 4126 and -3, have none, and their
    // expected text is the number in decimal.
    const Case cases[] = {
        {4, "SC_Heart"},          {100, "CS_Login"},           {101, "SC_Login_Ret"},
        {167, "CS_RankInfo_Ret"}, {1015, "CC_PushRankAward"},  {5105, "CC_DecorationSceneDisplay_ZheZhaoImageHide"},
        {10000, "SC_BroadCast"},  {182, "182"},                {1037, "1037"},
        {4126, "4126"},           {-3, "-3"},                  {999, "CC_SocialContactNet_Open"},
    };
    // An id without a name must still give usable text: 1037 falls between the named 1036 and 1038
    // and gives "1037", and -3 keeps its sign. EXPECT_EQ compares the characters here as long as
    // PackCommandToString returns a string object; two plain char pointers would be compared by
    // address.
    for (const auto& c : cases) EXPECT_EQ(PackCommandToString(c.id), c.text);
    // The casts pin the enumerators themselves, apart from the table. This 213 is an id and only
    // happens to equal the number of names.
    EXPECT_EQ(static_cast<int>(PackCommand::SC_GetLevelUpMessage), 213);
    EXPECT_EQ(static_cast<int>(PackCommand::CS_LogInSocialContact), 4000);
    // The bare name lookup has no decimal fallback: for 182 it gives null, where
    // PackCommandToString gives "182". A caller has to check before using the result.
    EXPECT_EQ(PackCommandName(182), nullptr);
    // An unknown name gives a result that tests false, so callers can tell a miss from a hit.
    EXPECT_FALSE(PackCommandFromName("CS_Nothing"));
}

// Compares the table with the list below in both directions. The listed ids are distinct, so once
// the counts agree and each listed id is found, the table has no room for an id that is not
// listed.
TEST(PackCommandTest, EveryNamedIdHasItsValue) {
    struct Case {
        // Written as a literal. Taken from the enum, the expected value would change together with
        // the enum and the comparison would still pass.
        std::int32_t id;
        const char* name;
    };
    // The ids the servers, the content and the scripts share, by range: heartbeat and test, hall, level up,
    // push token and ads, friends' gifts, error and common award, game server, test, connection opened,
    // local messages of hall and room, of shared data, social-contact login, local messages of screens,
    // broadcast.
    const Case cases[] = {
        {4, "SC_Heart"}, {5, "CS_TestEdit"}, {6, "SC_TestEdit_Ret"}, {7, "CS_TestOpenWSJ"}, {100, "CS_Login"},
        {101, "SC_Login_Ret"}, {104, "CS_SubmitDataForJieSuan"}, {105, "SC_SubmitDataForJieSuan_Ret"}, {106, "CS_ItemBuy"},
        {107, "SC_ItemBuy_Ret"}, {108, "CS_ThemepRrogress"}, {109, "CS_ThemepRrogress_Ret"}, {110, "CS_GetPlayInfomation"},
        {111, "SC_GetPlayInfomation_Ret"}, {114, "CS_Puzzle"}, {115, "SC_Puzzle_Ret"}, {128, "CS_GetUserInfo"},
        {129, "SC_GetUserInfo_Ret"}, {130, "CS_UserChooseCard"}, {131, "SC_UserChooseCard_Ret"},
        {134, "SC_Achievement_Ret"}, {135, "SC_BaseUpdate_Ret"}, {138, "CS_GetChangleProgress"},
        {139, "SC_GetChangleProgress_Ret"}, {140, "CS_UserCompensate"}, {141, "SC_UserCompensate_Ret"},
        {146, "SC_GetChangleProgressFromDayChangle_Ret"}, {152, "CS_TouristFBLogin"}, {153, "SC_TouristFBLogin_Ret"},
        {154, "CS_AdsVideoAward"}, {155, "SC_AdsVideoAward_Ret"}, {156, "CS_AdsVideoNum"}, {157, "SC_AdsVideoNum_Ret"},
        {158, "SC_DailyTaskFinish_Ret"}, {167, "CS_RankInfo_Ret"}, {169, "SC_ItemUpdate_Ret"}, {170, "SC_GetRankAward"},
        {175, "CS_GetHalloweenProgress"}, {176, "SC_GetHalloweenProgress"}, {213, "SC_GetLevelUpMessage"},
        {268, "CS_SendFireBaseTokenToServer"}, {269, "CS_GetAdsSource"}, {270, "SC_GetAdsSource_Ret"},
        {271, "CS_GetVideoReward"}, {273, "CS_VideoRewardWillGetInfo"}, {274, "SC_VideoRewardWillGetInfo_Ret"},
        {275, "CS_ShowAdAndReduceTimes"}, {276, "SC_ShowAdAndReduceTimes_Ret"}, {364, "CS_SendGiftToFriends"},
        {365, "SC_SendGiftToFriends"}, {366, "CS_GetGift_FriendsSend"}, {367, "SC_GetGift_FriendsSend"},
        {368, "CS_GetHasSendGiftFriends"}, {369, "SC_GetHasSendGiftFriends"}, {370, "CS_GetGiftList"},
        {371, "SC_GetGiftList"}, {400, "SC_Error_Ret"}, {428, "SC_CommonAward"}, {500, "CG_RequestRoomInfo"},
        {501, "GC_RequestRoomInfo_Ret"}, {502, "CG_UpdatePeopleAndCard"}, {503, "GC_UpdatePeopleAndCard_Ret"},
        {504, "GC_StartNewRoundOfGames"}, {505, "GC_NewGameStart"}, {506, "CG_Bingo"}, {507, "GC_BingoRet"},
        {508, "CG_SelectCardAndMult"}, {509, "GC_SelectCardAndMult_Ret"}, {510, "CG_ReconnectToGetInfo"},
        {511, "GC_ReconnectToGetInfo_Ret"}, {512, "CG_SelectMult"}, {600, "CG_ExitRoom"}, {592, "CS_RequestTestInfo"},
        {593, "SC_RequestTestInfo"}, {594, "CS_ChangeUserLayer_ForTest"}, {999, "CC_SocialContactNet_Open"},
        {1000, "CC_HallNet_Open"}, {1001, "CC_GameNet_Open"}, {1002, "CC_BingoNumIsZero"},
        {1003, "CC_RefreshFromSelectCardAndMult_Ret"}, {1004, "CC_RefreshUserInfoShowUI"},
        {1005, "CC_RefreshHallMapPicProgress"}, {1006, "CC_NetBadShowProgressUI"}, {1007, "CC_NetDisconnection"},
        {1008, "CC_GameLuaInform"}, {1009, "CC_RefreshHallLeftActiveBtns"}, {1010, "CC_HideGuideToDefult"},
        {1011, "CC_RefreshUserTicketAndItemWithoutRall"}, {1012, "CC_PayOutChange"}, {1013, "CC_RefreshHallMapIsDownload"},
        {1014, "CC_RefreshHallLeftActiveBtnsSetPos"}, {1015, "CC_PushRankAward"},
        {1016, "CC_RefreshMapDownLoadProgressWhenCloseMidCanvasPush"},
        {1017, "CC_RefreshRightMidDownLoadProgressWhenCloseMidCanvasPush"},
        {1018, "CC_RefreshUpdateRoomInformationShowUserRankList"}, {1019, "CC_LocalBingoRet"},
        {1020, "CC_LocalNewGameStart"}, {1021, "CC_LocalBingoZero"}, {1022, "CC_LocalCloseShopShowOther"},
        {1023, "CC_LocalDeleteHallEntryId"}, {1025, "CC_LuaReadCsv"}, {1026, "CC_ShowHallMsg"},
        {1027, "CC_ReconnectBtnClick"}, {1028, "CC_GemsShowProgress"}, {1029, "CC_UserOnCallBack"},
        {1030, "CC_UserBackToFront"}, {1031, "CC_GetLevelUpReward"}, {1032, "CC_RefreshCardPrice"},
        {1033, "CC_ChooseCardForLua"}, {1034, "CC_DownLoadOverPet"}, {1035, "CC_PriceDoubleForPirate"},
        {1036, "CC_RefreshInfiniteProps"}, {1038, "CC_RefreshTopPicCount"}, {1039, "CC_GameOver"},
        {1055, "CC_JieSuanRankRoll"}, {2001, "CC_GetUserInfoFromRedis"}, {2002, "CC_RefreshClubEnter"},
        {2003, "CC_NormalGetRedisData"}, {4000, "CS_LogInSocialContact"}, {4062, "SC_LogInSocialContact"},
        {5000, "CC_UIIn"}, {5001, "CC_UIOut"}, {5002, "CC_ConmonReward"}, {5003, "CC_MainShowIn"},
        {5004, "CC_MainShowOut"}, {5005, "CC_ReadySceneChangeCardNum"}, {5006, "CC_GGL_OVER"},
        {5007, "CC_TablveViewRankRefresh"}, {5008, "CC_RefreshHallFamilyInfoShow"}, {5009, "CC_SettingChange"},
        {5010, "CC_DailyMissionNoAwardToGet_HideEnterBtnRedPoint"}, {5011, "CC_GetAnyChatMsg"}, {5012, "CC_HideChatView"},
        {5013, "CC_SomeViewPushOutToShow"}, {5014, "CC_PostIconOver"}, {5015, "CC_RefreshIcon"},
        {5016, "CC_ChatSendOtherMsg"}, {5017, "CC_RefreshHallRedPoint"}, {5018, "CC_DownloadIcon"},
        {5019, "CC_PostIconfail"}, {5020, "CC_CommonAwardCliamOver"}, {5021, "CC_TaskCollectRefreshHammerNum"},
        {5022, "CC_GardenWildCardUseOver"}, {5023, "CC_CommonAwardAnmiOver"}, {5024, "CC_CoverSceneEffect_Appear"},
        {5025, "CC_CoverSceneEffect_Disappear"}, {5026, "CC_GardenPassAllRewardIsGet"}, {5027, "CC_GardenBoxIsOpen"},
        {5028, "CC_GetRewardAndRallText"}, {5029, "CC_ShopModelClose"}, {5030, "CC_GameScene_EnergyIconFull"},
        {5031, "CC_GameScene_DoubleItemUse"}, {5032, "CC_ShowAlbumCountDown"}, {5033, "CC_ChangeGardenByHistory"},
        {5034, "CC_ChangeGardenToCurrent"}, {5035, "CC_GiveCardOverRefreshCardNum"},
        {5036, "CC_ChatSendNotice_NotShowOnChatView"}, {5037, "CC_NoticeMsgForwardToHandle"},
        {5038, "CC_DailyTaskTipShowRequest"}, {5040, "CC_DailyTaskTipOverRequest"},
        {5041, "CC_ClickHallHeadIcon_OpenUserInfomationView"}, {5042, "CC_ClickHeadIcon_AtUserInfomationView"},
        {5043, "CC_ChangeNameViewShow"}, {5044, "CC_ChangeNameViewClose"}, {5046, "CC_SendGiftToChangeChance"},
        {5047, "CC_GetClubBallFromRoulette"}, {5048, "CC_GiveClubGiftRefreshClubNum"},
        {5049, "CC_SevenLoginRefreshCountNum"}, {5050, "CC_OpenPostOffice"}, {5051, "CC_HallGameEnterUIChange"},
        {5052, "CC_MiniGameOpen"}, {5053, "CC_GetClubSendBall"}, {5054, "CC_GetAnyClubMQMsg"}, {5055, "CC_ShowGetBallMsg"},
        {5056, "CC_MQ_ConnectionSuccess"}, {5057, "CC_DynamicLink_GetCallBackLink"}, {5058, "CC_Refresh_Club_Email_Show"},
        {5059, "CC_GoFBWebClick"}, {5060, "CC_DynamicLinkEnterRefresh"}, {5061, "CC_ClubHelpShowOver"},
        {5062, "CC_DailytaskTapChange"}, {5063, "CC_BlockSpeach_Change"}, {5064, "CC_LeaderTask_HelpView_GoClick"},
        {5065, "CC_DailytaskTapWantChange"}, {5066, "CC_DailytaskTapHideButton"}, {5067, "CC_DailytaskTapShowButton"},
        {5068, "CC_ClickGameFastBtn"}, {5069, "CC_ChampionShips_SingleRank_TableView_HideAllRewardTips"},
        {5070, "CC_JiaZuSystemDownloadOver"}, {5071, "CC_OverGameScene_ToHallScene"},
        {5072, "CC_OverGameScene_ToReadyScene"}, {5073, "CC_HallScene_GetDailyRewardOver"},
        {5074, "CC_NpcClub_CloseTaskView"}, {5076, "CC_NpcClub_CloseEmailView"}, {5080, "CC_NpcClub_RequireItems"},
        {5081, "CC_NpcClub_NoticeMsg"}, {5082, "CC_NpcClub_ChatShow"}, {5083, "CC_NpcClub_ClearNpcClubMsg"},
        {5092, "CC_GoClubScene"}, {5093, "CC_GoMiniGameScene"}, {5094, "CC_NPCClubOpenSendViewOver"},
        {5095, "CC_ChangeNpcClubChat"}, {5096, "CC_GameSceneBallOut"}, {5097, "CC_GoMainLineScene"},
        {5098, "CC_GoDecorationScene"}, {5099, "CC_DecorationSceneDisplay_BeganEdit"},
        {5100, "CC_DecorationSceneDisplay_ExitEdit"}, {5101, "CC_DecorationScene_ChangeOneStyleId"},
        {5102, "CC_GoTargetSystemScene"}, {5103, "CC_TargetSystem_BigPageClick"},
        {5104, "CC_DecorationSceneDisplay_ZheZhaoImageShow"}, {5105, "CC_DecorationSceneDisplay_ZheZhaoImageHide"},
        {10000, "SC_BroadCast"},
    };
    // Keyed by id, so a repeated id collapses into one entry, emplace leaving the first in place.
    // The size compared below is therefore the number of distinct ids, not of rows.
    std::map<std::int32_t, std::string> table;
    for (const auto& e : PackCommandTable()) table.emplace(e.id, e.name);
    // Checks the list itself before the table. With a row missing here, the next comparison would
    // put the blame on the table, so the test ends at this point instead.
    ASSERT_EQ(std::size(cases), 213u);
    EXPECT_EQ(table.size(), std::size(cases)) << "no named id beyond these";
    for (const auto& c : cases) {
        // Ends the test at the first listed id that has no name, with the id and the expected name
        // in the message; the ids after it are then not looked at.
        ASSERT_NE(PackCommandName(c.id), nullptr) << c.id << " " << c.name;
        // Compares the characters. EXPECT_EQ on two char pointers would compare addresses, which
        // may differ for equal text.
        EXPECT_STREQ(PackCommandName(c.id), c.name) << c.id;
        EXPECT_EQ(PackCommandFromName(c.name), c.id) << c.name;
    }
    // Ids outside the named ones: 1 lies below the smallest, 4, and the others fall into gaps, 182
    // between 176 and 213, 1037 between 1036 and 1038, 4126 between 4062 and 5000. A lookup that
    // settled for a neighbouring entry would fail here.
    for (std::int32_t unnamed : {1, 182, 1037, 4126}) EXPECT_EQ(PackCommandName(unnamed), nullptr) << unnamed;
}
