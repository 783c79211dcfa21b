// Server address table reader.
#include "config/csvIpModel.h"

namespace bingo {

// Loads the endpoint rows into one static map by Id and hands them out as shared pointers. A load
// adds to the map without emptying it, and a row is stored only once its cells have been read, so
// a row that throws is left out while the ones before it stay.
OrderedMap<int, std::shared_ptr<IpModel>> csvIpModel::dict;

void csvIpModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csvIpModel", [](const TableRow& row) {
        auto m = std::make_shared<IpModel>();
        m->Id = row.Int("Id");
        m->GameManagerHostUrl = row.Text("GameManagerHostUrl");
        m->HallIp = row.Text("HallIp");
        m->HallPort = row.Int("HallPort");
        m->iconUrl = row.Text("IconUrl");
        if (const auto ip = row.Text("SocialContactIp"); !ip.empty()) m->SocialContactIp = std::string(ip);
        // The cell is tested before it is parsed, so an empty one keeps the default 0 instead of
        // reaching the number parser.
        if (!row.Text("SocialContactPort").empty()) m->SocialContactPort = row.Int("SocialContactPort");
        m->ChatIp = row.Text("ChatIp");
        m->ChatPort = row.Text("ChatPort");
        m->ChatChannel = row.Text("ChatChannel");
        m->ClubCallBallIp = row.Text("ClubCallBallIp");
        m->ClubCallBallPort = row.Text("ClubCallBallPort");
        m->ClubCallBallChannel = row.Text("ClubCallBallChannel");
        m->HeadIconUrl = row.Text("HeadIconUrl");
        dict.InsertOrAssign(m->Id, m);
    });
}

std::shared_ptr<IpModel> csvIpModel::GetIpModelData(int id) { return FindRow(dict, id); }

// Looks up Id 1, not the first position: a table holding only Ids 2 and 3 gives null.
std::shared_ptr<IpModel> csvIpModel::GetFirstModel() { return GetIpModelData(1); }

void csvIpModel::ResetStatics() { dict.clear(); }

}  // namespace bingo
