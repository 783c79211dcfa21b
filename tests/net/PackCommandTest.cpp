// Message ids: one table of 213 names shared by code, logs and scripts.
#include "net/PackCommand.h"

#include <gtest/gtest.h>

#include <set>

using namespace bingo;

TEST(PackCommandTest, TableHoldsEveryNamedIdOnceInOrder) {
    auto table = PackCommandTable();
    EXPECT_EQ(table.size(), 213u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(table[i - 1].id, table[i].id);
        }
        EXPECT_TRUE(names.insert(table[i].name).second) << table[i].name;
        EXPECT_EQ(PackCommandFromName(table[i].name), table[i].id);
    }
}

TEST(PackCommandTest, NamesAndPlainNumbers) {
    struct Case {
        std::int32_t id;
        const char* text;
    };
    const Case cases[] = {
        {4, "SC_Heart"},          {100, "CS_Login"},           {101, "SC_Login_Ret"},
        {167, "CS_RankInfo_Ret"}, {1015, "CC_PushRankAward"},  {5105, "CC_DecorationSceneDisplay_ZheZhaoImageHide"},
        {10000, "SC_BroadCast"},  {182, "182"},                {1037, "1037"},
        {4126, "4126"},           {-3, "-3"},                  {999, "CC_SocialContactNet_Open"},
    };
    for (const auto& c : cases) EXPECT_EQ(PackCommandToString(c.id), c.text);
    EXPECT_EQ(static_cast<int>(PackCommand::SC_GetLevelUpMessage), 213);
    EXPECT_EQ(static_cast<int>(PackCommand::CS_LogInSocialContact), 4000);
    EXPECT_EQ(PackCommandName(182), nullptr);
    EXPECT_FALSE(PackCommandFromName("CS_Nothing"));
}
