// BIRecord: the click record 182 that hall screens send on the hall connection, with its click kinds.
#pragma once

#include <cstdint>

namespace bingo {

enum class BIClick {
    Game_Begin = 0,
    TimeLimit_Activity = 1,
    Gift = 2,
    Shop = 3,
    WeekMonthCard = 4,
    ItemShop = 5,
    Exted1 = 6,
    Exted2 = 7,
    Exted3 = 8,
    Exted4 = 9,
    Exted5 = 10,
    Exted6 = 11,
    Exted7 = 12,
    Exted8 = 13,
};

class BIRecord {
public:
    static constexpr std::int32_t kClickRecordId = 182;
    // Sends 182 (int type) on NetLobby::Instance; without a hall connection it is logged and dropped.
    // Main thread.
    static void Log(std::int32_t type);
    static void Log(BIClick type) { Log(static_cast<std::int32_t>(type)); }
};

}  // namespace bingo
