// The application-wide network state, held by GameManager::GameNetStatu.
#pragma once

namespace bingo {

enum class GameNetStatu {
    NetOk = 0,
    EngineNetDisconnection = 1,  // the device has no network
    HeartNetBad = 2,             // no heartbeat reply for 12 s
    HeartNetDisconnection = 3,   // none for 20 s
};

}  // namespace bingo
