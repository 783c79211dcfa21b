// Start-up and shut-down of the development server's pieces.
#include "devserver/DevServer.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace devserver {
namespace {

// Ports of the last run, so a client's stored address table stays right across restarts.
nlohmann::json LastPorts(const fs::path& state) {
    // A missing file, broken JSON or a document that isn't an object gives an empty object. The
    // parse is told not to throw, so a damaged file costs only the remembered ports and not the
    // start.
    std::ifstream in(state / "ports.json");
    if (!in) return nlohmann::json::object();
    auto doc = nlohmann::json::parse(in, nullptr, false);
    return doc.is_object() ? doc : nlohmann::json::object();
}

// Picks the port to try first: a given port wins, then the remembered one, then 0 for a free port.
// With given 0 and {"hall": 5001} the key "hall" yields 5001; a missing or non-integer entry
// yields 0.
int Wanted(int given, const nlohmann::json& last, const char* key) {
    if (given != 0) return given;
    const auto it = last.find(key);
    return it != last.end() && it->is_number_integer() ? it->get<int>() : 0;
}

// A server on the wanted port, or on any free port when the remembered one is taken. A port given
// explicitly must be free.
template <class Make>
auto StartOn(int given, int wanted, Make make) {
    try {
        return make(wanted);
    } catch (const std::exception&) {
        // The second try is made only for a remembered port. With given 0 and wanted 5001, a
        // failure leads to make(0); with wanted 0 the retry would be the same call again, so the
        // error goes up.
        if (given != 0 || wanted == 0) throw;
        return make(0);
    }
}

}  // namespace

// The order of the steps matters: certificates come before the resource server that loads them,
// the game server before the hall server that announces its port, and the servers before the
// content that names their ports. log_ is built from options_, so options_ has to stay declared
// first.
DevServer::DevServer(DevServerOptions options) : options_(std::move(options)), log_(options_.logOut) {
    const fs::path state(options_.stateDir);
    fs::create_directories(state);
    if (options_.playerFile.empty()) options_.playerFile = options_.contentDir + "/player.json";
    const auto last = LastPorts(state);
    const std::string& host = options_.host;

    std::vector<std::string> names{"DNS:localhost", "IP:127.0.0.1", "IP:::1"};
    if (host != "127.0.0.1" && host != "localhost" && host != "::1") {
        names.push_back((host.find_first_not_of("0123456789.:") == std::string::npos ? "IP:" : "DNS:") + host);
    }
    certs_ = EnsureCertificates((state / "ca").string(), names);

    auto player = SamplePlayer::FromFile(options_.playerFile);
    game_ = StartOn(options_.gamePort, Wanted(options_.gamePort, last, "game"),
                    [&](int port) { return std::make_unique<GameServer>(host, port, log_, player, options_.round); });
    // The login reply tells the client where the game server is, unless the sample player says otherwise.
    if (player.fields.value("lobbyHost", std::string()).empty()) {
        player.fields["lobbyHost"] = host;
        // Read from the running server, because the port in the options may be 0 or the remembered
        // one may have been replaced. This has to happen before the hall server is built from
        // player.
        player.fields["lobbyPort"] = game_->port();
    }
    // The broker account of the chat and club feeds, in place of the sample player's.
    if (options_.broker.port != 0) {
        player.fields["chatName"] = options_.broker.user;
        player.fields["chatPwd"] = options_.broker.password.reveal();
    }
    hall_ = StartOn(options_.hallPort, Wanted(options_.hallPort, last, "hall"),
                    [&](int port) {
                        return std::make_unique<HallServer>(host, port, log_, player,
                                                            (state / "player-signed-in").string());
                    });
    social_ = StartOn(options_.socialPort, Wanted(options_.socialPort, last, "social"),
                      [&](int port) { return std::make_unique<SocialServer>(host, port, log_); });
    resource_ = StartOn(options_.resourcePort, Wanted(options_.resourcePort, last, "resource"), [&](int port) {
        return std::make_unique<ResourceServer>((state / "www").string(), host, port, certs_.certFile,
                                                certs_.keyFile, log_);
    });
    // Filled by position in the order Endpoints declares its members. The four ports are plain
    // ints, so a swapped pair would still compile and send clients to the wrong server.
    endpoints_ = {host, resource_->port(), hall_->port(), social_->port(), game_->port(), options_.broker};
    {
        // Saved before the content is built, so a failing build still leaves the ports for the
        // next start. The keys must match those passed to Wanted above.
        std::ofstream out(state / "ports.json", std::ios::trunc);
        out << nlohmann::json{{"resource", endpoints_.resourcePort},
                              {"hall", endpoints_.hallPort},
                              {"social", endpoints_.socialPort},
                              {"game", endpoints_.gamePort}}
                   .dump()
            << "\n";
    }

    // The builder takes endpoints_ with the bound ports, since these go into the address table.
    // Publishing comes last, when the version folders it chooses from have been built.
    builder_ = std::make_unique<ContentBuilder>(options_.contentDir, (state / "www").string(), endpoints_, log_);
    builder_->BuildAll();
    builder_->WriteShipped(shippedDir(), options_.shippedVersion, options_.buildSettingsFile);
    Publish(options_.publish);
}

// The servers go first, so that "stopped" is logged after they are gone. They hold a reference to
// log_, which is declared before them and therefore outlives them even when the constructor throws
// halfway and this body isn't run.
DevServer::~DevServer() {
    resource_.reset();
    social_.reset();
    hall_.reset();
    game_.reset();
    log_.Event("devserver", "stopped");
}

std::string DevServer::shippedDir() const { return (fs::path(options_.stateDir) / "shipped").string(); }
std::string DevServer::wwwDir() const { return (fs::path(options_.stateDir) / "www").string(); }

void DevServer::Publish(int n) { builder_->Publish(n); }

void DevServer::WriteStateFile() const {
    nlohmann::ordered_json doc;
    doc["pid"] = static_cast<int>(getpid());
    doc["hostUrl"] = HostUrl();
    doc["caFile"] = certs_.caFile;
    doc["shippedDir"] = shippedDir();
    doc["ports"] = {{"resource", endpoints_.resourcePort},
                    {"hall", endpoints_.hallPort},
                    {"social", endpoints_.socialPort},
                    {"game", endpoints_.gamePort}};
    // The broker entry carries host, port and user but leaves the password out of the file.
    if (endpoints_.broker.port != 0) {
        doc["broker"] = {{"host", endpoints_.broker.host}, {"port", endpoints_.broker.port},
                         {"user", endpoints_.broker.user}};
    }
    doc["versions"] = builder_->Versions();
    // published() counts from 1, so version 2 is index 1. Before a first publish the value 0 would
    // wrap to a huge index and at() would throw, with no file touched yet.
    doc["published"] = builder_->Versions().at(static_cast<std::size_t>(builder_->published() - 1));
    const fs::path file = fs::path(options_.stateDir) / "devserver.json";
    {
        // Written beside the target and renamed, so a reader polling for the file doesn't find it
        // half written. The inner block closes the stream before the rename.
        std::ofstream out(file.string() + ".tmp", std::ios::trunc);
        out << doc.dump(2) << "\n";
    }
    fs::rename(file.string() + ".tmp", file);
}

}  // namespace devserver
