// bingo-devserver's pieces put together: the CA in the state folder, the hall, social-contact, game and
// resource servers on loopback ports, the content built from the sample source, a shipped copy for a first
// start, and the published version. Tests start one in-process; the program is a thin main around it.
#pragma once

#include "devserver/Certificates.h"
#include "devserver/ContentBuilder.h"
#include "devserver/JsonLog.h"
#include "devserver/ResourceServer.h"
#include "devserver/Servers.h"

#include <memory>
#include <ostream>
#include <string>

namespace devserver {

struct DevServerOptions {
    std::string stateDir;    // CA, built tree, shipped copy, ports of the last run
    std::string contentDir;  // the sample content source (v1/, v2/, player.json)
    std::string buildSettingsFile;  // the client's build settings (scramble bytes), copied into the shipped copy
    std::string shippedVersion = "2.0.0";  // the content version of the shipped copy
    std::string host = "127.0.0.1";
    // 0: the port of the last run when it is free, else any free port.
    int resourcePort = 0, hallPort = 0, socialPort = 0, gamePort = 0;
    std::string playerFile;  // default: contentDir + "/player.json"
    int publish = 1;         // the content version served at start (1-based)
    // A local message broker for the chat and club feeds: when brokerPort is set, the address table points
    // both feeds at brokerHost:brokerPort (AMQPS) and the login reply carries this broker account.
    BrokerEndpoint broker;
    RoundOptions round;  // how the game server plays a round
    std::ostream* logOut = nullptr;
};

class DevServer {
public:
    // Starts everything; throws std::runtime_error with the reason when a piece can't start.
    explicit DevServer(DevServerOptions options);
    ~DevServer();

    const Endpoints& endpoints() const { return endpoints_; }
    std::string HostUrl() const { return endpoints_.ResourceUrl(); }
    const std::string& caFile() const { return certs_.caFile; }
    std::string shippedDir() const;
    std::string wwwDir() const;
    std::vector<std::string> Versions() const { return builder_->Versions(); }

    // Serves version n from now on (the next client pass sees it).
    void Publish(int n);
    int published() const { return builder_->published(); }

    JsonLog& log() { return log_; }
    ResourceServer& resource() { return *resource_; }
    HallServer& hall() { return *hall_; }
    SocialServer& social() { return *social_; }
    GameServer& game() { return *game_; }
    ContentBuilder& content() { return *builder_; }

    // Writes "devserver.json" into the state folder: ports, addresses, CA and shipped folder, pid.
    void WriteStateFile() const;

private:
    DevServerOptions options_;
    JsonLog log_;
    CertificateFiles certs_;
    Endpoints endpoints_;
    std::unique_ptr<HallServer> hall_;
    std::unique_ptr<SocialServer> social_;
    std::unique_ptr<GameServer> game_;
    std::unique_ptr<ResourceServer> resource_;
    std::unique_ptr<ContentBuilder> builder_;
};

}  // namespace devserver
