// The broker clients as the scripts drive them: settings built in a script, the client added by its type
// name, a subscription request as a table with the broker's queue name written back, and the lists read back.
#include "support/lua/LuaTestFixture.h"
#include "support/net/BrokerFixture.h"

#include "net/RabbitMQClient.h"

#include <chrono>
#include <thread>

namespace bingotest {
namespace {

// SetUp skips the test when no broker settings load, so the checks run just where a broker has
// been set up.
class BrokerBindings : public LuaTest {
protected:
    void SetUp() override {
        auto env = brokertest::BrokerEnv::Load();
        if (!env) GTEST_SKIP() << BROKER_SKIP_MESSAGE;
        broker = *env;
        engine::GameObject::Create("NetLobby")->AddComponent<bingo::NetLobby>();
        // Collects the text of packages raised under event 5011; the test watches the size of keys
        // to learn that both messages came through. The handler captures this, so it writes into
        // the running fixture.
        bingo::NetEventHandler::AddNetEvent(5011, bingo::PackageEventHandler::Keyed(this, 1, [this](const bingo::PackagePtr& p) {
            p->ResetLocalMessage();
            keys.push_back(p->ReadString());
        }));
        Step();
    }
    // Tests done() before the first step, so a condition that already holds returns at once. The 2
    // ms sleep keeps the loop from spinning while the network works, and after 20 seconds the wait
    // ends with false instead of hanging.
    bool StepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    brokertest::BrokerEnv broker;
    std::vector<std::string> keys;
    // Keeps the connection that declared the exchange open beyond the block that made it, for the
    // life of the fixture.
    std::shared_ptr<bingo::amqp::Connection> keep;
};

TEST_F(BrokerBindings, AScriptConnectsSubscribesPublishesAndReadsTheList) {
    // The process id keeps simultaneous runs on one machine from sharing an exchange.
    const std::string exchange = "lua-chat-" + std::to_string(::getpid());
    {
        bingo::amqp::ConnectionFactory f;
        f.HostName = "127.0.0.1";
        f.Port = broker.port;
        f.UserName = broker.user;
        f.Password = engine::Secret(broker.password);
        auto admin = bingo::amqp::Connection::Open(f);
        admin->CreateModel()->ExchangeDeclare(exchange, "topic", false, true);
        keep = admin;
    }
    Run("f = ConnectionFactory(); f.HostName = '127.0.0.1'; f.Port = " + std::to_string(broker.port) + "; f.UserName = '" +
        broker.user + "'; f.Password = '" + broker.password + "'\n"
        "EX = '" + exchange + "'\n"
        "chat = GameObject.Create('Chat', nil):AddComponent('RabbitMQClient')\n"
        "waiting = chat:SetConsumer({routingKey = 'global', exchangeName = EX})\n"
        "chat:init(f, EX, false, {'127.0.0.1'}, 'lua')");
    EXPECT_EQ(Eval<std::string>("waiting"), "");
    EXPECT_EQ(Eval<std::string>("f.Password"), "***");
    // The connection need not be ready when init returns, so the sends below wait for
    // IsInitSuccess.
    ASSERT_TRUE(StepUntil([&] { return Eval<bool>("chat.IsInitSuccess"); }));
    Run("req = {routingKey = 'fam.1', exchangeName = EX, durable = false, autoAck = 'True'}\n"
        "named = chat:SetConsumer(req)\n"
        "chat:SendMsg('global', 'from a script', EX)\n"
        "chat:SendMsg('fam.1', 'family line', EX)");
    EXPECT_TRUE(Eval<std::string>("named").starts_with("amq.gen-"));
    EXPECT_EQ(Eval<std::string>("req.myQueueName"), Eval<std::string>("named"));
    // One message per subscription, 'global' and 'fam.1', makes two.
    ASSERT_TRUE(StepUntil([&] { return keys.size() == 2; }));
    EXPECT_EQ(Eval<std::string>("chat:PullMessage(ChatType.Global)[1]"), "from a script");
    EXPECT_EQ(Eval<std::string>("chat:GetClubMsgList()[1]"), "family line");
    Run("chat:Save(chat:GetGlobalMsgList(), 'lua/global.msg')");
    EXPECT_EQ(Eval<std::string>("chat:LoadLocalMsg('lua/global.msg')[1]"), "from a script");
    // The password passed through the script text above, so the log must not repeat it.
    EXPECT_EQ(log.All().find(broker.password), std::string::npos);
}

}  // namespace
}  // namespace bingotest
