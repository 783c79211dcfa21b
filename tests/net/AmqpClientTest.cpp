// The AMQP client against the test broker: TLS with the test CA, certificates refused for a wrong host or an
// unknown CA, and recovery with the subscriptions intact after the broker closed the connection and after the
// broker was stopped and started again.
#include "net/AmqpClient.h"
#include "net/RabbitMQClient.h"

#include "support/net/BrokerFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace brokertest;

// Drives a live broker either through amqp::Connection directly or through the chat client
// RabbitMQClient. Chat tests register their consumers with SetConsumer before init, then step
// frames until local messages show progress: 5056 with init's last argument once the client is
// ready, 5011 with the routing key when a text has arrived. They send only after 5056, because a
// broker drops a message that no bound queue takes.
class AmqpClientTest : public BrokerFixture {
protected:
    static ConsumerRequestPtr Request(std::map<std::string, std::string> texts) {
        auto r = std::make_shared<ConsumerRequest>();
        r->texts = std::move(texts);
        return r;
    }
    // The host given here is also the name the server's certificate is checked against, so tests
    // choose a match or a mismatch through it.
    amqp::ConnectionFactory Tls(const std::string& host) const {
        auto f = Factory(broker.tlsPort);
        f.HostName = host;
        f.Ssl.Enabled = true;
        return f;
    }
};

TEST_F(AmqpClientTest, TlsWithTheTestCaConnectsAndTheChatClientUsesIt) {
    std::vector<int> told;
    auto f = Tls("localhost");
    f.Ssl.CertificateValidationCallback = [&](int errors) {
        told.push_back(errors);
        return RabbitMQClient::CheckServerCertificate(errors);
    };
    auto conn = amqp::Connection::Open(f);
    EXPECT_TRUE(conn->IsOpen());
    // One call with None: the callback is asked even when the certificate has no errors.
    EXPECT_EQ(told, std::vector<int>{amqp::SslPolicyErrors::None});
    conn->Close();

    const std::string chat = MakeExchange("tls");
    auto* client = engine::GameObject::Create("Chat")->AddComponent<RabbitMQClient>();
    client->SetConsumer(Request({{"routingKey", "global"}, {"exchangeName", chat}}));
    amqp::ConnectionFactory scripts = Factory(broker.tlsPort);  // ssl on only through init's flag
    client->init(scripts, chat, true, {"localhost"}, "tls");
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5056, {"tls"}); }));
    client->SendMsg("global", "over tls", chat);
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5011, {"global"}); }));
    EXPECT_EQ(client->PullMessage(ChatType::Global), std::vector<std::string>{"over tls"});
    // The broker saw TLS 1.2 on this connection.
    const std::string listing = Ctl("main", "list_connections --no-table-headers ssl_protocol client_properties");
    bool found = false;
    // The client's name can occur more than once in the listing, so each hit is traced back to the
    // start of its line, where ssl_protocol is the first column, and 7 characters are compared.
    // With no newline before the hit the line starts at 0. The ++at keeps find from returning the
    // same hit again.
    for (std::size_t at = 0; (at = listing.find(scripts.ClientProvidedName, at)) != std::string::npos; ++at) {
        const std::size_t line = listing.rfind('\n', at);
        found = listing.compare(line == std::string::npos ? 0 : line + 1, 7, "tlsv1.2") == 0;
        if (found) break;
    }
    EXPECT_TRUE(found) << listing;
}

TEST_F(AmqpClientTest, CertificatesForAnotherHostOrFromAnUnknownCaAreRefused) {
    // Each case breaks one thing only: the first keeps the CA but connects by address, the second
    // uses the matching name without the CA. The expected flag is therefore a single one.
    struct Case {
        const char* what;
        std::string host;
        bool withCa;
        int errors;
    } cases[] = {
        {"wrong host", "127.0.0.1", true, amqp::SslPolicyErrors::RemoteCertificateNameMismatch},
        {"unknown CA", "localhost", false, amqp::SslPolicyErrors::RemoteCertificateChainErrors},
    };
    for (const auto& c : cases) {
        auto f = Tls(c.host);
        if (!c.withCa) f.Ssl.CaFile.clear();
        f.Ssl.AcceptablePolicyErrors = amqp::SslPolicyErrors::RemoteCertificateNameMismatch |
                                       amqp::SslPolicyErrors::RemoteCertificateChainErrors;  // never honoured
        std::vector<int> told;
        f.Ssl.CertificateValidationCallback = [&](int errors) {
            told.push_back(errors);
            return true;  // not even a lenient check lets it through
        };
        EXPECT_THROW(amqp::Connection::Open(f), amqp::AmqpError) << c.what;
        // The callback hears of the exact error once, yet its answer of true changes nothing.
        EXPECT_EQ(told, std::vector<int>{c.errors}) << c.what;
    }
}

TEST_F(AmqpClientTest, ConnectionClosedByTheBrokerIsRecoveredWithItsSubscriptions) {
    testsupport::LogCapture log(true);
    const std::string chat = MakeExchange("recover");
    auto* client = engine::GameObject::Create("Chat")->AddComponent<RabbitMQClient>();
    auto global = Request({{"routingKey", "global"}, {"exchangeName", chat}});
    client->SetConsumer(global);
    // The second consumer asks for a named, exclusive queue. In AMQP such a queue is deleted with
    // its connection, so recovery has to declare and bind it again, not just consume from it.
    client->SetConsumer(Request({{"routingKey", "fam.1"}, {"exchangeName", chat}, {"myQueueName", "rec-" + suffix},
                                 {"exclusive", "true"}}));
    auto f = Factory();
    f.NetworkRecoveryInterval = std::chrono::milliseconds(500);  // the default is 5 s
    client->init(f, chat, false, {"127.0.0.1"}, "r");
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5056, {"r"}); }));

    ASSERT_TRUE(CloseConnectionNamed("main", f.ClientProvidedName));
    ASSERT_TRUE(StepUntil([&] { return log.Contains("Shutdown  ea.Cause:", engine::LogType::Error); }));
    // The recovery count alone is not enough: a text sent while channel_send is still closed would
    // be parked in RetryMsgArr instead of reaching the broker.
    ASSERT_TRUE(StepUntil([&] { return client->connection->RecoveryCount() == 1 && client->channel_send->IsOpen(); }));
    // One text goes out through the client's own channel and one through the fixture's Publish,
    // each on a different key, so both subscriptions and the sending side are proven.
    client->SendMsg("global", "after recovery", chat);
    Publish(chat, "fam.1", "family after recovery");
    ASSERT_TRUE(StepUntil([&] { return LocalsOf(5011).size() == 2; }));
    EXPECT_EQ(client->PullMessage(ChatType::Global), std::vector<std::string>{"after recovery"});
    EXPECT_EQ(client->PullMessage(ChatType::Family), std::vector<std::string>{"family after recovery"});
    EXPECT_TRUE(log.Contains(" Registered "));
    for (const auto& l : locals) EXPECT_TRUE(l.onMainThread);
}

TEST_F(AmqpClientTest, ABrokerStoppedAndStartedAgainIsReconnectedEveryFiveSeconds) {
    // Without a second node, or a way to control it, the test is skipped rather than failed.
    if (broker.sparePort == 0 || broker.ctl.empty()) GTEST_SKIP() << "no spare broker node";
    // The spare node is this test's alone; its durable exchange "chat" survives the restart.
    auto* client = engine::GameObject::Create("Chat")->AddComponent<RabbitMQClient>();
    const std::string key = "fam." + suffix;
    client->SetConsumer(Request({{"routingKey", key}, {"exchangeName", "chat"}}));
    auto f = Factory(broker.sparePort);
    client->init(f, "chat", false, {"127.0.0.1"}, "spare");
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5056, {"spare"}); }));
    // Keeps the connection from before the stop, since this same object must report the recovery.
    auto conn = client->connection;

    // stop_app ends the broker application but leaves its Erlang node running, so start_app can
    // bring it back below.
    Ctl("spare", "stop_app");
    ASSERT_TRUE(StepUntil([&] { return !conn->IsOpen(); }));
    client->SendMsg(key, "while stopped", "chat");  // waits for the next init, not for the recovery
    EXPECT_EQ(client->RetryMsgArr.size(), 1u);
    Ctl("spare", "start_app");
    // With the default interval of 5 s, 40 s leaves room for several attempts while the node
    // starts up.
    ASSERT_TRUE(StepUntil([&] { return conn->RecoveryCount() >= 1 && client->channel_send->IsOpen(); },
                          std::chrono::seconds(40)));
    client->SendMsg(key, "after restart", "chat");
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5011, {key}); }));
    // Only the second text arrives; the one parked while the broker was stopped was not sent by
    // the recovery.
    EXPECT_EQ(client->PullMessage(ChatType::Family), std::vector<std::string>{"after restart"});
}

}  // namespace
