// The chat client against the test broker: connect, declare, bind, consume and publish global and family chat,
// the "#notice" window, the 50-entry lists, club call-ball keys, a later init, and the password kept out of
// every log line.
#include "net/RabbitMQClient.h"
#include "net/RabbitMQClient_ForTableView.h"

#include "support/net/BrokerFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace brokertest;

// Tests drive the client through engine steps: StepUntil runs them until a condition holds, and
// LocalsOf and HasLocal look through the local messages seen so far, by id and arguments.
class RabbitMQClientTest : public BrokerFixture {
protected:
    void SetUp() override {
        BrokerFixture::SetUp();
        // A skip in the base SetUp only returns from that function. Without this check the
        // exchange would be requested even though the test is being skipped.
        if (IsSkipped()) return;
        chat = MakeExchange("chat");
    }

    template <class T = RabbitMQClient>
    T* MakeClient() {
        // The client is a component of a new game object, so tests use the pointer but do not
        // delete it.
        return engine::GameObject::Create("Chat")->AddComponent<T>();
    }

    // Shared, because the client writes the broker-given queue name back into the request and
    // tests read it there afterwards.
    static ConsumerRequestPtr Request(std::map<std::string, std::string> texts) {
        auto r = std::make_shared<ConsumerRequest>();
        r->texts = std::move(texts);
        return r;
    }

    // Connects and waits for 5056.
    void Connect(RabbitMQClient* client, const std::string& sign = "chat-sign") {
        // The sign comes back as the argument of message 5056, so a test that connects twice can
        // tell which connection came up.
        client->init(Factory(), chat, false, {"127.0.0.1"}, sign);
        ASSERT_TRUE(StepUntil([&] { return HasLocal(5056, {sign}); }));
    }

    std::string chat;
};

TEST_F(RabbitMQClientTest, GlobalAndFamilyChatArriveAsLocalMessagesHandledOnTheMainThread) {
    RabbitMQClient* client = MakeClient();
    // Made before the connection: put aside, carried out when it is up.
    auto global = Request({{"routingKey", "global"}, {"exchangeName", chat}});
    // Flags are read regardless of case, hence "TRUE" next to "true".
    auto family = Request({{"routingKey", "family.7"}, {"exchangeName", chat}, {"myQueueName", "family-" + suffix},
                           {"exclusive", "TRUE"}, {"autoDelete", "true"}});
    // With no connection there is nothing to declare yet, so the answer is an empty string inside
    // a filled optional, even for the request that names its own queue.
    EXPECT_EQ(client->SetConsumer(global), std::optional<std::string>(""));
    EXPECT_EQ(client->SetConsumer(family), std::optional<std::string>(""));
    EXPECT_EQ(client->waitToRoutingKeyArr.size(), 2u);

    Connect(client);
    EXPECT_TRUE(client->IsInitSuccess);
    // This request gave no queue name, so the broker chose one; "amq.gen-" is its prefix for such
    // names. The client stores it both in the request and in myQuenu.
    ASSERT_TRUE(global->Get("myQueueName"));
    EXPECT_TRUE(global->Get("myQueueName")->starts_with("amq.gen-"));
    EXPECT_EQ(client->myQuenu, *global->Get("myQueueName"));
    EXPECT_EQ(client->EventingBasicConsumerDic.size(), 2u);

    // The texts travel through the exchange back to the client's own two queues. Waiting for two
    // 5011 messages ensures that both lists are filled before they are read.
    client->SendMsg("global", "hello all", chat);
    client->SendMsg("family.7", "hello family", chat);
    ASSERT_TRUE(StepUntil([&] { return LocalsOf(5011).size() == 2; }));
    EXPECT_TRUE(HasLocal(5011, {"global"}));
    EXPECT_TRUE(HasLocal(5011, {"family.7"}));
    for (const auto& l : locals) EXPECT_TRUE(l.onMainThread) << l.id;
    EXPECT_EQ(client->PullMessage(ChatType::Global), std::vector<std::string>{"hello all"});
    EXPECT_EQ(client->PullMessage(ChatType::Family), std::vector<std::string>{"hello family"});
    EXPECT_TRUE(client->PullMessage(ChatType::NpcClub).empty());

    // Connected: a subscription acts at once and returns its queue's name.
    auto third = Request({{"routingKey", "family.8"}, {"exchangeName", chat}, {"myQueueName", "third-" + suffix},
                          {"autoDelete", "true"}});
    // The name returned at once is the one the request asked for, in contrast to the empty string
    // before the connection.
    EXPECT_EQ(client->SetConsumer(third), std::optional<std::string>("third-" + suffix));
    Publish(chat, "family.8", "third");
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5011, {"family.8"}); }));
    // Auto-delete would act only once the last consumer is gone, and this client is still
    // consuming.
    Publisher().QueueDelete("third-" + suffix);
}

TEST_F(RabbitMQClientTest, NoticeTextsOfFamilyChatAreDroppedOnlyDuringTheFirstTenSeconds) {
    RabbitMQClient* client = MakeClient();
    Connect(client);
    // The steps spent connecting may already have used up part of the window.
    client->NoticeTimer = RabbitMQClient::kNoticeWindowSeconds;  // as at creation, however long connecting took
    client->SetConsumer(Request({{"routingKey", "global"}, {"exchangeName", chat}}));
    client->SetConsumer(Request({{"routingKey", "club.1"}, {"exchangeName", chat}}));
    // A text is dropped when the part before its first "|" is exactly "#notice" and its key is not
    // "global". So "hi|#notice" and "#notices|x" stay, while a bare "#notice" goes.
    struct Case {
        std::string key, text;
        bool stored;
    } inWindow[] = {
        {"club.1", "#notice|the club opens", false},
        {"club.1", "#notice", false},
        {"club.1", "hi|#notice", true},
        {"club.1", "#notices|x", true},
        {"global", "#notice|everyone", true},
    };
    for (const auto& c : inWindow) Publish(chat, c.key, c.text);
    // Published last as a marker: once it has arrived, the texts sent before it under the same key
    // have been dealt with.
    Publish(chat, "club.1", "end of window");
    // Four messages are due: two kept club texts, the global one and the marker. A dropped text
    // that still announced itself would make it more.
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5011, {"club.1"}) && LocalsOf(5011).size() == 4; }));
    EXPECT_EQ(client->PullMessage(ChatType::Family), (std::vector<std::string>{"hi|#notice", "#notices|x", "end of window"}));
    EXPECT_EQ(client->PullMessage(ChatType::Global), std::vector<std::string>{"#notice|everyone"});
    EXPECT_EQ(LocalsOf(5011).size(), 4u);  // the dropped texts announce nothing

    // Runs the whole window out, after which the same kind of text is stored as the fourth family
    // entry.
    StepSeconds(RabbitMQClient::kNoticeWindowSeconds);
    Publish(chat, "club.1", "#notice|later");
    ASSERT_TRUE(StepUntil([&] { return client->PullMessage(ChatType::Family).size() == 4; }));
    EXPECT_EQ(client->PullMessage(ChatType::Family).back(), "#notice|later");
}

TEST_F(RabbitMQClientTest, EachListKeepsTheFiftyLatestTextsAndSavesThem) {
    RabbitMQClient* client = MakeClient();
    Connect(client);
    client->SetConsumer(Request({{"routingKey", "global"}, {"exchangeName", chat}}));
    for (int i = 1; i <= 51; ++i) Publish(chat, "global", "line " + std::to_string(i));
    ASSERT_TRUE(StepUntil([&] { return LocalsOf(5011).size() == 51; }));
    const auto list = client->PullMessage(ChatType::Global);
    ASSERT_EQ(list.size(), 50u);
    EXPECT_EQ(list.front(), "line 2");
    EXPECT_EQ(list.back(), "line 51");

    // The same list goes through both file formats, and each must load back equal, in the same
    // order. Clearing comes last because the saves read the live list.
    client->Save(&client->GetGlobalMsgList(), "chat/global.msg");
    client->SaveMsg_Json(&client->GetGlobalMsgList(), "chat/global.json");
    EXPECT_EQ(client->LoadLocalMsg("chat/global.msg"), list);
    EXPECT_EQ(client->LoadLocalMsg_Json("chat/global.json"), list);
    client->ClearMsg(ChatType::Global);
    EXPECT_TRUE(client->GetGlobalMsgList().empty());
}

TEST_F(RabbitMQClientTest, ClubCallBallTextsBecomeMessage5054AndChangeNoList) {
    RabbitMQClient* client = MakeClient();
    Connect(client);
    // The "ClubCallBall_" prefix diverts the text from the chat lists: 5054 carries the full key
    // and the text, and no 5011 follows.
    client->SetConsumer(Request({{"routingKey", "ClubCallBall_42"}, {"exchangeName", chat}}));
    Publish(chat, "ClubCallBall_42", "17");
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5054, {"ClubCallBall_42", "17"}); }));
    EXPECT_TRUE(LocalsOf(5011).empty());
    EXPECT_TRUE(client->GetGlobalMsgList().empty());
    EXPECT_TRUE(client->GetClubMsgList().empty());
}

TEST_F(RabbitMQClientTest, TheTableViewClientForwardsEveryTextWithItsKeyAndStoresNothing) {
    // For this client 5011 carries the text as well as the key. Since its lists stay empty, a
    // listener has to take the text from the message.
    auto* client = MakeClient<RabbitMQClient_ForTableView>();
    Connect(client, "table");
    client->SetConsumer(Request({{"routingKey", "global"}, {"exchangeName", chat}}));
    client->SetConsumer(Request({{"routingKey", "ClubCallBall_1"}, {"exchangeName", chat}}));
    Publish(chat, "global", "#notice|all");
    Publish(chat, "ClubCallBall_1", "33");
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5011, {"global", "#notice|all"}) && HasLocal(5054, {"ClubCallBall_1", "33"}); }));
    EXPECT_TRUE(client->GetGlobalMsgList().empty());
    EXPECT_TRUE(client->GetClubMsgList().empty());
}

TEST_F(RabbitMQClientTest, APublishBeforeTheConnectionIsSentAfterItToTheExchangeOfTheCall) {
    RabbitMQClient* client = MakeClient();
    // The test's own queue is bound to the same exchange and key, so it shows what the client
    // really published, including exchange and delivery mode.
    const std::string queue = "early-" + suffix;
    Publisher().QueueDeclare(queue, false, false, true);
    Publisher().QueueBind(queue, chat, "global");
    std::vector<std::string> seen;
    std::mutex m;
    auto consumer = std::make_shared<amqp::EventingBasicConsumer>();
    // Received may run on another thread than the test, so seen is only touched while m is held.
    consumer->Received = [&](amqp::Channel&, const amqp::Delivery& d) {
        std::lock_guard g(m);
        seen.push_back(d.Exchange + ":" + d.Body + ":" + std::to_string(d.Properties.DeliveryMode.value_or(0)));
    };
    Publisher().BasicConsume(queue, true, consumer);

    // With no connection the text is kept in RetryMsgArr. It must leave that list once sent, or
    // the next connection would send it again.
    client->SendMsg("global", "sent early", chat);
    EXPECT_EQ(client->RetryMsgArr.size(), 1u);
    Connect(client);
    // The lock is taken inside the condition and released between steps, so the consumer can add
    // its entry while the test waits.
    ASSERT_TRUE(StepUntil([&] {
        std::lock_guard g(m);
        return !seen.empty();
    }));
    std::lock_guard g(m);
    // The trailing 1 is AMQP's non-persistent delivery mode. An unset mode would show as 0, so the
    // client sets it explicitly.
    EXPECT_EQ(seen, std::vector<std::string>{chat + ":sent early:1"});
    EXPECT_TRUE(client->RetryMsgArr.empty());
}

TEST_F(RabbitMQClientTest, ALaterInitClosesTheEarlierConnectionAndCarriesTheRequestsOutOnceMore) {
    RabbitMQClient* client = MakeClient();
    auto global = Request({{"routingKey", "global"}, {"exchangeName", chat}});
    auto named = Request({{"routingKey", "fam.2"}, {"exchangeName", chat}, {"myQueueName", "named-" + suffix},
                          {"autoDelete", "true"}});
    client->SetConsumer(global);
    client->SetConsumer(named);
    Connect(client, "first");
    // Keeps hold of the old connection, since the second init puts a new one in
    // client->connection.
    auto first = client->connection;
    // A copy, because the request's own entry is overwritten when the second connection gets its
    // queue.
    const std::string firstQueue = *global->Get("myQueueName");

    client->init(Factory(), chat, false, {"127.0.0.1"}, "second");
    // Checked without a step in between: the old connection is closed before init returns.
    EXPECT_FALSE(first->IsOpen());
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5056, {"second"}); }));
    // The broker-named queue is asked for anew, not declared by its old name.
    ASSERT_TRUE(global->Get("myQueueName"));
    EXPECT_TRUE(global->Get("myQueueName")->starts_with("amq.gen-"));
    EXPECT_NE(*global->Get("myQueueName"), firstQueue);

    Publish(chat, "global", "once");
    Publish(chat, "fam.2", "once too");
    // "At least" lets the wait end even if texts come twice; the exact comparison of the lists
    // below then reports the duplicates.
    ASSERT_TRUE(StepUntil([&] { return LocalsOf(5011).size() >= 2; }));
    // The sentinel and the extra steps give a second copy of "once" time to show up, had both
    // inits left a consumer on the queue.
    Publish(chat, "global", "sentinel");
    ASSERT_TRUE(StepUntil([&] { return client->GetGlobalMsgList().size() >= 2; }));
    Step(5);
    // One consumer a queue: each text arrived once.
    EXPECT_EQ(client->PullMessage(ChatType::Global), (std::vector<std::string>{"once", "sentinel"}));
    EXPECT_EQ(client->PullMessage(ChatType::Family), std::vector<std::string>{"once too"});
}

TEST_F(RabbitMQClientTest, UnConsumerUnbindsTheKeyAndCanDeleteTheQueue) {
    RabbitMQClient* client = MakeClient();
    Connect(client);
    const std::string queue = "un-" + suffix;
    // Both keys share one queue, so dropping one binding must leave the other working.
    client->SetConsumer(Request({{"routingKey", "fam.a"}, {"exchangeName", chat}, {"myQueueName", queue}}));
    client->SetConsumer(Request({{"routingKey", "fam.b"}, {"exchangeName", chat}, {"myQueueName", queue}}));
    // The last argument decides about the queue: false removes only the binding of this key, true
    // deletes the queue too.
    client->UnConsumer("fam.a", queue, chat, false);
    Publish(chat, "fam.a", "unbound");
    Publish(chat, "fam.b", "still bound");
    // "fam.a" was published first, so if its binding still stood, its text would be in the queue
    // ahead of this one.
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5011, {"fam.b"}); }));
    Step(5);
    EXPECT_EQ(client->PullMessage(ChatType::Family), std::vector<std::string>{"still bound"});
    client->UnConsumer("fam.b", queue, chat, true);
    // Gone: a declare with other arguments would be refused while the old queue stood.
    EXPECT_NO_THROW(Publisher().QueueDeclare(queue, false, false, true, {{"x-max-length", std::int64_t{1}}}));
}

TEST_F(RabbitMQClientTest, ABadFlagIsALoggedErrorAndTheCallerGetsTheQueueName) {
    testsupport::LogCapture log(true);
    RabbitMQClient* client = MakeClient();
    Connect(client);
    // "yes" is neither accepted word. No exception reaches the caller; the error goes to the log
    // and the requested name is returned as usual.
    auto bad = Request({{"routingKey", "x"}, {"exchangeName", chat}, {"myQueueName", "bad-" + suffix}, {"durable", "yes"}});
    EXPECT_EQ(client->SetConsumer(bad), std::optional<std::string>("bad-" + suffix));
    EXPECT_TRUE(log.Contains("\"durable\" must be \"true\" or \"false\"", engine::LogType::Error));
    // The consume channel is still usable.
    auto good = Request({{"routingKey", "global"}, {"exchangeName", chat}});
    // A name made by the broker proves that a declare went through after the failed request.
    EXPECT_TRUE(client->SetConsumer(good)->starts_with("amq.gen-"));
}

TEST_F(RabbitMQClientTest, NoLogLineEverHoldsTheBrokerPassword) {
    // Capturing starts before the client exists, so the lines written while connecting are covered
    // too.
    testsupport::LogCapture log(true);
    RabbitMQClient* client = MakeClient();
    client->SetConsumer(Request({{"routingKey", "global"}, {"exchangeName", chat}}));
    Connect(client);
    client->SendMsg("global", "hi", chat);
    ASSERT_TRUE(StepUntil([&] { return HasLocal(5011, {"global"}); }));
    engine::Log::Info(Factory().ToString());
    // A refused login names the user, never the password.
    auto wrong = Factory();
    // The wrong password contains the real one, so the search at the end also catches a log line
    // that prints the refused login's password.
    wrong.Password = engine::Secret("not-" + broker.password);
    auto* other = MakeClient();
    other->ConnectTime = 1;
    other->init(wrong, chat, false, {"127.0.0.1"}, "never");
    // The login must have failed before the log is examined, or its error lines would not be part
    // of the check.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("161行 RabbitMQClient error.Message:"); }));
    EXPECT_TRUE(log.Contains("ACCESS_REFUSED"));
    // Closing may log as well, so it happens, with a few steps to finish, before the full text is
    // taken.
    client->gameObject()->SetActive(false);  // closes the connection
    Step(3);
    const std::string all = log.All();
    EXPECT_EQ(all.find(broker.password), std::string::npos);
    // Shows that the factory's text did reach the log with its password masked; otherwise the
    // search above could pass on a log that never mentioned it.
    EXPECT_NE(all.find("Password=***"), std::string::npos);
}

}  // namespace
