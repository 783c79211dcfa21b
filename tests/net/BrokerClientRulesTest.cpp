// The broker clients' rules that need no broker: the attempt budget, the message files, texts cut for their
// local message, the list operations by chat type and the request flags.
#include "net/RabbitMQClient.h"
#include "net/RabbitMQClient_ForClub.h"
#include "net/RabbitMQClient_ForTableView.h"

#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "net/NetEventHandler.h"
#include "net/NetLobby.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace bingo;
namespace fs = std::filesystem;

// A loopback port with nothing listening on it.
int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The braces leave the port at 0, which makes bind pick a free one; getsockname then reads
    // back which it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Gives each test a NetLobby and a handler that copies club messages into the club list. A text
// goes from ReceivedMsg into a local message and reaches that list only once frames are stepped.
class BrokerClientRulesTest : public testsupport::EngineFixture {
protected:
    BrokerClientRulesTest() {
        hall = engine::GameObject::Create("NetLobby")->AddComponent<NetLobby>();
        NetEventHandler::AddNetEvent(PackCommand::CC_GetAnyClubMQMsg, PackageEventHandler::Keyed(this, 1, [this](const PackagePtr& p) {
            p->ResetLocalMessage();
            // Reading moves on through the message, so the key must be taken before the text.
            const std::string key = p->ReadString();
            club.push_back({key, p->ReadString()});
        }));
        Step();
    }

    // Each call makes its own GameObject, so two clients of one type never share an object.
    template <class T>
    T* Make() {
        return engine::GameObject::Create("Client")->AddComponent<T>();
    }

    // Checks done() before the first frame and then after each one, for at most 20 s of real time.
    // The short sleep gives background threads time to work between frames. On timeout it returns
    // false, and the caller's assertion fails the test.
    bool StepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The clients take names relative to the data folder; this gives the full path for looking at
    // the same file directly.
    std::string Persistent(const std::string& name) const { return engine::Application::persistentDataPath() + "/" + name; }

    NetLobby* hall = nullptr;
    std::vector<std::pair<std::string, std::string>> club;
};

TEST_F(BrokerClientRulesTest, TenFailedAttemptsEndTheRetriesAndALaterInitMakesOneMore) {
    testsupport::LogCapture log(true);
    auto* client = Make<RabbitMQClient>();
    amqp::ConnectionFactory f;
    f.HostName = "127.0.0.1";
    f.Port = ClosedPort();
    // Counts every error line, so an unrelated error would also upset the exact numbers below.
    const auto failures = [&] { return log.Count(engine::LogType::Error); };
    client->init(f, "chat", false, {"127.0.0.1"}, "s");
    // ConnectTime counts the attempts down: 0 after the tenth failure, and -1 after the single one
    // that the later init makes.
    ASSERT_TRUE(StepUntil([&] { return client->ConnectTime == 0; }));
    // The extra frames give an unwanted eleventh attempt time to show up before the count is
    // checked.
    Step(10);
    EXPECT_EQ(failures(), 10u);
    EXPECT_TRUE(log.Contains("161行 RabbitMQClient error.Message:"));
    // A new init does not refill the budget: it adds one attempt, so the total goes from 10 to 11.
    client->init(f, "chat", false, {"127.0.0.1"}, "s");
    ASSERT_TRUE(StepUntil([&] { return client->ConnectTime == -1; }));
    Step(10);
    EXPECT_EQ(failures(), 11u);
    EXPECT_FALSE(client->IsInitSuccess);
}

TEST_F(BrokerClientRulesTest, CredentialsWithoutTlsToAnotherHostAreWarnedOfAndLoopbackIsNot) {
    testsupport::LogCapture log(true);
    amqp::ConnectionFactory f;
    f.UserName = "player";
    f.Password = engine::Secret("pw-never-shown");
    // Keeps the wait short for the address below that never answers.
    f.RequestedConnectionTimeout = std::chrono::milliseconds(200);
    f.Port = ClosedPort();
    // Connecting fails on both hosts, but they are loopback, so the credentials don't leave the
    // machine and no warning is due.
    EXPECT_THROW(amqp::Connection::Open(f, {"127.0.0.1", "localhost"}), amqp::AmqpError);
    EXPECT_FALSE(log.Contains("without TLS"));
    f.HostName = "192.0.2.1";  // a documentation address: nothing answers
    EXPECT_THROW(amqp::Connection::Open(f), amqp::AmqpError);
    EXPECT_TRUE(log.Contains("the credentials of user player go to 192.0.2.1:", engine::LogType::Warning));
    EXPECT_EQ(log.All().find("pw-never-shown"), std::string::npos);
    EXPECT_TRUE(amqp::IsLoopbackHost("127.3.4.5"));
    EXPECT_TRUE(amqp::IsLoopbackHost("::1"));
    EXPECT_FALSE(amqp::IsLoopbackHost("10.0.0.1"));
}

TEST_F(BrokerClientRulesTest, AFailedClubInitIsNotTriedAgain) {
    testsupport::LogCapture log(true);
    auto* club = Make<RabbitMQClient_ForClub>();
    amqp::ConnectionFactory f;
    f.HostName = "127.0.0.1";
    f.Port = ClosedPort();
    bool called = false;
    club->onInitSuccessCallBack = [&] { called = true; };
    club->init(f, "club", false, {"127.0.0.1"});
    ASSERT_TRUE(StepUntil([&] { return log.Contains("161行 RabbitMQClient error.Message:"); }));
    // The first error only shows that one attempt failed. Waiting for the workers and stepping on
    // would bring a second attempt to light.
    engine::Workers::WaitIdle();
    Step(10);
    std::size_t attempts = 0;
    // The comparison adds 1 for each line that holds the text and 0 for the others.
    for (const auto& l : log.Lines()) attempts += l.message.find("161行 RabbitMQClient error.Message:") != std::string::npos;
    EXPECT_EQ(attempts, 1u);
    EXPECT_FALSE(called);
    // Without an address row the argument-less init makes no attempt at all.
    club->init();
    EXPECT_TRUE(log.Contains("99行 RabbitMQClient error.Message:the server address table has no row 1", engine::LogType::Error));
}

TEST_F(BrokerClientRulesTest, MessageFilesRoundTripAndRefuseNamesOutsideTheDataFolder) {
    testsupport::LogCapture log(true);
    auto* client = Make<RabbitMQClient>();
    // Covers what a text format can lose: an empty entry, quotes, backslashes, control characters,
    // and an emoji that takes two units in UTF-16.
    const std::vector<std::string> list = {"plain", "", "quote \" and back\\slash", "tab\tnew\nline", "漢字 и кириллица 😀"};
    client->Save(&list, "saved/chat.bin");
    client->SaveMsg_Json(&list, "saved/chat.json");
    EXPECT_EQ(client->LoadLocalMsg("saved/chat.bin"), list);
    EXPECT_EQ(client->LoadLocalMsg_Json("saved/chat.json"), list);

    // The JSON file: UTF-16 little-endian without a byte-order mark, indented by two spaces.
    std::ifstream in(Persistent("saved/chat.json"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 2u);
    // A byte-order mark would stand in front of the bracket. The literal needs its length because
    // of the zero bytes.
    EXPECT_EQ(bytes.substr(0, 4), std::string("[\0\n\0", 4));
    // An empty list has no line break between its brackets: two characters, four bytes.
    EXPECT_EQ(broker::EncodeJsonUtf16({}), std::string("[\0]\0", 4));
    EXPECT_EQ(broker::EncodeJsonUtf16({"a", "b"}), broker::EncodeJsonUtf16({"a", "b"}));
    std::string expected;
    // These are all ASCII characters, so each becomes its own byte followed by a zero: 16
    // characters give 32 bytes.
    for (char c : std::string("[\n  \"a\",\n  \"b\"\n]")) expected += std::string{c, '\0'};
    EXPECT_EQ(broker::EncodeJsonUtf16({"a", "b"}), expected);

    // Refused are an empty name, one that climbs out, an absolute one and one with a backslash; a
    // nested relative name is fine, and its folders are made on the way.
    struct Case {
        const char* name;
        bool written;
    } names[] = {{"", false}, {"../escape.bin", false}, {"/tmp/abs.bin", false}, {"a\\b.bin", false}, {"deep/er/ok.bin", true}};
    for (const auto& c : names) {
        client->Save(&list, c.name);
        // For the empty name the path would be the data folder itself, which exists, so the name
        // is tested first.
        EXPECT_EQ(*c.name && fs::exists(Persistent(c.name)), c.written) << c.name;
    }
    // The climbing name would have landed one level above the data folder.
    EXPECT_FALSE(fs::exists(fs::path(engine::Application::persistentDataPath()).parent_path() / "escape.bin"));
    EXPECT_TRUE(log.Contains("escape.bin", engine::LogType::Error));
    client->Save(nullptr, "none.bin");
    EXPECT_FALSE(fs::exists(Persistent("none.bin")));

    // Missing and empty files are empty lists; a broken file is an error to the caller and stays.
    EXPECT_TRUE(client->LoadLocalMsg("missing/x.bin").empty());
    EXPECT_TRUE(fs::is_directory(Persistent("missing")));  // the chat client makes the folder
    EXPECT_TRUE(client->LoadLocalMsg_Json("nothing.json").empty());
    std::ofstream(Persistent("empty.bin")).close();
    EXPECT_TRUE(client->LoadLocalMsg("empty.bin").empty());
    std::ofstream(Persistent("broken.bin"), std::ios::binary) << "BML1\xff\xff\xff\x7f";
    EXPECT_THROW(client->LoadLocalMsg("broken.bin"), std::runtime_error);
    // JSON that ends inside its first string, in the encoding the loader expects.
    std::ofstream(Persistent("broken.json"), std::ios::binary) << std::string("[\0\"\0", 4);
    EXPECT_THROW(client->LoadLocalMsg_Json("broken.json"), std::runtime_error);
    EXPECT_TRUE(fs::exists(Persistent("broken.bin")));
}

// The same missing folder has three outcomes: the chat client creates it, the table client quietly
// writes nothing, and the club client throws.
TEST_F(BrokerClientRulesTest, EachClientHandlesAMissingFolderItsOwnWay) {
    const std::vector<std::string> list = {"x"};
    auto* chat = Make<RabbitMQClient>();
    auto* table = Make<RabbitMQClient_ForTableView>();
    auto* club = Make<RabbitMQClient_ForClub>();
    chat->Save(&list, "chatdir/a.bin");
    EXPECT_TRUE(fs::exists(Persistent("chatdir/a.bin")));
    table->Save(&list, "tabledir/a.bin");
    table->SaveMsg_Json(&list, "tabledir/a.json");
    EXPECT_FALSE(fs::exists(Persistent("tabledir")));
    EXPECT_TRUE(table->LoadLocalMsg("tabledir/a.bin").empty());
    // Loading must not create the folder either, unlike in the chat client.
    EXPECT_FALSE(fs::exists(Persistent("tabledir")));
    EXPECT_THROW(club->Save(&list, "clubdir/a.bin"), std::runtime_error);
    // The club client leaves making the folder to its caller; once it exists, the same Save
    // succeeds.
    fs::create_directories(Persistent("clubdir"));
    club->Save(&list, "clubdir/a.bin");
    EXPECT_EQ(club->LoadLocalMsg("clubdir/a.bin"), list);
}

TEST_F(BrokerClientRulesTest, ATextLongerThanALocalMessageFieldIsCutAtACharacterAndLogged) {
    testsupport::LogCapture log(true);
    auto* chat = Make<RabbitMQClient>();
    // Ends at exactly 70000 bytes, or 35000 characters. With the leading a, the limit of 65535
    // equals 1 + 2 * 32767 and falls between two characters, so the field is filled completely.
    std::string text;
    while (text.size() < 70000) text += "é";  // two bytes a character
    chat->ReceivedMsg("ClubCallBall_9", "a" + text);
    Step(3);
    ASSERT_EQ(club.size(), 1u);
    EXPECT_EQ(club[0].first, "ClubCallBall_9");
    EXPECT_EQ(club[0].second.size(), 65535u);  // "a" and 32767 whole characters
    EXPECT_EQ(club[0].second, ("a" + text).substr(0, 65535));
    EXPECT_TRUE(log.Contains("cut to 65535", engine::LogType::Warning));
    EXPECT_EQ(broker::CutAtCharacter("aé", 2), "a");
    EXPECT_EQ(broker::CutAtCharacter("a😀", 4), "a");
}

TEST_F(BrokerClientRulesTest, ListOperationsByChatType) {
    auto* chat = Make<RabbitMQClient>();
    chat->ReceivedMsg("global", "g");
    chat->NoticeTimer = 0;
    chat->ReceivedMsg("fam", "f");
    // The chat client keeps no list for this type: pulling gives nothing, and clearing leaves both
    // other lists as they were.
    EXPECT_TRUE(chat->PullMessage(ChatType::NpcClub).empty());
    chat->ClearMsg(ChatType::NpcClub);
    EXPECT_EQ(chat->GetGlobalMsgList().size(), 1u);
    EXPECT_EQ(chat->GetClubMsgList().size(), 1u);
    // Family stands for the club list here, where the fam text went; the global list must keep its
    // entry.
    chat->ClearMsg(ChatType::Family);
    EXPECT_TRUE(chat->GetClubMsgList().empty());
    EXPECT_EQ(chat->GetGlobalMsgList().size(), 1u);

    auto* club = Make<RabbitMQClient_ForClub>();
    // The club client has a single list: any key lands in it, and clearing by Family empties what
    // GetGlobalMsgList returns.
    club->ReceivedMsg("anything", "c");
    EXPECT_EQ(club->PullMessage(), std::vector<std::string>{"c"});
    club->ClearMsg(ChatType::Family);
    EXPECT_TRUE(club->GetGlobalMsgList().empty());
}

TEST_F(BrokerClientRulesTest, RequestFlagsAreTrueOrFalseInAnyCase) {
    ConsumerRequest r;
    r.texts = {{"a", "TRUE"}, {"b", "False"}, {"c", "yes"}};
    // The second argument is the fallback for an absent key. Here and in the next line it is the
    // opposite of the expected result, so falling back by mistake would show.
    EXPECT_TRUE(r.Flag("a", false));
    EXPECT_FALSE(r.Flag("b", true));
    EXPECT_TRUE(r.Flag("absent", true));
    // A key that is present but unreadable throws instead of using the fallback.
    EXPECT_THROW(r.Flag("c", false), std::invalid_argument);
}

TEST_F(BrokerClientRulesTest, OnlyOneClubClientLives) {
    auto* first = Make<RabbitMQClient_ForClub>();
    Make<RabbitMQClient_ForClub>();
    Step(2);
    EXPECT_EQ(RabbitMQClient_ForClub::instance.get(), first);
    std::size_t n = 0;
    // instance alone would not reveal a second component that is still alive, so the whole world
    // is searched.
    for (auto* root : engine::World::roots()) n += root->GetComponentsInChildren<RabbitMQClient_ForClub>(true).size();
    EXPECT_EQ(n, 1u);
}

}  // namespace
