// The club client against the test broker: call-ball texts stored and announced as 5054, subscriptions waiting
// for the connection, the success callback, pending publishes, the address-table init over TLS, and UnConsumer.
#include "net/RabbitMQClient_ForClub.h"

#include "base/AppState.h"
#include "config/csvIpModel.h"
#include "support/net/BrokerFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace brokertest;

class RabbitMQClient_ForClubTest : public BrokerFixture {
protected:
    void SetUp() override {
        BrokerFixture::SetUp();
        // A skip raised inside the base SetUp does not leave this function, so the return is
        // needed to keep the exchange and the client from being made in a skipped run.
        if (IsSkipped()) return;
        exchange = MakeExchange("club");
        club = engine::GameObject::Create("Club")->AddComponent<RabbitMQClient_ForClub>();
        // The callback counts its calls and notes the thread of the latest one, so a test can tell
        // one connection from two and check that it was reported on the main thread.
        club->onInitSuccessCallBack = [this] {
            ++callbacks;
            callbackOnMain = engine::MainThread::IsMainThread();
        };
    }
    // Waits for a count of exactly 1, so it suits only the first connection of a test. A failed
    // ASSERT leaves only this helper, and the calling test runs on.
    void ConnectWithSettings() {
        club->init(Factory(), exchange, false, {"127.0.0.1"});
        ASSERT_TRUE(StepUntil([&] { return callbacks == 1; }));
    }

    std::string exchange;
    RabbitMQClient_ForClub* club = nullptr;
    int callbacks = 0;
    bool callbackOnMain = false;
};

TEST_F(RabbitMQClient_ForClubTest, CallBallTextsAreStoredAndAnnouncedWhateverTheKey) {
    club->SetConsumer("ClubCallBall_5", "club5-" + suffix, std::nullopt);       // waits, named queue
    club->AddToWaitToRoutingKeyArr("room.5", std::nullopt, std::nullopt);       // waits, broker-named
    club->SendMsg("ClubCallBall_5", "early ball");                               // waits in RetryMsgArr
    ConnectWithSettings();
    EXPECT_TRUE(callbackOnMain);
    EXPECT_EQ(club->exchangeName, exchange);
    EXPECT_TRUE(club->myQuenu.starts_with("amq.gen-"));
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5054, {"ClubCallBall_5", "early ball"}); }));
    // The key lacks the ClubCallBall prefix, yet its text must also arrive as 5054. Publishing
    // only after the early ball has arrived fixes the order PullMessage is checked for below.
    Publish(exchange, "room.5", "22");
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5054, {"room.5", "22"}); }));
    EXPECT_EQ(club->PullMessage(), (std::vector<std::string>{"early ball", "22"}));
    EXPECT_TRUE(LocalsOf(5011).empty());
    EXPECT_TRUE(LocalsOf(5056).empty());
    for (const auto& l : locals) EXPECT_TRUE(l.onMainThread);
    Publisher().QueueDelete("club5-" + suffix);
}

TEST_F(RabbitMQClient_ForClubTest, AFailingWaitingRequestLeavesTheCallbackAndThePublishesGoing) {
    testsupport::LogCapture log(true);
    auto bad = std::make_shared<ConsumerRequest>();
    // "maybe" is no boolean, so this request fails when its turn comes. It is queued ahead of the
    // good one to show that the rest of the waiting list is still worked through.
    bad->texts = {{"routingKey", "k"}, {"myQueueName", "bad-" + suffix}, {"durable", "maybe"}};
    club->SetConsumer(bad);
    club->SetConsumer("ClubCallBall_1", std::nullopt, std::nullopt);
    club->SendMsg("ClubCallBall_1", "still sent");
    ConnectWithSettings();
    EXPECT_TRUE(log.Contains("\"durable\" must be", engine::LogType::Error));
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5054, {"ClubCallBall_1", "still sent"}); }));
}

TEST_F(RabbitMQClient_ForClubTest, UnConsumerUnbindsTheQueueTheKeyWasSubscribedWith) {
    ConnectWithSettings();
    const std::string named = "named-" + suffix;
    club->SetConsumer("ClubCallBall_a", named, std::nullopt);
    club->SetConsumer("ClubCallBall_b", std::nullopt, std::nullopt);  // a broker-named queue, now myQuenu
    // The second subscription has moved myQuenu to its own queue, so the unbinding must use the
    // queue remembered for this key. Going by myQuenu would leave the first binding in place.
    club->UnConsumer("ClubCallBall_a");
    // The unbound text goes out first, so once the later one has arrived, five more frames are
    // enough to catch a stray delivery.
    Publish(exchange, "ClubCallBall_a", "unbound");
    Publish(exchange, "ClubCallBall_b", "bound");
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5054, {"ClubCallBall_b", "bound"}); }));
    Step(5);
    EXPECT_EQ(club->PullMessage(), std::vector<std::string>{"bound"});
    Publisher().QueueDelete(named);
}

TEST_F(RabbitMQClient_ForClubTest, InitFromTheAddressTableUsesTheLoginAccountOverTls) {
    testsupport::LogCapture log(true);
    auto row = std::make_shared<IpModel>();
    row->Id = 1;
    row->ClubCallBallIp = "localhost";
    row->ClubCallBallPort = std::to_string(broker.tlsPort);
    row->ClubCallBallChannel = exchange;
    // The table shares this row with the test, so the later change of the port reaches init
    // without a second insert.
    csvIpModel::dict.InsertOrAssign(1, row);
    AppState::chatLoginName = broker.user;
    AppState::chatLoginPwd = engine::Secret(broker.password);
    club->init();
    // The system's trust store does not hold the test CA: refused, logged, not tried again.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("99行 RabbitMQClient error.Message:", engine::LogType::Error); }));
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(log.Contains("68行 RabbitMQClient  factory.UserName:" + broker.user + "  factory.HostName:localhost"));
    EXPECT_EQ(log.All().find(broker.password), std::string::npos);

    // With the development CA trusted (bingo-client --ca-file), the same init connects.
    amqp::TrustedCa::SetExtraCaFile(broker.caFile);
    // The publish is queued before the subscription, yet its text must come back. The broker drops
    // a message no queue is bound for, so the waiting subscriptions have to be made before the
    // waiting publishes go out.
    club->SendMsg("ClubCallBall_t", "via the table");
    club->SetConsumer("ClubCallBall_t", std::nullopt, std::nullopt);
    club->init();
    // The refused attempt did not run the callback, so this connection brings the count to 1.
    ASSERT_TRUE(StepUntil([&] { return callbacks == 1 && HasLocal(5054, {"ClubCallBall_t", "via the table"}); }));
    EXPECT_TRUE(callbackOnMain);
    EXPECT_EQ(club->exchangeName, exchange);
    EXPECT_EQ(log.All().find(broker.password), std::string::npos);

    row->ClubCallBallPort = "56x";
    club->init();
    // Checked without a step in between: the port is rejected inside the init call itself.
    EXPECT_TRUE(log.Contains("ClubCallBallPort \"56x\" is not a port", engine::LogType::Error));
}

}  // namespace
