// One of the secondary connections (social-contact or game) beside the hall connection of the lobby
// fixture: created on its own scene object, opened on a loopback server, its open message counted.
#pragma once

#include "support/net/NetLobbyFixture.h"

#include <string>

namespace lobbytest {

template <class Connection, PackCommand OpenMessage>
class ConnectionFixture : public NetLobbyFixture {
protected:
    explicit ConnectionFixture(const std::string& objectName)
        : conn(engine::GameObject::Create(objectName)->AddComponent<Connection>()) {
        Count({OpenMessage});
    }
    ~ConnectionFixture() override {
        if (conn) conn->Destory();
    }

    void OpenOn(LoopbackServer& server) {
        conn->host = "127.0.0.1";
        conn->port = server.port();
        conn->ConnectionServer();
        WaitOpens(server, 1);
    }
    // Waits for the connection's n-th open message and the server's n-th accept.
    void WaitOpens(LoopbackServer& server, std::size_t n) {
        ASSERT_TRUE(StepUntil([&] { return SeenCount(OpenMessage) >= n; }));
        ASSERT_TRUE(server.WaitForConnections(n));
    }

    Connection* conn = nullptr;
};

}  // namespace lobbytest
