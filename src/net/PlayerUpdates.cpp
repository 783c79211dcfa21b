// The hall's user-info, base, item and level-up replies (129, 135, 169, 213) into the player state.
#include "net/PlayerUpdates.h"

#include "base/Player.h"
#include "engine/core/Log.h"
#include "net/AppServices.h"
#include "net/PackCommand.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace bingo {

namespace {


// Copies the fields of four hall replies into the static Player state. User info and level up
// rewind the package first, while the base and item updates read on from the current position and
// share ReadPairs. User info adds its items one by one; the other two item replies replace the
// whole dictionary. All but the base update finish by posting the local refresh message.
struct ItemPairs {
    std::map<std::int32_t, std::int32_t> items;
    std::int64_t total = 0;
};

// n pairs (short id, short amount) at the read position; none when they don't fit in the body.
std::optional<ItemPairs> ReadPairs(Package& pack, std::int32_t n) {
    ItemPairs out;
    // Zero or a negative count is an empty map, not a failure, so the caller then replaces the
    // dictionary with an empty one.
    if (n <= 0) return out;
    // Widened first, because a count of 2^30 times 4 does not fit in 32 bits.
    if (static_cast<std::int64_t>(n) * 4 > pack.Remaining()) return std::nullopt;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int16_t id = pack.ReadShort();
        const std::int16_t amount = pack.ReadShort();
        // When an id occurs twice, the later amount wins.
        out.items[id] = amount;
    }
    return out;
}

}  // namespace

void PlayerUpdates::PostRefreshUserInfo() {
    AppServices::PushLocalOnHall(std::make_shared<Package>(PackCommand::CC_RefreshUserInfoShowUI));
}

void PlayerUpdates::UserInfoFromServer(const PackagePtr& pack) {
    pack->Reset();
    const std::int32_t iconId = pack->ReadInt();
    const std::int16_t level = pack->ReadShort();
    const std::int32_t exp = pack->ReadInt();
    const std::int32_t ticket = pack->ReadInt();
    const std::int16_t n = pack->ReadShort();
    // Checked before the first AddItem, so a refused message leaves no half-applied items. Three
    // pairs need 12 bytes.
    if (n > 0 && static_cast<int>(n) * 4 > pack->Remaining()) {
        engine::Log::Error("GameManager UserInfoFromServer: 道具数量 " + std::to_string(n) + " 超出消息长度, 忽略该消息");
        return;
    }
    for (std::int16_t i = 0; i < n; ++i) {
        const std::int16_t id = pack->ReadShort();
        const std::int16_t amount = pack->ReadShort();
        Player::AddItem(id, amount);
    }
    Player::iconId = iconId;
    Player::level = level;
    Player::exp = exp;
    Player::ticket = ticket;
    Player::itemNum = n;
    engine::Log::Info("GameManager  UserInfoFromServer,准备刷新 用户UI");
    PostRefreshUserInfo();
}

void PlayerUpdates::BaseInfoUpdate(const PackagePtr& pack) {
    // Two 32-bit fields, the ticket and the item count, come before the pairs.
    if (pack->Remaining() < 8) {
        engine::Log::Error("GameManager BaseInfoUpdate: 消息太短, 忽略");
        return;
    }
    const std::int32_t ticket = pack->ReadInt();
    const std::int32_t n = pack->ReadInt();
    auto pairs = ReadPairs(*pack, n);
    if (!pairs) {
        engine::Log::Error("GameManager BaseInfoUpdate: 道具数量 " + std::to_string(n) + " 超出消息长度, 忽略该消息");
        return;
    }
    // The old values must be taken before the new ones are stored: going from 50 tickets to 80
    // leaves 50 in oldTicketNum.
    Player::oldTicketNum = Player::ticket;
    Player::ticket = ticket;
    Player::oldItenNum = static_cast<std::int32_t>(Player::GetItemTotalCount());
    Player::itemDict = std::move(pairs->items);
}

void PlayerUpdates::ItemUpdate(const PackagePtr& pack) {
    if (pack->Remaining() < 2) {
        engine::Log::Error("GameManager ItemUpdate: 消息太短, 忽略");
        return;
    }
    // The count is 16 bits here, but 32 bits in BaseInfoUpdate.
    const std::int16_t n = pack->ReadShort();
    auto pairs = ReadPairs(*pack, n);
    if (!pairs) {
        engine::Log::Error("GameManager ItemUpdate: 道具数量 " + std::to_string(n) + " 超出消息长度, 忽略该消息");
        return;
    }
    Player::oldItenNum = static_cast<std::int32_t>(Player::GetItemTotalCount());
    Player::itemDict = std::move(pairs->items);
    PostRefreshUserInfo();
}

void PlayerUpdates::GetLevelUpMessage(const PackagePtr& pack) {
    pack->Reset();
    Player::level = pack->ReadShort();
    Player::exp = pack->ReadInt();
    // The flag is only ever raised here; a level-up outside the game scene leaves it as it was.
    if (Player::currentScene == PlayerCurrentScene::PlayerAtGameScene) Player::showLevelUpModel = true;
    PostRefreshUserInfo();
}

}  // namespace bingo
