// The in-process dispatcher: chains in order, duplicates, removal of the latest equal listener, the wrapped
// listener error, and message cloning.
#include "net/MessageDispatcher.h"

#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bingo::BaseMessage;
using bingo::CMessageListenerDelegate;
using bingo::GameMessageType;
using bingo::MessageDispatcher;

// A listener owner as the hall bars are: it records what reached it, by name.
struct Recorder {
    // In the initializers the name outside the brackets is the member and the one inside is the
    // parameter, so the move empties only the parameter.
    Recorder(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    std::vector<std::string>* log;
    std::string name;
    bool fail = false;
    void OnMessage(BaseMessage& msg) {
        // The entry is written before the throw, so a failing listener still shows in the log that
        // it was reached.
        log->push_back(name + ":" + bingo::GameMessageTypeName(msg.Type()));
        if (fail) throw std::runtime_error(name + " failed");
    }
    // Has the same signature as OnMessage, which allows two listeners on one object that differ in
    // the method alone.
    void Other(BaseMessage&) { log->push_back(name + ":other"); }
    // Builds a new delegate on each call. Removing with a.Listener() therefore works only because
    // delegates compare by target and method, not by being the same delegate object.
    CMessageListenerDelegate Listener() { return CMessageListenerDelegate(this, &Recorder::OnMessage); }
};

// The dispatcher is one shared instance, so its state is reset on both sides of each test. The
// reset in the destructor runs before the recorders are destroyed, so no listener is left pointing
// at them.
class MessageDispatcherTest : public ::testing::Test {
protected:
    MessageDispatcherTest() { MessageDispatcher::ResetStatics(); }
    ~MessageDispatcherTest() override { MessageDispatcher::ResetStatics(); }

    MessageDispatcher& d() { return *MessageDispatcher::GetInstance(); }
    void Dispatch(GameMessageType type) {
        // The message lives on the stack and is passed by reference. Dispatch runs the listeners
        // before it returns, so a test can read the log straight afterwards.
        BaseMessage msg(type);
        d().DispatchEvent(msg);
    }

    // Declared before the recorders because they hold its address; it is destroyed after them.
    std::vector<std::string> log;
    Recorder a{&log, "A"}, b{&log, "B"}, c{&log, "C"};
};

TEST_F(MessageDispatcherTest, GetInstanceIsTheOneDispatcherWithAnEmptyTable) {
    EXPECT_EQ(MessageDispatcher::GetInstance(), MessageDispatcher::GetInstance());
    EXPECT_TRUE(d().listener.empty());
}

TEST_F(MessageDispatcherTest, ListenersRunInOrderAddedAndOnlyForTheirType) {
    d().AddEventListener(GameMessageType::Welcom_AddItem, a.Listener());
    d().AddEventListener(GameMessageType::Build_MoneyEffect, b.Listener());
    // B sits between A and C in the order of registration but under another type, so the expected
    // A, C shows both the order and the filtering.
    d().AddEventListener(GameMessageType::Welcom_AddItem, c.Listener());
    Dispatch(GameMessageType::Welcom_AddItem);
    EXPECT_EQ(log, (std::vector<std::string>{"A:Welcom_AddItem", "C:Welcom_AddItem"}));
    log.clear();
    Dispatch(GameMessageType::Build_MoneyEffect);
    EXPECT_EQ(log, (std::vector<std::string>{"B:Build_MoneyEffect"}));
}

TEST_F(MessageDispatcherTest, UnregisteredOrEmptiedTypesCallNothing) {
    // The first dispatch finds no entry for the type, the later one finds an entry whose chain is
    // empty; both must be harmless.
    Dispatch(GameMessageType::Welcom_AddItem);
    d().AddEventListener(GameMessageType::Welcom_AddItem, a.Listener());
    d().RemoveEventListener(GameMessageType::Welcom_AddItem, a.Listener());
    Dispatch(GameMessageType::Welcom_AddItem);
    EXPECT_TRUE(log.empty());
    // The type keeps its entry, with an empty chain.
    ASSERT_EQ(d().listener.count(GameMessageType::Welcom_AddItem), 1u);
    // Indexing would create a missing entry, so the count has to be checked before this line.
    EXPECT_TRUE(d().listener[GameMessageType::Welcom_AddItem].empty());
}

TEST_F(MessageDispatcherTest, ADuplicateRunsTwiceAndOneRemovalLeavesOneRun) {
    d().AddEventListener(GameMessageType::Welcom_AddItem, a.Listener());
    d().AddEventListener(GameMessageType::Welcom_AddItem, a.Listener());
    Dispatch(GameMessageType::Welcom_AddItem);
    EXPECT_EQ(log.size(), 2u);
    log.clear();
    // The chain is A, A; one removal takes one of them, so the next dispatch logs one run and not
    // zero.
    d().RemoveEventListener(GameMessageType::Welcom_AddItem, a.Listener());
    Dispatch(GameMessageType::Welcom_AddItem);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MessageDispatcherTest, RemovalTakesTheMostRecentEqualListenerOnly) {
    // Chain A, B, A: removing A takes the last one, so the order becomes A, B.
    d().AddEventListener(GameMessageType::Welcom_AddItem, a.Listener());
    d().AddEventListener(GameMessageType::Welcom_AddItem, b.Listener());
    d().AddEventListener(GameMessageType::Welcom_AddItem, a.Listener());
    // Taking the first A instead would leave B, A, which the expected order below tells apart.
    d().RemoveEventListener(GameMessageType::Welcom_AddItem, a.Listener());
    Dispatch(GameMessageType::Welcom_AddItem);
    EXPECT_EQ(log, (std::vector<std::string>{"A:Welcom_AddItem", "B:Welcom_AddItem"}));
}

TEST_F(MessageDispatcherTest, ListenersDifferingInTargetOrMethodAreNotEqual) {
    struct Case {
        CMessageListenerDelegate removed;
        const char* what;
    };
    // It shares the log and the name with a, so only its address can show that it is a different
    // target.
    Recorder twin{&log, "A"};  // same class and name, another object
    Case cases[] = {
        {b.Listener(), "another target"},
        {twin.Listener(), "an equal-looking target"},
        {CMessageListenerDelegate(&a, &Recorder::Other), "another method"},
        {CMessageListenerDelegate(), "an empty listener"},
    };
    d().AddEventListener(GameMessageType::Welcom_AddItem, a.Listener());
    for (const Case& cs : cases) {
        d().RemoveEventListener(GameMessageType::Welcom_AddItem, cs.removed);
        // The listener of a is the only one registered and has to survive all four rows, so the
        // size stays 1 throughout.
        EXPECT_EQ(d().listener[GameMessageType::Welcom_AddItem].size(), 1u) << cs.what;
    }
    // Removing from a type that never had a listener changes nothing either.
    d().RemoveEventListener(GameMessageType::Build_MoneyEffect, a.Listener());
    // Uses count and not indexing, which would itself add the entry whose absence is being
    // checked.
    EXPECT_EQ(d().listener.count(GameMessageType::Build_MoneyEffect), 0u);
    // The counterpart to the rows above: two delegates built separately from the same target and
    // method are equal.
    EXPECT_TRUE(a.Listener() == a.Listener());
}

TEST_F(MessageDispatcherTest, AnErrorInBStopsTheChainAndIsWrappedForTheCaller) {
    b.fail = true;
    for (Recorder* r : {&a, &b, &c}) d().AddEventListener(GameMessageType::Build_MoneyEffect, r->Listener());
    BaseMessage msg(GameMessageType::Build_MoneyEffect);
    try {
        d().DispatchEvent(msg);
        FAIL() << "no error reached the caller";
    } catch (const bingo::MessageDispatchError& e) {
        // The type's name follows the first text directly; C++ errors carry no stack trace.
        EXPECT_EQ(std::string(e.what()), "Error dispatch eventBuild_MoneyEffect:B failed ");
        // Rethrowing a null exception pointer is undefined, so the pointer is checked before it is
        // used.
        ASSERT_TRUE(e.InnerException());
        try {
            std::rethrow_exception(e.InnerException());
        } catch (const std::runtime_error& inner) {
            EXPECT_EQ(std::string(inner.what()), "B failed");
        }
    }
    // C is missing because the error left the chain before its turn; B is present because it logs
    // before it throws.
    EXPECT_EQ(log, (std::vector<std::string>{"A:Build_MoneyEffect", "B:Build_MoneyEffect"}));
}

TEST_F(MessageDispatcherTest, ATracedErrorPutsItsStackTraceAfterTheMessage) {
    // The unary plus turns the lambda, which captures nothing, into a plain function pointer, so
    // this listener has no target object. The expected text joins the type name, a colon, "bad", a
    // space and the trace.
    d().AddEventListener(GameMessageType::Welcom_AddItem,
                         CMessageListenerDelegate(+[](BaseMessage&) { throw bingo::TracedError("bad", "at x:1"); }));
    BaseMessage msg(GameMessageType::Welcom_AddItem);
    try {
        d().DispatchEvent(msg);
        FAIL();
    } catch (const bingo::MessageDispatchError& e) {
        EXPECT_EQ(std::string(e.what()), "Error dispatch eventWelcom_AddItem:bad at x:1");
    }
}

TEST_F(MessageDispatcherTest, ChangesMadeByAListenerTakeEffectAtTheNextDispatch) {
    // A listener that removes the next one and adds a third: the running dispatch keeps its chain.
    struct Editor {
        MessageDispatcher* d;
        Recorder* next;
        Recorder* added;
        std::vector<std::string>* log;
        void OnMessage(BaseMessage&) {
            log->push_back("E");
            // Removal and addition both hit the type that is being dispatched at this moment.
            // Walking the live chain here would skip B or run C in the same dispatch.
            d->RemoveEventListener(GameMessageType::Welcom_AddItem, next->Listener());
            d->AddEventListener(GameMessageType::Welcom_AddItem, added->Listener());
            // Comes last so that it also wipes the listener just added, which is why the second
            // dispatch is silent.
            d->RemoveAll();
        }
    } editor{&d(), &b, &c, &log};
    d().AddEventListener(GameMessageType::Welcom_AddItem, CMessageListenerDelegate(&editor, &Editor::OnMessage));
    d().AddEventListener(GameMessageType::Welcom_AddItem, b.Listener());
    Dispatch(GameMessageType::Welcom_AddItem);
    // B still runs although it was removed, and C does not run although it was added, since the
    // dispatch uses the chain as it stood at its start.
    EXPECT_EQ(log, (std::vector<std::string>{"E", "B:Welcom_AddItem"}));
    log.clear();
    Dispatch(GameMessageType::Welcom_AddItem);
    EXPECT_TRUE(log.empty());  // RemoveAll ran last
}

TEST_F(MessageDispatcherTest, RemoveAllSilencesEveryTypeUntilListenersAreAddedAgain) {
    d().AddEventListener(GameMessageType::Welcom_AddItem, a.Listener());
    d().AddEventListener(GameMessageType::Build_MoneyEffect, b.Listener());
    d().RemoveAll();
    // The whole table is emptied here, unlike a single removal, which keeps the type's entry with
    // an empty chain.
    EXPECT_TRUE(d().listener.empty());
    Dispatch(GameMessageType::Welcom_AddItem);
    Dispatch(GameMessageType::Build_MoneyEffect);
    EXPECT_TRUE(log.empty());
    // Clearing is not final: the same dispatcher accepts listeners again.
    d().AddEventListener(GameMessageType::Welcom_AddItem, a.Listener());
    Dispatch(GameMessageType::Welcom_AddItem);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MessageDispatcherTest, DerivedMessagesReachListenersWithTheirFields) {
    // The value -1 would remain if the listener were not reached or the cast failed, so it cannot
    // be mistaken for a sum.
    int seenStar = -1;
    struct StarReader {
        int* seen;
        void OnMessage(BaseMessage& m) {
            // The cast succeeds only if the message arrives by reference as the object that was
            // sent, not as a sliced copy.
            if (auto* star = dynamic_cast<bingo::GetStarMsg*>(&m)) *seen = star->star + star->mapid;
        }
    } reader{&seenStar};
    d().AddEventListener(GameMessageType::Build_MoneyEffect, CMessageListenerDelegate(&reader, &StarReader::OnMessage));
    bingo::GetStarMsg msg(GameMessageType::Build_MoneyEffect);
    // The mapid keeps its starting value of 10, so the listener should see 3 + 10 = 13.
    msg.star = 3;
    d().DispatchEvent(msg);
    EXPECT_EQ(seenStar, 13);
}

TEST(BaseMessageTest, GetStarMsgStartsWithMapid10AndStar0AndClonesToAPlainMessage) {
    bingo::GetStarMsg msg(GameMessageType::Welcom_AddItem);
    EXPECT_EQ(msg.mapid, 10);
    EXPECT_EQ(msg.star, 0);
    msg.star = 4;
    msg.mapid = 7;
    // The clone is a plain BaseMessage that carries the type but neither star nor mapid, so the
    // cast to GetStarMsg gives null.
    auto copy = msg.Clone();
    EXPECT_EQ(copy->Type(), GameMessageType::Welcom_AddItem);
    EXPECT_EQ(dynamic_cast<bingo::GetStarMsg*>(copy.get()), nullptr);
    // With an argument, Type sets the value. The copy keeps the old one, which shows that the two
    // share no state.
    msg.Type(GameMessageType::Build_MoneyEffect);
    EXPECT_EQ(msg.Type(), GameMessageType::Build_MoneyEffect);
    EXPECT_EQ(copy->Type(), GameMessageType::Welcom_AddItem);
}

TEST(BaseMessageTest, TypeNamesAndUnknownValues) {
    EXPECT_EQ(bingo::GameMessageTypeName(GameMessageType::Build_MoneyEffect), "Build_MoneyEffect");
    EXPECT_EQ(bingo::GameMessageTypeName(GameMessageType::Welcom_AddItem), "Welcom_AddItem");
    // A value without a name is written as its number, so 7 gives "7" and not an error.
    EXPECT_EQ(bingo::GameMessageTypeName(static_cast<GameMessageType>(7)), "7");
}

// A component that registers on its first frame and is destroyed without removing its listener: the
// dispatcher must not call into the dead component.
class CounterBar : public engine::Component {
public:
    int hits = 0;
    void OnItem(BaseMessage&) { ++hits; }
protected:
    // Registration happens in Start, so a dispatch reaches the component only after a frame has
    // run.
    void Start() override {
        MessageDispatcher::GetInstance()->AddEventListener(GameMessageType::Welcom_AddItem,
                                                           CMessageListenerDelegate(this, &CounterBar::OnItem));
    }
};

class MessageDispatcherEngineTest : public testsupport::EngineFixture {
protected:
    MessageDispatcherEngineTest() { MessageDispatcher::ResetStatics(); }
    // Clears the listeners while the engine fixture still stands, because a derived destructor
    // runs before that of its base.
    ~MessageDispatcherEngineTest() override { MessageDispatcher::ResetStatics(); }
};

TEST_F(MessageDispatcherEngineTest, ADestroyedComponentsListenerDoesNothing) {
    auto* go = engine::GameObject::Create("TopRight");
    auto* bar = go->AddComponent<CounterBar>();
    // Runs Start and with it the registration; without this frame the count below would stay 0.
    Step();
    BaseMessage msg(GameMessageType::Welcom_AddItem);
    MessageDispatcher::GetInstance()->DispatchEvent(msg);
    // The last place where bar may be read, since its object is destroyed next. That is why the
    // second dispatch has no count to check.
    EXPECT_EQ(bar->hits, 1);
    engine::Destroy(go);
    Step();
    MessageDispatcher::GetInstance()->DispatchEvent(msg);  // must not touch freed memory (ASan)
    SUCCEED();
}

}  // namespace
