// Test.TestDic: the bag demonstration of the test scenes. Items sit in 46 grid slots and, by name, in a map
// kept in the order the names were first added; at start six items enter, the map is printed, two names are
// taken out again and the map is printed once more. Main thread only.
#pragma once

#include "engine/core/Component.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bingo::Test {

class UserItem {
public:
    std::int32_t ItemId = 0;
    std::string Name;
    std::int32_t Price = 0;
    std::int32_t GirdPos = 0;

    UserItem() = default;
    UserItem(std::int32_t id, std::string name, std::int32_t price, std::int32_t girdPos)
        : ItemId(id), Name(std::move(name)), Price(price), GirdPos(girdPos) {}
    std::string ToString() const;
};

using UserItemPtr = std::shared_ptr<UserItem>;

class TestDic : public engine::Cloneable<TestDic> {
public:
    static constexpr std::size_t kSlots = 46;
    using ItemList = std::vector<UserItemPtr>;

    std::array<UserItemPtr, kSlots> 背包_Arr{};
    // Name -> the bag's items of that name, in the order the names were first added.
    std::vector<std::pair<std::string, ItemList>> 背包_Dic;

    TestDic() { SetReceivesUpdates(false); }

    // A position outside the 46 slots is logged and changes nothing.
    void AddUserItem(const UserItemPtr& item, std::int32_t girdPos);
    void RemoveUserItem(const UserItemPtr& item, std::int32_t girdPos);
    void Init_背包_Dic();
    void Print_背包_Dic() const;
    // The list of a name, or null.
    const ItemList* FindWithName(const std::string& name) const;
    ItemList FindWithNameArr(const std::vector<std::string>& names) const;

protected:
    void Start() override;

private:
    ItemList& ListOf(const std::string& name);
};

}  // namespace bingo::Test
