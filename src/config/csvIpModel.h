// Reader of the server address table "/config/Mod_Ip.csv"; row 1 holds the endpoints in use.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <optional>
#include <string>

namespace bingo {

// One endpoint set; every value is a deployment setting.
struct IpModel {
    int Id = 0;
    std::string GameManagerHostUrl;  // resource server base address
    std::string HallIp;
    int HallPort = 0;
    std::string iconUrl;  // from "IconUrl": upload and robot pictures
    std::optional<std::string> SocialContactIp;  // none when its cell is empty
    int SocialContactPort = 0;                   // 0 when its cell is empty
    std::string ChatIp;
    std::string ChatPort;
    std::string ChatChannel;
    std::string ClubCallBallIp;
    std::string ClubCallBallPort;
    std::string ClubCallBallChannel;
    std::string HeadIconUrl;
};

class csvIpModel : public csvModel {
public:
    static constexpr const char* kPath = "/config/Mod_Ip.csv";
    static OrderedMap<int, std::shared_ptr<IpModel>> dict;  // Id -> row, replace
    // A missing column or a port that does not parse stops the load (TableLoadError).
    static void ReadFromCSV(const std::string& path);
    static std::shared_ptr<IpModel> GetIpModelData(int id);
    static std::shared_ptr<IpModel> GetFirstModel();  // row 1
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvIpModel);

}  // namespace bingo
