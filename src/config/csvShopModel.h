// Reader of the hall shop pages, with the side maps the scripts read by page type and sale system.
#pragma once

#include "engine/core/Engine.h"

#include "config/OrderedMap.h"
#include "config/csvModel.h"

#include <memory>
#include <string>

namespace bingo {

struct ShopModel {
    int Id = 0;
    std::string Content;
    int Page_type = 0;
    std::string Product;
    std::string Discount_product;
    float Price = 0;
    std::string Discount_price;
    std::string VIP_points;
    std::string Daily_bonus;
    std::string TournamentScore;
    std::string Card_num;
    std::string Isdiscount;
    std::string Dicount_num;
    std::string Discount_sales1;
    std::string Discount_sales2;
    std::string Discount_sales3;
    std::string Discount_rate;
    int System_id = 0;
    std::string Sale_Deriction;
    std::string Sale_Mode;
};

class csvShopModel : public csvModel {
public:
    using TextMap = OrderedMap<int, std::string>;
    static OrderedMap<int, std::shared_ptr<ShopModel>> dict;  // Id -> row, replace
    static TextMap dict1, dict2;                              // Page_type 0 / 1: Id -> Isdiscount
    static TextMap LuckyMode, LuckyDeriction;                 // System_id 7: Id -> Sale_Mode / Sale_Deriction
    static TextMap dayMode, dayDeriction;                     // System_id 8
    static TextMap MonthMode, MonthDeriction;                 // System_id 9
    static TextMap SupriseMode, SupriseDeriction;             // System_id 10
    static TextMap LadderGIftDeriction1, LadderGIftDeriction2;  // System_id 22, Sale_Deriction "1" / "2": Discount_rate
    static void ReadFromCSV(const std::string& path);
    static std::shared_ptr<ShopModel> GetShopData(int id);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(csvShopModel);

}  // namespace bingo
