// Local messages of the room's screens.
#include "room/RoomMessages.h"

#include "engine/core/Log.h"
#include "net/AppServices.h"
#include "net/NetBase.h"

namespace bingo {

// Hands pack to the hall connection if there is one, else logs who and the message's id, which
// needs a non-null pack.
void RoomMessages::Push(const PackagePtr& pack, const char* who) {
    if (NetBase* net = AppServices::HallNet.get()) {
        net->PushPackage(pack);
        return;
    }
    engine::Log::Warning(std::string(who) + ": 没有大厅连接，本地消息 " + std::to_string(pack->Id()) + " 没有发出");
}

}  // namespace bingo
