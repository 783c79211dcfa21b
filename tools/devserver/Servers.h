// The hall, social-contact and game servers of the development server: what each answers, on a WireServer.
// The hall signs in every guest, Facebook and Apple login as the one sample player of a JSON file.
#pragma once

#include "devserver/JsonLog.h"
#include "devserver/WireServer.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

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

// The room of the development game server: how a round is played.
struct RoundOptions {
    double ballSeconds = 1.0;  // the pace: seconds between two called balls
    int balls = 12;            // balls of a round; 504 follows the last
    int playerBingoAt = 5;     // the player's bingo (507) after this ball
    int robotBingoAt = 8;      // a robot's bingo after this ball
    int countdown = 30;        // seconds of the waiting phase that 501 reports
};

// One room of three: the player and two robots. 500 answers 501 (waiting, or the running round's balls);
// 508 answers 509 and takes the player into the next round, whose balls (505, one every ballSeconds) start
// with the first 502 after it, the game scene's refresh; the bingos (507) of the player and a robot come
// after their balls and 504 after the last. 510 answers 511 with the round's state. The room is kept by
// player id, so a reconnected player gets the rest of the round on the new connection.
class GameServer {
public:
    GameServer(const std::string& host, int port, JsonLog& log, SamplePlayer player = {}, RoundOptions round = {});
    ~GameServer();
    int port() const { return server_->port(); }
    WireServer& wire() { return *server_; }
    // Balls called in the running round (0 between rounds).
    int BallsCalled() const;
    // Drops the player's connection as a network failure would; the room and its round go on.
    bool DropPlayer(std::int64_t pid);

private:
    struct Room;
    void Handle(int connection, bingo::Package& pack);
    void SendRoomInfo(int connection, std::int64_t pid);
    void SendReconnectInfo(int connection, bingo::Package& pack);
    void StartBalls(std::int64_t pid);
    void CallBalls(std::stop_token stop, std::int64_t pid);
    Room* RoomOf(std::int64_t pid);  // with mutex_ held

    std::string host_;
    SamplePlayer player_;
    RoundOptions round_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::map<std::int64_t, Room> rooms_;
    std::map<int, std::int64_t> pidOf_;  // connection -> player id
    std::vector<std::jthread> callers_;
    bool stopping_ = false;
    std::unique_ptr<WireServer> server_;
};

}  // namespace devserver
