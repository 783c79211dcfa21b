// Shop page table reader.
#include "config/csvShopModel.h"

namespace bingo {

// Loads the shop rows into a map by Id and, in the same pass, copies some of their texts into side
// maps. Page_type and System_id choose the side maps independently, so one row can be in several.
// A load merges into what is there; ResetStatics empties everything.
OrderedMap<int, std::shared_ptr<ShopModel>> csvShopModel::dict;
csvShopModel::TextMap csvShopModel::dict1, csvShopModel::dict2;
csvShopModel::TextMap csvShopModel::LuckyMode, csvShopModel::LuckyDeriction;
csvShopModel::TextMap csvShopModel::dayMode, csvShopModel::dayDeriction;
csvShopModel::TextMap csvShopModel::MonthMode, csvShopModel::MonthDeriction;
csvShopModel::TextMap csvShopModel::SupriseMode, csvShopModel::SupriseDeriction;
csvShopModel::TextMap csvShopModel::LadderGIftDeriction1, csvShopModel::LadderGIftDeriction2;

void csvShopModel::ReadFromCSV(const std::string& path) {
    ForEachTableRow(path, "csvShopModel", [](const TableRow& row) {
        auto m = std::make_shared<ShopModel>();
        m->Id = row.Int("Id");
        m->Content = row.Text("Content");
        m->Page_type = row.Int("Page_type");
        m->Product = row.Text("Product");
        m->Discount_product = row.Text("Discount_product");
        // Price is parsed while the discount cells stay text, so an empty discount cell does not
        // stop the load.
        m->Price = row.Float("Price");
        m->Discount_price = row.Text("Discount_price");
        m->VIP_points = row.Text("VIP_points");
        m->Daily_bonus = row.Text("Daily_bonus");
        m->TournamentScore = row.Text("TournamentScore");
        m->Card_num = row.Text("Card_num");
        m->Isdiscount = row.Text("Isdiscount");
        m->Dicount_num = row.Text("Dicount_num");
        m->Discount_sales1 = row.Text("Discount_sales1");
        m->Discount_sales2 = row.Text("Discount_sales2");
        m->Discount_sales3 = row.Text("Discount_sales3");
        m->Discount_rate = row.Text("Discount_rate");
        m->System_id = row.Int("System_id");
        m->Sale_Deriction = row.Text("Sale_Deriction");
        m->Sale_Mode = row.Text("Sale_Mode");

        dict.InsertOrAssign(m->Id, m);
        // Rows of other page types are found through dict only.
        if (m->Page_type == 0) dict1.InsertOrAssign(m->Id, m->Isdiscount);
        if (m->Page_type == 1) dict2.InsertOrAssign(m->Id, m->Isdiscount);
        // Writes both maps of a sale system together, so that they hold the same Ids.
        auto both = [&](TextMap& mode, TextMap& deriction) {
            mode.InsertOrAssign(m->Id, m->Sale_Mode);
            deriction.InsertOrAssign(m->Id, m->Sale_Deriction);
        };
        // A row with Id 40, Page_type 0 and System_id 8 ends up in dict, dict1, dayMode and
        // dayDeriction.
        switch (m->System_id) {
            case 7: both(LuckyMode, LuckyDeriction); break;
            case 8: both(dayMode, dayDeriction); break;
            case 9: both(MonthMode, MonthDeriction); break;
            case 10: both(SupriseMode, SupriseDeriction); break;
            case 22:
                // Compared as text, so the cell must be exactly "1" or "2"; a value such as "01"
                // enters neither ladder map.
                if (m->Sale_Deriction == "1") LadderGIftDeriction1.InsertOrAssign(m->Id, m->Discount_rate);
                if (m->Sale_Deriction == "2") LadderGIftDeriction2.InsertOrAssign(m->Id, m->Discount_rate);
                break;
            default: break;
        }
    });
}

std::shared_ptr<ShopModel> csvShopModel::GetShopData(int id) { return FindRow(dict, id); }

void csvShopModel::ResetStatics() {
    // A new side map must be added to this list, or its entries would survive a reset.
    for (TextMap* map : {&dict1, &dict2, &LuckyMode, &LuckyDeriction, &dayMode, &dayDeriction, &MonthMode,
                         &MonthDeriction, &SupriseMode, &SupriseDeriction, &LadderGIftDeriction1,
                         &LadderGIftDeriction2}) {
        map->clear();
    }
    dict.clear();
}

}  // namespace bingo
