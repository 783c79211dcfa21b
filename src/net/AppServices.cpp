// Local messages and sends on the hall connection, when there is one.
#include "net/AppServices.h"

#include "engine/core/Log.h"

namespace bingo {

bool AppServices::PushLocalOnHall(const PackagePtr& pack) {
    NetBase* hall = HallNet.get();
    if (!hall) {
        engine::Log::Warning("没有大厅连接, 本地消息 " + std::to_string(pack ? pack->Id() : 0) + " 未投递");
        return false;
    }
    hall->PushPackage(pack);
    return true;
}

bool AppServices::SendOnHall(const Package& pack) {
    NetBase* hall = HallNet.get();
    if (!hall) {
        engine::Log::Warning("没有大厅连接, 消息 " + std::to_string(pack.Id()) + " 未发送");
        return false;
    }
    hall->SendPacket(pack);
    return true;
}

}  // namespace bingo
