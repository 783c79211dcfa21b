// The chat and club feeds of the development server: its address table pointing them at a broker given by
// options (or the placeholder columns without one), and, against the test broker, the sample player's login
// leading the development scripts to a delivered global chat line and a club call-ball, over AMQPS with the
// test CA trusted through one CA bundle, and the broker password in no log line.
#include "DevServerFixture.h"

#include "base/AppState.h"
#include "config/csvIpModel.h"
#include "engine/core/MainThread.h"
#include "engine/ui/Text.h"
#include "engine/input/ScheduledTaps.h"
#include "net/AmqpClient.h"
#include "net/NetEventHandler.h"
#include "net/RabbitMQClient.h"
#include "support/LogCapture.h"
#include "support/net/BrokerFixture.h"
#include "ui/UITableView.h"

#include <algorithm>

using namespace devtest;

namespace {

class BrokerFeedsTest : public DevServerFixture {
protected:
    std::string ServedAddressTable() const {
        return Read(server_->wwwDir() + "/" + server_->Versions().front() + "/android/config/Mod_Ip.csv");
    }
    nlohmann::json StateFile() const {
        server_->WriteStateFile();
        return nlohmann::json::parse(Read(temp_.path().string() + "/devserver-" + std::to_string(servers_) +
                                          "/devserver.json"));
    }
};

TEST_F(BrokerFeedsTest, TheAddressTablePointsTheFeedsAtTheBrokerGivenAndKeepsItsPlaceholdersWithoutOne) {
    const std::string plain = ServedAddressTable();
    EXPECT_NE(plain.find(",127.0.0.1,5672,global,127.0.0.1,5672,club,"), std::string::npos) << plain;

    broker_.port = 45671;
    broker_.user = "feeduser";
    broker_.password = engine::Secret("feed-password-not-shown");
    MakeServer("2.0.0");
    const std::string table = ServedAddressTable();
    EXPECT_NE(table.find(",localhost,45671,chat,localhost,45671,club,"), std::string::npos) << table;
    const auto state = StateFile();
    EXPECT_EQ(state["broker"]["port"], 45671);
    EXPECT_EQ(state["broker"]["user"], "feeduser");
    EXPECT_EQ(state.dump().find("feed-password-not-shown"), std::string::npos);
    for (const auto& line : server_->log().Lines()) {
        EXPECT_EQ(line.dump().find("feed-password-not-shown"), std::string::npos) << line.dump();
    }
}

// Against the test broker (skipped without it, as the broker client tests are).
class BrokerFeedsRunTest : public BrokerFeedsTest {
protected:
    void SetUp() override {
        auto env = brokertest::BrokerEnv::Load();
        if (!env) GTEST_SKIP() << BROKER_SKIP_MESSAGE;
        env_ = *env;
        broker_.host = "localhost";
        broker_.port = env_.tlsPort;
        broker_.user = env_.user;
        broker_.password = engine::Secret(env_.password);
        MakeServer("2.0.0");
        // One bundle for both CAs, as scripts/run.sh gives the client with --ca-file.
        bundle_ = (temp_.path() / "ca-bundle.pem").string();
        std::ofstream(bundle_, std::ios::binary) << Read(server_->caFile()) << Read(env_.caFile);
        bingo::amqp::ConnectionFactory f;
        f.HostName = "127.0.0.1";
        f.Port = env_.port;
        f.UserName = env_.user;
        f.Password = engine::Secret(env_.password);
        publisher_ = bingo::amqp::Connection::Open(f);
        channel_ = publisher_->CreateModel();
    }
    void TearDown() override {
        if (publisher_) publisher_->Close();
    }

    brokertest::BrokerEnv env_;
    std::string bundle_;
    std::shared_ptr<bingo::amqp::Connection> publisher_;
    std::shared_ptr<bingo::amqp::Channel> channel_;
};

TEST_F(BrokerFeedsRunTest, TheSamplePlayersLoginLeadsToAGlobalChatLineAsLocalMessage5011AndAClubCallBall) {
    testsupport::LogCapture log(true);
    StartClient();
    ASSERT_TRUE(engine::WebRequest::SetExtraCaFile(bundle_));
    bingo::amqp::TrustedCa::SetExtraCaFile(bundle_);
    struct Seen {
        std::vector<std::string> texts;
        bool onMainThread;
    };
    std::vector<Seen> chat, club;
    bingo::NetEventHandler::AddNetEvent(5011, bingo::PackageEventHandler::Keyed(this, 5011, [&](const bingo::PackagePtr& p) {
        p->ResetLocalMessage();
        chat.push_back({{p->ReadString()}, engine::MainThread::IsMainThread()});
    }));
    bingo::NetEventHandler::AddNetEvent(5054, bingo::PackageEventHandler::Keyed(this, 5054, [&](const bingo::PackagePtr& p) {
        p->ResetLocalMessage();
        const std::string key = p->ReadString();
        club.push_back({{key, p->ReadString()}, engine::MainThread::IsMainThread()});
    }));
    engine::ScheduledTaps::Install({{"LoadCanvas/LoginUI/TouristBtn", 0}});

    // Lines go out every few frames: the scripts subscribe only after the login, and a line published
    // before the queue is bound reaches no one.
    const std::string line = "Dealer|a line for the sample player";
    bingo::amqp::BasicProperties props;
    int frame = 0;
    ASSERT_TRUE(RunUntil([&] {
        if (++frame % 20 == 0 && bingo::AppState::chatLoginName == env_.user) {
            channel_->BasicPublish("chat", "global", false, props, line);
            channel_->BasicPublish("club", "ClubCallBall_1", false, props, "42");
        }
        return !chat.empty() && !club.empty();
    })) << Status() << "\n" << log.All().substr(0, 20000);

    EXPECT_EQ(chat.front().texts, (std::vector<std::string>{"global"}));
    EXPECT_TRUE(chat.front().onMainThread);
    EXPECT_EQ(club.front().texts, (std::vector<std::string>{"ClubCallBall_1", "42"}));
    EXPECT_TRUE(club.front().onMainThread);
    auto* feeds = engine::GameObject::Find("DevFeeds");
    ASSERT_NE(feeds, nullptr) << "the feeds object outlives the login scene";
    auto* client = feeds->GetComponent<bingo::RabbitMQClient>();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->PullMessage(bingo::ChatType::Global).front(), line);
    EXPECT_TRUE(client->IsInitSuccess);
    // The scripts show the chat lines in their list: a table view whose last row, in view, holds the line.
    engine::Transform* lines = feeds->transform()->Find("ChatList(Clone)/Lines");
    ASSERT_NE(lines, nullptr);
    auto* view = lines->gameObject()->GetComponent<bingo::UIKit::UITableView>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !view->holders().empty(); })) << Status();
    const int last = static_cast<int>(view->holders().size()) - 1;
    EXPECT_EQ(view->CurrentViewRange.to, last);
    bingo::UIKit::UITableViewCell* cell = view->GetLoadedCellAt(last);
    ASSERT_NE(cell, nullptr);
    engine::Transform* text = cell->transform()->Find("Line");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->gameObject()->GetComponent<engine::Text>()->text(), line);
    ASSERT_NE(client->connection, nullptr);
    EXPECT_EQ(client->connection->Endpoint(), "localhost:" + std::to_string(env_.tlsPort)) << "the AMQPS listener";

    const auto row = bingo::csvIpModel::GetFirstModel();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->ChatPort, std::to_string(env_.tlsPort));
    EXPECT_EQ(row->ChatChannel, "chat");
    EXPECT_EQ(log.All().find(env_.password), std::string::npos) << "the broker password is never logged";
    for (const auto& l : server_->log().Lines()) EXPECT_EQ(l.dump().find(env_.password), std::string::npos);
}

}  // namespace
