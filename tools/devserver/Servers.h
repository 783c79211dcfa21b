// The hall, social-contact and game servers of the development server: what each answers, on a WireServer.
// The hall signs in every guest, Facebook and Apple login as the one sample player of a JSON file.
#pragma once

#include "devserver/JsonLog.h"
#include "devserver/WireServer.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <vector>
#include <string>

namespace devserver {

// The sample player: the fields of the login reply's user-info block, read from a JSON object. Missing
// keys take their zero value; a value of the wrong type is an error (std::runtime_error).
struct SamplePlayer {
    nlohmann::json fields = nlohmann::json::object();
    static SamplePlayer FromFile(const std::string& path);
    static SamplePlayer FromJson(const nlohmann::json& fields);
};

// The user-info block of the login reply 101 and the bind reply 153, in the client's reading order; the
// log form of the same fields (broker password as "***") into logged.
void WriteUserInfo(bingo::Package& pack, const SamplePlayer& player, std::int16_t loginKind,
                   nlohmann::ordered_json& logged);

// Fields of a request for the log, by id; null for an id the server does not decode.
nlohmann::ordered_json DecodeHallRequest(bingo::Package& pack);
nlohmann::ordered_json DecodeSocialRequest(bingo::Package& pack);
nlohmann::ordered_json DecodeGameRequest(bingo::Package& pack);

// The sample player is new (its "isNewUser") at the first sign-in and returning (0) at every later one;
// with a marker file that holds across runs (created at the first sign-in), else for the server's life.
class HallServer {
public:
    HallServer(const std::string& host, int port, JsonLog& log, SamplePlayer player, std::string signedInMarker = {});
    int port() const { return server_->port(); }
    WireServer& wire() { return *server_; }

    // Pushes what a round would bring to every hall connection: the achievement replies 134 for the ids in
    // order, then the daily-task notice 158 with the value given. Returns the connections reached.
    std::size_t PushAchievements(const std::vector<std::int32_t>& ids, std::int16_t dailyTask);

private:
    void Handle(int connection, bingo::Package& pack);
    bool TakeFirstSignIn();
    SamplePlayer player_;
    std::string signedInMarker_;
    std::mutex mutex_;
    bool signedIn_ = false;
    std::unique_ptr<WireServer> server_;
};

class SocialServer {
public:
    SocialServer(const std::string& host, int port, JsonLog& log);
    int port() const { return server_->port(); }
    WireServer& wire() { return *server_; }

private:
    void Handle(int connection, bingo::Package& pack);
    std::unique_ptr<WireServer> server_;
};

// Accepts the room requests (logged); a played round comes later.
class GameServer {
public:
    GameServer(const std::string& host, int port, JsonLog& log);
    int port() const { return server_->port(); }
    WireServer& wire() { return *server_; }

private:
    void Handle(int connection, bingo::Package& pack);
    std::unique_ptr<WireServer> server_;
};

}  // namespace devserver
