// The handler table: order, equal-handler removal, changes during a dispatch, unhandled ids, throwing handlers.
#include "net/NetEventHandler.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace bingo;

namespace {

// Screen's methods and FreeHandler append here, so the order of entries is the order in which
// handlers ran. SetUp clears it for each test, and some tests clear it again between dispatches so
// that an expectation covers one package alone.
std::vector<std::string> gCalls;

// A handler target whose entries read name:id, so "b:101" means target b was given package 101. It
// is bound by address and has to outlive the dispatches that can reach it; the tests keep their
// screens on the stack, ahead of the dispatch calls.
struct Screen {
    std::string name;
    void OnMessage(const PackagePtr& p) { gCalls.push_back(name + ":" + std::to_string(p->Id())); }
    void OnOther(const PackagePtr&) { gCalls.push_back(name + ":other"); }
    // Builds a new handler on each call. RomoveNetEvent still finds the one added earlier, because
    // handlers are equal when target and method are equal.
    PackageEventHandler Handler() { return PackageEventHandler::Bind(this, &Screen::OnMessage); }
};

void FreeHandler(const PackagePtr&) { gCalls.push_back("free"); }

class NetEventHandlerTest : public ::testing::Test {
protected:
    // The handler table is static and would carry registrations from one test into the next, so it
    // is emptied both before and after each test.
    void SetUp() override {
        NetEventHandler::ResetStatics();
        gCalls.clear();
    }
    // The screens of the test body are gone by now; the reset drops the table entries still bound
    // to them.
    void TearDown() override { NetEventHandler::ResetStatics(); }
    static PackagePtr Pack(std::int32_t id) { return std::make_shared<Package>(id); }
};

}  // namespace

TEST_F(NetEventHandlerTest, HandlerEqualityIsTargetAndOperation) {
    Screen a{"a"}, b{"b"};
    EXPECT_EQ(PackageEventHandler::Bind(&a, &Screen::OnMessage), PackageEventHandler::Bind(&a, &Screen::OnMessage));
    EXPECT_FALSE(PackageEventHandler::Bind(&a, &Screen::OnMessage) == PackageEventHandler::Bind(&b, &Screen::OnMessage));
    EXPECT_FALSE(PackageEventHandler::Bind(&a, &Screen::OnMessage) == PackageEventHandler::Bind(&a, &Screen::OnOther));
    EXPECT_EQ(PackageEventHandler::Function(&FreeHandler), PackageEventHandler::Function(&FreeHandler));
    // The same callable goes into every Keyed call below, so the difference in the last check can
    // come only from the key, 7 against 8.
    auto noop = [](const PackagePtr&) {};
    EXPECT_EQ(PackageEventHandler::Keyed(&a, 7, noop), PackageEventHandler::Keyed(&a, 7, noop));
    EXPECT_FALSE(PackageEventHandler::Keyed(&a, 7, noop) == PackageEventHandler::Keyed(&a, 8, noop));
}

TEST_F(NetEventHandlerTest, ChainRunsInRegistrationOrderWithTheSamePackage) {
    Screen a{"a"}, b{"b"}, c{"c"};
    // Registered as b, a, c, so a table sorted by name or by address of declaration would not give
    // the expected order.
    NetEventHandler::AddNetEvent(PackCommand::SC_Login_Ret, b.Handler());
    NetEventHandler::AddNetEvent(PackCommand::SC_Login_Ret, a.Handler());
    NetEventHandler::AddNetEvent(PackCommand::SC_Login_Ret, c.Handler());
    // Sits under another id. The missing "free" entry below shows that a dispatch runs just the
    // chain of the package's own id.
    NetEventHandler::AddNetEvent(PackCommand::SC_Heart, PackageEventHandler::Function(&FreeHandler));
    NetEventHandler::DispatchEvent(Pack(101));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b:101", "a:101", "c:101"}));

    // Every handler rewinds and reads the same fields.
    std::vector<std::int32_t> seen;
    // The handlers share one package and therefore one read position. Without the rewind the
    // second reader would start behind the 55 that the first one has already consumed.
    auto reader = [&](const PackagePtr& p) {
        p->ResetLocalMessage();
        seen.push_back(p->ReadInt());
    };
    // Key 1 is used twice, but with different owners, so these are two separate handlers.
    NetEventHandler::AddNetEvent(7, PackageEventHandler::Keyed(&a, 1, reader));
    NetEventHandler::AddNetEvent(7, PackageEventHandler::Keyed(&b, 1, reader));
    auto p = Pack(7);
    p->Write(std::int32_t{55});
    NetEventHandler::DispatchEvent(p);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{55, 55}));
}

TEST_F(NetEventHandlerTest, AddedTwiceRunsTwiceAndRemovalTakesTheMostRecentEqual) {
    Screen a{"a"}, b{"b"};
    NetEventHandler::AddNetEvent(5, a.Handler());
    NetEventHandler::AddNetEvent(5, b.Handler());
    NetEventHandler::AddNetEvent(5, a.Handler());
    NetEventHandler::DispatchEvent(Pack(5));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:5", "b:5", "a:5"}));

    gCalls.clear();
    // The chain is a, b, a here. Taking out the most recent equal handler leaves a, b; taking out
    // the first would leave b, a, which the next expectation tells apart.
    NetEventHandler::RomoveNetEvent(5, a.Handler());
    NetEventHandler::DispatchEvent(Pack(5));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:5", "b:5"})) << "the last-added equal one goes";

    // Neither removal finds a match: the first has the right target but another method, the second
    // names an id without a chain. The count stays 2, and the attempt must not create an entry for
    // 6.
    NetEventHandler::RomoveNetEvent(5, PackageEventHandler::Bind(&a, &Screen::OnOther));  // never added
    NetEventHandler::RomoveNetEvent(6, a.Handler());                                       // id without entry
    EXPECT_EQ(NetEventHandler::Count(5), 2u);
    EXPECT_FALSE(NetEventHandler::HasEvent(6));

    NetEventHandler::RomoveNetEvent(5, a.Handler());
    NetEventHandler::RomoveNetEvent(5, b.Handler());
    EXPECT_FALSE(NetEventHandler::HasEvent(5)) << "an empty chain leaves the table";
}

TEST_F(NetEventHandlerTest, UnhandledIdIsLoggedByNameOrNumber) {
    testsupport::LogCapture log;
    // An id with a known name is logged by that name, while 182 below falls back to its number.
    NetEventHandler::DispatchEvent(Pack(static_cast<std::int32_t>(PackCommand::SC_Puzzle_Ret)));
    NetEventHandler::DispatchEvent(Pack(182));
    EXPECT_TRUE(log.Contains("收到没有监听的消息:SC_Puzzle_Ret"));
    EXPECT_TRUE(log.Contains("收到没有监听的消息:182"));

    Screen a{"a"};
    // An id that has lost its last handler has to be reported just like one that never had any.
    NetEventHandler::AddNetEvent(115, a.Handler());
    NetEventHandler::RomoveNetEvent(115, a.Handler());
    // Drops the earlier SC_Puzzle_Ret line, which would otherwise satisfy the check after the next
    // dispatch.
    log.Clear();
    NetEventHandler::DispatchEvent(Pack(115));
    EXPECT_TRUE(log.Contains("收到没有监听的消息:SC_Puzzle_Ret"));
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(NetEventHandlerTest, ChangesDuringADispatchCountFromTheNextPackage) {
    Screen late{"late"};
    int selfRuns = 0;
    // Declared before it is assigned because the lambda captures it by reference and hands it to
    // RomoveNetEvent. By the time the handler runs, the variable holds the finished handler.
    PackageEventHandler self;
    self = PackageEventHandler::Keyed(&selfRuns, 1, [&](const PackagePtr&) {
        ++selfRuns;
        gCalls.push_back("self");
        NetEventHandler::RomoveNetEvent(9, self);
        NetEventHandler::AddNetEvent(9, late.Handler());
    });
    Screen after{"after"};
    NetEventHandler::AddNetEvent(9, self);
    NetEventHandler::AddNetEvent(9, after.Handler());

    // The running dispatch keeps the chain self, after with which it began, although self has
    // already turned the table's chain into after, late. The second dispatch then uses that new
    // chain, and self is not called again.
    NetEventHandler::DispatchEvent(Pack(9));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"self", "after:9"}));

    gCalls.clear();
    NetEventHandler::DispatchEvent(Pack(9));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"after:9", "late:9"}));
    EXPECT_EQ(selfRuns, 1);
}

TEST_F(NetEventHandlerTest, RemovingEveryHandlerMidDispatchStillFinishesTheChain) {
    Screen a{"a"}, b{"b"};
    auto clearer = PackageEventHandler::Keyed(&a, 2, [&](const PackagePtr&) {
        // Empties the whole table while the first of two handlers is running. "b:9" must still
        // follow, so a dispatch cannot depend on the table entry staying alive.
        NetEventHandler::ResetStatics();
        gCalls.push_back("cleared");
    });
    NetEventHandler::AddNetEvent(9, clearer);
    NetEventHandler::AddNetEvent(9, b.Handler());
    NetEventHandler::DispatchEvent(Pack(9));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"cleared", "b:9"}));
}

TEST_F(NetEventHandlerTest, AThrowingHandlerEndsThatDispatchOnly) {
    Screen a{"a"}, c{"c"};
    NetEventHandler::AddNetEvent(9, a.Handler());
    NetEventHandler::AddNetEvent(9, PackageEventHandler::Keyed(&c, 3, [](const PackagePtr& p) {
        // Moves the read position far beyond the stored data so that the ReadInt below throws
        // PackageError.
        p->m_iPosition = 5000;
        p->ReadInt();  // past the storage
    }));
    NetEventHandler::AddNetEvent(9, c.Handler());
    // The exception leaves DispatchEvent and reaches the caller. The thrower stands between a and
    // c, so the missing "c:9" shows that the rest of the chain is skipped.
    EXPECT_THROW(NetEventHandler::DispatchEvent(Pack(9)), PackageError);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:9"}));

    gCalls.clear();
    EXPECT_THROW(NetEventHandler::DispatchEvent(Pack(9)), PackageError);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:9"})) << "the next package reaches the chain from its start";
    // A handler that throws stays registered, as do its neighbours.
    EXPECT_EQ(NetEventHandler::Count(9), 3u);
}

TEST_F(NetEventHandlerTest, RetaggedPackageReachesTheHandlersOfItsNewId) {
    Screen a{"a"};
    NetEventHandler::AddNetEvent(PackCommand::CC_PushRankAward, a.Handler());
    auto p = Pack(static_cast<std::int32_t>(PackCommand::SC_GetRankAward));
    // The lookup goes by msgid at the time of the dispatch, not by the id the package was built
    // with; Id() likewise reports the new value, 1015.
    p->msgid = PackCommand::CC_PushRankAward;
    NetEventHandler::DispatchEvent(p);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:1015"}));
}
