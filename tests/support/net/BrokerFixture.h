// Shared set-up of the broker client tests: the test broker's address from the environment (scripts/broker.sh
// prints it; without it the broker tests are skipped), a hall connection whose queue receives the local
// messages 5011, 5054 and 5056 (recorded with their strings and whether they were handled on the main thread),
// a test publisher, a private exchange per test, and frame stepping until a condition holds.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "net/AmqpClient.h"
#include "net/NetEventHandler.h"
#include "net/NetLobby.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace brokertest {

using namespace bingo;

inline std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The test broker as scripts/broker.sh describes it in the environment.
struct BrokerEnv {
    int port = 0;       // AMQP on 127.0.0.1, node "main"
    int tlsPort = 0;    // AMQPS, certificate for "localhost"
    int sparePort = 0;  // AMQP of node "spare" (stopped and started by one test)
    std::string caFile, user, password, ctl;

    static std::optional<BrokerEnv> Load() {
        if (Env("BINGO_AMQP_PORT").empty()) return std::nullopt;
        BrokerEnv e;
        e.port = std::atoi(Env("BINGO_AMQP_PORT").c_str());
        e.tlsPort = std::atoi(Env("BINGO_AMQPS_PORT").c_str());
        e.sparePort = std::atoi(Env("BINGO_AMQP_SPARE_PORT").c_str());
        e.caFile = Env("BINGO_AMQP_CA");
        e.user = Env("BINGO_AMQP_USER");
        e.ctl = Env("BINGO_BROKER_CTL");
        std::ifstream in(Env("BINGO_AMQP_PASSWORD_FILE"));
        std::getline(in, e.password);
        return e;
    }
};

#define BROKER_SKIP_MESSAGE \
    "no test broker: BINGO_AMQP_PORT is unset (scripts/test.sh starts one; or eval \"$(scripts/broker.sh start)\")"

// A local message as the scripts would see it.
struct Local {
    std::int32_t id;
    std::vector<std::string> texts;
    bool onMainThread;
};

class BrokerFixture : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        auto env = BrokerEnv::Load();
        if (!env) GTEST_SKIP() << BROKER_SKIP_MESSAGE;
        broker = *env;
        hall = engine::GameObject::Create("NetLobby")->AddComponent<NetLobby>();
        Record(5011, 0);  // the string count is read from the package as far as it goes
        Record(5054, 2);
        Record(5056, 1);
        Step();
        suffix = RandomSuffix();
    }
    void TearDown() override {
        if (publisher) publisher->Close();
    }

    void Record(std::int32_t id, int strings) {
        NetEventHandler::AddNetEvent(id, PackageEventHandler::Keyed(this, static_cast<std::uintptr_t>(id),
                                                                    [this, id, strings](const PackagePtr& p) {
            p->ResetLocalMessage();
            Local l{id, {}, engine::MainThread::IsMainThread()};
            if (strings > 0) {
                for (int i = 0; i < strings; ++i) l.texts.push_back(p->ReadString());
            } else {
                // 5011 carries one string (chat client) or two (table-view client).
                l.texts.push_back(p->ReadString());
                if (p->m_iPosition < static_cast<int>(p->getLen())) l.texts.push_back(p->ReadString());
            }
            locals.push_back(std::move(l));
        }));
    }

    static std::string RandomSuffix() {
        std::random_device rd;
        return std::to_string(rd()) + std::to_string(rd());
    }

    // Settings for the main node (or another port), as the test user.
    amqp::ConnectionFactory Factory(int port = 0) const {
        amqp::ConnectionFactory f;
        f.HostName = "127.0.0.1";
        f.Port = port ? port : broker.port;
        f.UserName = broker.user;
        f.Password = engine::Secret(broker.password);
        f.ClientProvidedName = "bingo-test-" + suffix;
        f.Ssl.CaFile = broker.caFile;
        return f;
    }

    // A private exchange for this test (topic, auto-deleted with its last binding... kept until the test ends).
    std::string MakeExchange(const std::string& stem) {
        const std::string name = stem + "-" + suffix;
        Publisher().ExchangeDeclare(name, "topic", false, false);
        return name;
    }

    amqp::Channel& Publisher() {
        if (!publisher) {
            auto f = Factory();
            f.ClientProvidedName = "bingo-test-publisher-" + suffix;
            publisher = amqp::Connection::Open(f);
            publishChannel = publisher->CreateModel();
        }
        return *publishChannel;
    }
    void Publish(const std::string& exchange, const std::string& key, const std::string& text) {
        Publisher().BasicPublish(exchange, key, false, amqp::BasicProperties{1}, text);
    }

    // Steps frames (with a short real pause each) until done() holds; false after 20 s of real time.
    bool StepUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::vector<Local> LocalsOf(std::int32_t id) const {
        std::vector<Local> out;
        for (const auto& l : locals)
            if (l.id == id) out.push_back(l);
        return out;
    }
    bool HasLocal(std::int32_t id, const std::vector<std::string>& texts) const {
        for (const auto& l : locals)
            if (l.id == id && l.texts == texts) return true;
        return false;
    }

    // rabbitmqctl against a node of the test broker; returns its output.
    std::string Ctl(const std::string& node, const std::string& args) const {
        const std::string cmd = broker.ctl + " " + node + " " + args + " 2>&1";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
            pclose(p);
        }
        return out;
    }
    // Closes, from the broker's side, every connection whose client properties carry this name.
    bool CloseConnectionNamed(const std::string& node, const std::string& name) const {
        const std::string listing = Ctl(node, "list_connections --no-table-headers pid client_properties");
        bool closed = false;
        std::size_t start = 0;
        while (start < listing.size()) {
            std::size_t end = listing.find('\n', start);
            if (end == std::string::npos) end = listing.size();
            const std::string line = listing.substr(start, end - start);
            start = end + 1;
            if (line.find("\"" + name + "\"") == std::string::npos) continue;
            const std::string pid = line.substr(0, line.find('\t'));
            Ctl(node, "close_connection '" + pid + "' 'closed by the test'");
            closed = true;
        }
        return closed;
    }

    BrokerEnv broker;
    NetLobby* hall = nullptr;
    std::vector<Local> locals;
    std::string suffix;
    std::shared_ptr<amqp::Connection> publisher;
    std::shared_ptr<amqp::Channel> publishChannel;
};

}  // namespace brokertest
