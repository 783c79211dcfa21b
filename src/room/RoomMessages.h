// Local messages of the room's screens, pushed into the hall connection's queue where their handlers take
// them like server messages. Without a hall connection the message is dropped with a warning. Main thread.
#pragma once

#include "net/Package.h"
#include "net/PackCommand.h"

namespace bingo {

struct RoomMessages {
    static void Push(const PackagePtr& pack, const char* who);
    static void Push(PackCommand id, const char* who) { Push(std::make_shared<Package>(id), who); }
};

}  // namespace bingo
