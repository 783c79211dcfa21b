// The hall's replies that keep the player's base values up to date: user info 129, base update 135, item
// update 169 and level up 213. The application object registers them (GameManager keeps their names); 135 and
// 169 read from the read position as the package arrives. A message whose item count reaches past its body is
// refused with a logged error and changes nothing. Main thread only.
#pragma once

#include "net/Package.h"

namespace bingo {

struct PlayerUpdates {
    static void UserInfoFromServer(const PackagePtr& pack);
    static void BaseInfoUpdate(const PackagePtr& pack);
    static void ItemUpdate(const PackagePtr& pack);
    static void GetLevelUpMessage(const PackagePtr& pack);
    // Local message 1004 CC_RefreshUserInfoShowUI on the hall connection: the screens show the new values.
    static void PostRefreshUserInfo();
};

}  // namespace bingo
