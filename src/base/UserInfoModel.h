// A summary of one player, every field as text; GameManager fills it for the signed-in player.
#pragma once

#include <string>

namespace bingo {

struct UserInfoModel {
    std::string uid;
    std::string name;
    std::string level;
    std::string exp;
    std::string vipLevel;
    std::string vipPoint;
    std::string head;
    std::string iconFBId;
    std::string iconId;
    std::string loginTime;  // yyyyMMdd
    std::string clubId;
};

}  // namespace bingo
