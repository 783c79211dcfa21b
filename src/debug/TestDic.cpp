// The bag demonstration.
#include "debug/TestDic.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace bingo::Test {

// Keeps a bag in two views, a slot array and a list of names with their items, and runs a
// demonstration over it. Both views hold shared pointers to the same items, so adding and removing
// touch the two together. At start the slots are filled first, the name lists are built from them,
// and the later search and removal work through those lists.
std::string UserItem::ToString() const {
    return "物品id:" + std::to_string(ItemId) + " 物品名称:" + Name + " 物品价格:" + std::to_string(Price) +
           " 处在背包的格子位置:" + std::to_string(GirdPos);
}

// Searches from front to back and appends an empty list for an unknown name, which keeps the
// first-added order. The reference holds only until 背包_Dic next grows or loses an entry.
TestDic::ItemList& TestDic::ListOf(const std::string& name) {
    for (auto& [key, list] : 背包_Dic)
        if (key == name) return list;
    背包_Dic.emplace_back(name, ItemList{});
    return 背包_Dic.back().second;
}

void TestDic::Start() {
    const UserItem items[] = {{1, "裁决之杖", 200, 1}, {2, "裁决之杖", 250, 2}, {3, "屠龙", 500, 3},
                              {4, "屠龙", 500, 4},     {5, "红宝石戒指", 500, 5}, {6, "思贝儿手镯", 500, 6}};
    for (const auto& item : items) 背包_Arr[static_cast<std::size_t>(item.GirdPos)] = std::make_shared<UserItem>(item);
    Init_背包_Dic();
    Print_背包_Dic();
    // The result is a separate list of pointers, here items 3, 4 and 5, so the loop can remove
    // entries from 背包_Dic without disturbing what it walks over.
    const ItemList found = FindWithNameArr({"屠龙", "红宝石戒指"});
    engine::Log::Info("开始回收 ============== 回收的装备名字为 屠龙 红宝石戒指");
    for (std::size_t i = 0; i < found.size(); ++i) {
        engine::Log::Info("回收的装备 i:" + std::to_string(i) + "  物品信息:" + found[i]->ToString());
        RemoveUserItem(found[i], found[i]->GirdPos);
    }
    Print_背包_Dic();
}

void TestDic::AddUserItem(const UserItemPtr& item, std::int32_t girdPos) {
    if (!item || girdPos < 0 || static_cast<std::size_t>(girdPos) >= kSlots) {
        engine::Log::Error("Test.TestDic: 格子位置不在背包内 " + std::to_string(girdPos));
        return;
    }
    背包_Arr[static_cast<std::size_t>(girdPos)] = item;
    ListOf(item->Name).push_back(item);
}

void TestDic::RemoveUserItem(const UserItemPtr& item, std::int32_t girdPos) {
    if (!item || girdPos < 0 || static_cast<std::size_t>(girdPos) >= kSlots) {
        engine::Log::Error("Test.TestDic: 格子位置不在背包内 " + std::to_string(girdPos));
        return;
    }
    背包_Arr[static_cast<std::size_t>(girdPos)] = nullptr;
    for (auto it = 背包_Dic.begin(); it != 背包_Dic.end(); ++it) {
        if (it->first != item->Name) continue;
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
        // A name whose last item has gone loses its entry. The erase invalidates the iterator, so
        // the method returns at once.
        if (list.empty()) 背包_Dic.erase(it);
        return;
    }
}

void TestDic::Init_背包_Dic() {
    for (const auto& item : 背包_Arr)
        if (item) ListOf(item->Name).push_back(item);
}

void TestDic::Print_背包_Dic() const {
    engine::Log::Info("输出背包信息");
    for (const auto& [name, list] : 背包_Dic) {
        engine::Log::Info("105行 装备名称:" + name + "  背包中改装备的数量:" + std::to_string(list.size()) +
                          "   背包中该装备的详细信息分别是:");
        for (std::size_t i = 0; i < list.size(); ++i)
            engine::Log::Info("i:" + std::to_string(i) + " 物品信息:" + list[i]->ToString());
    }
}

const TestDic::ItemList* TestDic::FindWithName(const std::string& name) const {
    for (const auto& [key, list] : 背包_Dic)
        if (key == name) return &list;
    return nullptr;
}

// Results follow the order of the names asked for. An unknown name adds nothing, and a name given
// twice adds its items twice.
TestDic::ItemList TestDic::FindWithNameArr(const std::vector<std::string>& names) const {
    ItemList out;
    for (const auto& name : names)
        if (const ItemList* list = FindWithName(name)) out.insert(out.end(), list->begin(), list->end());
    return out;
}

}  // namespace bingo::Test
