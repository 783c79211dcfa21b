// The server address table's optional columns and the content list's optional columns and hash.
#include "config/csvAllVersionModel.h"
#include "base/AppState.h"
#include "config/CsvMgr.h"
#include "config/csvIpModel.h"

#include "support/config/ConfigFixture.h"

namespace {

using namespace bingo;
using configtest::ConfigTest;

// Writes small CSV tables into the temporary data folder, loads them through the static readers
// and looks the rows up by key. The readers keep their rows in statics, which the base fixture
// resets between tests, so several loads within one test act on the same state. The address rows
// follow this header's fourteen columns in order, and a row must keep its empty cells to stay
// aligned.
const std::string kIpHeader =
    "Id,GameManagerHostUrl,HallIp,HallPort,IconUrl,SocialContactIp,SocialContactPort,ChatIp,ChatPort,ChatChannel,"
    "ClubCallBallIp,ClubCallBallPort,ClubCallBallChannel,HeadIconUrl";

class AddressTable : public ConfigTest {};

TEST_F(AddressTable, OptionalSocialEndpointAndLaterRowOne) {
    WriteTable(csvIpModel::kPath,
               Lines({kIpHeader, "1,https://old,h0,1,i,s,2,c,5672,g,cb,5673,cc,hd",
                      "1,https://res.example,hall.example, 9000 ,https://icon,,,chat,5672,global,club,5673,clubx,https://head",
                      "2,https://r2,h2,9001,i,social.example,9100,c,p,g,cb,cp,cc,hd"}));
    csvIpModel::ReadFromCSV(csvIpModel::kPath);
    const auto first = csvIpModel::GetFirstModel();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GameManagerHostUrl, "https://res.example");
    EXPECT_EQ(first->HallIp, "hall.example");
    EXPECT_EQ(first->HallPort, 9000);
    EXPECT_EQ(first->iconUrl, "https://icon");
    EXPECT_EQ(first->SocialContactIp, std::nullopt);
    EXPECT_EQ(first->SocialContactPort, 0);
    EXPECT_EQ(first->ClubCallBallPort, "5673");
    EXPECT_EQ(first->HeadIconUrl, "https://head");
    const auto second = csvIpModel::GetIpModelData(2);
    EXPECT_EQ(second->SocialContactIp, std::optional<std::string>("social.example"));
    EXPECT_EQ(second->SocialContactPort, 9100);
}

// The first model is the row with Id 1, not the first row of the table, so a table holding only Id
// 2 gives null.
TEST_F(AddressTable, NoRowOneGivesNone) {
    WriteTable(csvIpModel::kPath, Lines({kIpHeader, "2,u,h,1,i,,,c,p,g,cb,cp,cc,hd"}));
    csvIpModel::ReadFromCSV(csvIpModel::kPath);
    EXPECT_EQ(csvIpModel::GetFirstModel(), nullptr);
}

TEST_F(AddressTable, BadPortsStopTheLoad) {
    // The first row has "http" as its hall port, the second "x" as its social port. An empty
    // social port is allowed, but text that is no number is not.
    for (const std::string row : {"1,u,h,http,i,,,c,p,g,cb,cp,cc,hd", "1,u,h,1,i,s,x,c,p,g,cb,cp,cc,hd"}) {
        // Each row starts from fresh statics, so the second throw can't be a leftover of the first
        // failed load.
        AppState::ResetStatics();
        CsvMgr::ResetStatics();
        csvIpModel::ResetStatics();
        WriteTable(csvIpModel::kPath, Lines({kIpHeader, row}));
        EXPECT_THROW(csvIpModel::ReadFromCSV(csvIpModel::kPath), TableLoadError) << row;
    }
}

TEST_F(AddressTable, SocialColumnsMustExist) {
    // Header and row both have twelve columns and agree with each other, so the load fails over
    // the two absent social columns. Their cells may be empty, but the header must name them.
    WriteTable(csvIpModel::kPath,
               Lines({"Id,GameManagerHostUrl,HallIp,HallPort,IconUrl,ChatIp,ChatPort,ChatChannel,ClubCallBallIp,"
                      "ClubCallBallPort,ClubCallBallChannel,HeadIconUrl",
                      "1,u,h,1,i,c,p,g,cb,cp,cc,hd"}));
    EXPECT_THROW(csvIpModel::ReadFromCSV(csvIpModel::kPath), TableLoadError);
}

class ContentList : public ConfigTest {};

TEST_F(ContentList, OptionalColumnsAndHash) {
    // A column missing from the header gives the defaults, "0" for the necessary flag and no value
    // for the hash.
    WriteTable("/config/v1.csv", Lines({"FileName,ABManifestName,Version", "a/x.abpack,m,1.0.1"}));
    csvAllVersionModel::ReadFromCSV("/config/v1.csv");
    auto row = csvAllVersionModel::GetItemData("a/x.abpack");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->IsNecessaryWithAPK, "0");
    EXPECT_EQ(row->Hash, std::nullopt);
    EXPECT_EQ(row->Version, "1.0.1");

    // Here the columns exist but the first row leaves them empty, which gives empty texts and not
    // the defaults. An absent hash and an empty one therefore stay distinct, unlike the social
    // address above, where an empty cell means no value.
    WriteTable("/config/v2.csv",
               Lines({"FileName,ABManifestName,Version,IsNecessaryWithAPK,Hash", "a/x.abpack,m,2,,",
                      "b.txt,,3,1,DA-39"}));
    csvAllVersionModel::ReadFromCSV("/config/v2.csv");
    row = csvAllVersionModel::GetItemData("a/x.abpack");
    EXPECT_EQ(row->IsNecessaryWithAPK, "");
    EXPECT_EQ(row->Hash, std::optional<std::string>(""));
    EXPECT_EQ(csvAllVersionModel::GetItemData("b.txt")->Hash, std::optional<std::string>("DA-39"));
    EXPECT_EQ(csvAllVersionModel::GetItemData("b.txt")->IsNecessaryWithAPK, "1");
}

TEST_F(ContentList, EachLoadHoldsOnlyItsOwnRows) {
    // The two lists share no file name, so rows kept from the first load would show as a size of 8
    // instead of 3.
    WriteTable("/config/five.csv", Lines({"FileName,ABManifestName,Version", "1,m,v", "2,m,v", "3,m,v", "4,m,v", "5,m,v"}));
    WriteTable("/config/three.csv", Lines({"FileName,ABManifestName,Version", "7,m,v", "8,m,v", "9,m,v"}));
    csvAllVersionModel::ReadFromCSV("/config/five.csv");
    EXPECT_EQ(csvAllVersionModel::dict.size(), 5u);
    csvAllVersionModel::ReadFromCSV("/config/three.csv");
    EXPECT_EQ(csvAllVersionModel::dict.size(), 3u);
    EXPECT_EQ(csvAllVersionModel::GetItemData("1"), nullptr);
}

TEST_F(ContentList, FileNamesLeavingTheContentFolderAreLeftOut) {
    // Four names are refused: one that climbs to the parent folder, one that starts at the root,
    // one with a backslash and one with a drive colon. Each logs one error and is skipped, and the
    // load goes on to keep the fifth.
    WriteTable("/config/v.csv", Lines({"FileName,ABManifestName,Version", "../escape.txt,m,1", "/etc/passwd,m,1",
                                       "a\\b,m,1", "C:x,m,1", "ok/file.txt,m,1"}));
    testsupport::LogCapture log(true);
    csvAllVersionModel::ReadFromCSV("/config/v.csv");
    EXPECT_EQ(csvAllVersionModel::dict.size(), 1u);
    EXPECT_NE(csvAllVersionModel::GetItemData("ok/file.txt"), nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error), 4u);
}

}  // namespace
