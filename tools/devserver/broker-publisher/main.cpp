// broker-publisher: posts a global chat line and a club call-ball now and then to a local broker, so that a
// development run of the client shows its chat and club feeds arriving. Built on the client's own AMQP
// client; it declares the two topic exchanges it publishes to (the client declares none).
//
//   broker-publisher --port N [--host 127.0.0.1] [--user U] [--password-file F] [--chat-exchange chat]
//                    [--club-exchange club] [--club-key ClubCallBall_1] [--interval SECONDS] [--count N]
//
// The password is read from a file (or the environment variable BINGO_AMQP_PASSWORD), never from the command
// line, and is never printed.
#include "engine/platform/Secret.h"
#include "net/AmqpClient.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t stop = 0;
void OnSignal(int) { stop = 1; }

int Usage(const char* why) {
    std::cerr << "broker-publisher: " << why << "\n"
              << "usage: broker-publisher --port N [--host H] [--user U] [--password-file F] [--chat-exchange E]\n"
              << "       [--club-exchange E] [--club-key K] [--interval SECONDS] [--count N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace bingo::amqp;
    namespace engine = ::engine;
    ConnectionFactory f;
    f.HostName = "127.0.0.1";
    f.Port = 0;
    f.ClientProvidedName = "broker-publisher";
    std::string chat = "chat", club = "club", clubKey = "ClubCallBall_1", passwordFile;
    double interval = 3.0;
    long count = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        try {
            if (a == "--host") f.HostName = value();
            else if (a == "--port") f.Port = std::stoi(value());
            else if (a == "--user") f.UserName = value();
            else if (a == "--password-file") passwordFile = value();
            else if (a == "--chat-exchange") chat = value();
            else if (a == "--club-exchange") club = value();
            else if (a == "--club-key") clubKey = value();
            else if (a == "--interval") interval = std::stod(value());
            else if (a == "--count") count = std::stol(value());
            else return Usage(("unknown option " + a).c_str());
        } catch (const std::exception& e) {
            return Usage(e.what());
        }
    }
    if (f.Port <= 0) return Usage("--port is required");
    if (!passwordFile.empty()) {
        std::ifstream in(passwordFile);
        std::string line;
        if (!std::getline(in, line)) return Usage("cannot read the password file");
        f.Password = engine::Secret(line);
    } else if (const char* env = std::getenv("BINGO_AMQP_PASSWORD")) {
        f.Password = engine::Secret(env);
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    std::shared_ptr<Connection> conn;
    std::shared_ptr<Channel> ch;
    // Waits for the broker: it may still be starting.
    for (int tries = 0; !conn && !stop; ++tries) {
        try {
            conn = Connection::Open(f);
            ch = conn->CreateModel();
            ch->ExchangeDeclare(chat, "topic", true, false);
            ch->ExchangeDeclare(club, "topic", true, false);
        } catch (const std::exception& e) {
            conn.reset();
            if (tries % 10 == 0) std::cerr << "broker-publisher: " << e.what() << "; trying again\n";
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    std::cout << "broker-publisher: publishing to " << f.HostName << ":" << f.Port << " (" << chat << " \"global\", "
              << club << " \"" << clubKey << "\") every " << interval << " s" << std::endl;
    BasicProperties props;
    props.DeliveryMode = 1;
    for (long n = 1; !stop && (count < 0 || n <= count); ++n) {
        try {
            if (ch->IsOpen()) {
                ch->BasicPublish(chat, "global", false, props, "Dealer|Line " + std::to_string(n) + " from the development broker");
                ch->BasicPublish(club, clubKey, false, props, std::to_string(1 + (n * 7) % 75));
            }
        } catch (const std::exception& e) {
            std::cerr << "broker-publisher: " << e.what() << "\n";
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long long>(interval * 1000));
        while (!stop && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    conn->Close();
    return 0;
}
