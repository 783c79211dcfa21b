// Host objects in Lua: methods, fields and statics by name, identity, destroyed engine objects, exceptions
// inside bound calls, and the type checks at the boundary.
#include "support/lua/LuaTestFixture.h"

#include "engine/core/GameObject.h"
#include "lua/LuaClass.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace bingotest {

// Offers one member of each kind the binding supports. Tests hold it in a shared_ptr, so ownership
// can be shared between C++ and Lua.
struct Counter {
    int value = 0;
    // 64 bits wide to show that whole numbers are not passed through a double, which is exact only
    // up to 2^53.
    std::int64_t big = 0;
    std::string label;
    const int fixed = 5;

    int Add(int n) { return value += n; }
    int Throws() { throw std::runtime_error("boom"); }
    std::int64_t Twice(std::int64_t v) const { return v * 2; }

    // Statics keep their values between tests, so a test sets them before it reads them.
    static inline int instances = 0;
    static inline std::int64_t total = 0;
    static int Sum(int a, int b) { return a + b; }
};

// Counts destructions, to show that a failing bound call still runs every destructor.
struct Tracker {
    // Shared by all instances and never reset by itself; set it to 0 before the call being
    // measured.
    static inline int destroyed = 0;
    ~Tracker() { ++destroyed; }
};

// A holder of a host callback, as a request keeps the function to call when it is done.
struct Notifier {
    std::function<void(const std::string&, int)> done;
    std::function<int(int)> twice;
};

// An engine component, so its game object decides its lifetime, unlike the shared_ptr types above.
// Lua can therefore be left holding one that is already destroyed.
struct Probe : engine::Component {
    int Poke() { return 7; }
    int hits = 0;
};

// Binds the test types under the names the scripts use. A lambda bound as a method or property
// gets the object as its first parameter, so Lua can be given members that the C++ type does not
// have.
BINGO_LUA_BINDING(LuaHostObjectTestTypes) {
    bingo::lua::Class<Counter>("Counter")
        .Constructor<>()
        .Method("Add", &Counter::Add)
        .Method("Throws", &Counter::Throws)
        .Method("Twice", &Counter::Twice)
        .Method("AddTwice", [](Counter& c, int n) { return c.Add(n) + c.Add(n); })
        .Method("FailAfterTracker", [](Counter&) -> int {
            // Must be created before the throw, so that unwinding has a local object to destroy.
            Tracker t;
            throw std::logic_error("after tracker");
        })
        .Field("value", &Counter::value)
        .Field("big", &Counter::big)
        .Field("label", &Counter::label)
        .ReadOnlyField("fixed", &Counter::fixed)
        .Property("double", [](const Counter& c) { return c.value * 2; })
        .StaticFunction("Sum", &Counter::Sum)
        .StaticField("instances", &Counter::instances)
        .StaticField("total", &Counter::total);
    bingo::lua::Class<Notifier>("Notifier")
        .Constructor<>()
        .Field("done", &Notifier::done)
        .Field("twice", &Notifier::twice);
    bingo::lua::Class<engine::Component>("Component").Property("name", [](const engine::Component& c) {
        return c.name();
    });
    // Naming the base lets Lua reach Component's "name" through a Probe, although Probe does not
    // bind it itself.
    bingo::lua::Class<Probe>("Probe").Base<engine::Component>().Method("Poke", &Probe::Poke).Field("hits", &Probe::hits);
}

namespace {

using bingo::lua::Push;

class LuaHostObjects : public LuaTest {};

TEST_F(LuaHostObjects, MethodsFieldsAndStaticsByName) {
    auto c = std::make_shared<Counter>();
    env().SetGlobal("c", c);
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so a detour
    // through a double would change it.
    Run("c.value = 10; r = c:Add(5); c.label = 'x'; c.big = 9007199254740993");
    EXPECT_EQ(c->value, 15);
    EXPECT_EQ(c->label, "x");
    EXPECT_EQ(c->big, 9007199254740993LL);
    EXPECT_EQ(Eval<int>("r"), 15);
    EXPECT_EQ(Eval<int>("c.double"), 30);
    // The value is 15 here, so the two additions return 16 and 17, which sum to 33.
    EXPECT_EQ(Eval<int>("c:AddTwice(1)"), 33);
    // Doubling 2^62 - 1 gives one less than the largest 64-bit integer, so the result is exact and
    // does not overflow.
    EXPECT_EQ(Eval<std::int64_t>("c:Twice(4611686018427387903)"), 9223372036854775806LL);
    EXPECT_EQ(Eval<int>("Counter.Sum(2, 3)"), 5);
    Run("Counter.instances = 4; Counter.total = -9007199254740993");
    EXPECT_EQ(Counter::instances, 4);
    EXPECT_EQ(Counter::total, -9007199254740993LL);
    EXPECT_EQ(Eval<int>("Counter.instances"), 4);
    // Reading an unknown name gives nil, while writing one is an error, as WrongWritesAreLuaErrors
    // shows.
    EXPECT_TRUE(Eval<bool>("c.missing == nil"));
}

TEST_F(LuaHostObjects, CallbackFieldsReadBackAsCallableFunctions) {
    auto n = std::make_shared<Notifier>();
    env().SetGlobal("n", n);
    // Set from Lua: the host calls it, and it reads back as the very same function.
    Run("seen = nil; f = function(id, count) seen = id .. ':' .. count end; n.done = f");
    ASSERT_TRUE(n->done);
    n->done("77", 2);
    EXPECT_EQ(Eval<std::string>("seen"), "77:2");
    // Raw equality shows that Lua gets its own function back and not a new wrapper around it.
    EXPECT_TRUE(Eval<bool>("rawequal(n.done, f)"));
    // Set by the host: Lua gets a function that calls it, arguments and result converted.
    n->twice = [](int v) { return v * 2; };
    EXPECT_EQ(Eval<int>("n.twice(21)"), 42);
    EXPECT_EQ(Eval<std::string>("type(n.twice)"), "function");
    // Handed on: a host callback stored through Lua is still the host's.
    Run("n.done = nil; local keep = n.twice; n.twice = nil; n.twice = keep");
    EXPECT_FALSE(n->done);
    EXPECT_TRUE(Eval<bool>("n.done == nil"));
    // The field was set to nil before the write-back, so a filled callback here can only have come
    // through Lua.
    ASSERT_TRUE(n->twice);
    EXPECT_EQ(n->twice(5), 10);
    // A wrong argument to a host callback is a Lua error, not a crash.
    Run("ok, err = pcall(n.twice, 'x')");
    EXPECT_FALSE(Eval<bool>("ok"));
    EXPECT_NE(Eval<std::string>("err").find("number"), std::string::npos) << Eval<std::string>("err");
    // Lua drops its copy: the host's callback is still whole.
    Run("keep = nil; collectgarbage(); collectgarbage()");
    EXPECT_EQ(n->twice(3), 6);
}

TEST_F(LuaHostObjects, WrongWritesAreLuaErrors) {
    env().SetGlobal("c", std::make_shared<Counter>());
    // Two of these are easy to misread: "c.Add(5)" uses a dot, so 5 arrives as the object, and
    // "Counter.Sum(1)" leaves out the second number.
    const char* bad[] = {"c.fixed = 1", "c.nothing = 1", "c.value = 'text'", "Counter.nothing = 1",
                         "c.Add(5)", "c:Add('x')", "Counter.Sum(1)"};
    for (const char* code : bad) {
        // Cleared for each snippet, so the error found below was logged by this one and not by an
        // earlier one.
        log.Clear();
        EXPECT_FALSE(env().DoString(code, "bad write").ok) << code;
        EXPECT_TRUE(log.Contains("bad write", engine::LogType::Error)) << code;
    }
    // The same Lua state must still accept a correct call after all the failures.
    EXPECT_TRUE(env().DoString("c:Add(1)", "still fine").ok);
}

TEST_F(LuaHostObjects, ConstructorMakesALuaOwnedObject) {
    Run("made = Counter(); made:Add(3)");
    // Reading it back as a shared_ptr gives C++ a share in the ownership of an object that Lua
    // created.
    auto back = Eval<std::shared_ptr<Counter>>("made");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value, 3);
}

TEST_F(LuaHostObjects, TheSameObjectIsTheSameUserdata) {
    auto c = std::make_shared<Counter>();
    env().SetGlobal("a", c);
    env().SetGlobal("b", c);
    env().SetGlobal("other", std::make_shared<Counter>());
    EXPECT_TRUE(Eval<bool>("rawequal(a, b)"));
    EXPECT_TRUE(Eval<bool>("a ~= other"));
    // Table keys compare by identity, so finding the entry through b works only if both names hold
    // the same userdata.
    Run("t = {}; t[a] = 1");
    EXPECT_EQ(Eval<int>("t[b]"), 1);
}

TEST_F(LuaHostObjects, LuaKeepsAnOwnedObjectAlive) {
    std::weak_ptr<Counter> weak;
    {
        // The local pointer ends with this block, so from then on only Lua's reference can keep
        // the counter alive.
        auto c = std::make_shared<Counter>();
        weak = c;
        env().SetGlobal("keep", c);
    }
    EXPECT_FALSE(weak.expired());
    Run("keep = nil; collectgarbage()");
    EXPECT_TRUE(weak.expired());
}

TEST_F(LuaHostObjects, AnExceptionInABoundCallBecomesALuaError) {
    env().SetGlobal("c", std::make_shared<Counter>());
    Run("ok, err = pcall(function() return c:Throws() end)");
    EXPECT_FALSE(Eval<bool>("ok"));
    EXPECT_NE(Eval<std::string>("err").find("boom"), std::string::npos);
    Tracker::destroyed = 0;
    Run("ok2, err2 = pcall(c.FailAfterTracker, c)");
    // Exactly one destruction shows that the C++ frame was unwound before Lua saw the error. A
    // longjmp straight out of the call would skip the destructor and leave 0.
    EXPECT_EQ(Tracker::destroyed, 1);
    EXPECT_NE(Eval<std::string>("err2").find("after tracker"), std::string::npos);
    // Uncaught, it ends the chunk with a logged error naming the chunk.
    EXPECT_FALSE(env().DoString("c:Throws()", "thrower").ok);
    EXPECT_TRUE(log.Contains("thrower", engine::LogType::Error));
    EXPECT_TRUE(log.Contains("boom", engine::LogType::Error));
    EXPECT_TRUE(log.Contains("stack traceback", engine::LogType::Error));
}

TEST_F(LuaHostObjects, ABasePointerIsPushedAsItsDynamicType) {
    auto* go = engine::GameObject::Create("probe-object");
    Probe* probe = go->AddComponent<Probe>();
    // Only the base type is known at compile time, so Poke can be reached below only if the push
    // looks up the real type.
    engine::Component* asBase = probe;
    env().SetGlobal("p", asBase);
    EXPECT_EQ(Eval<int>("p:Poke()"), 7);
    EXPECT_EQ(Eval<std::string>("p.name"), "probe-object");
    Run("p.hits = 3");
    EXPECT_EQ(probe->hits, 3);
    EXPECT_EQ(Eval<engine::Component*>("p"), asBase);
}

TEST_F(LuaHostObjects, ADestroyedObjectReadsNilLikeAndCallsOnItRaise) {
    auto* go = engine::GameObject::Create("doomed");
    Probe* probe = go->AddComponent<Probe>();
    // Taken while the probe is alive, so the last check sees a handle whose target has gone and
    // not one that was empty from the start.
    engine::Ref<Probe> ref(probe);
    env().SetGlobal("p", probe);
    EXPECT_FALSE(Eval<bool>("IsNull(p)"));
    engine::Destroy(go);
    // The destruction is carried out by the frame step, so the object is checked only after it.
    Step();
    EXPECT_TRUE(Eval<bool>("IsNull(p)"));
    EXPECT_TRUE(Eval<bool>("IsNull(nil)"));
    EXPECT_EQ(Eval<std::string>("tostring(p)"), "null");
    Run("ok, err = pcall(function() return p:Poke() end)");
    EXPECT_FALSE(Eval<bool>("ok"));
    EXPECT_NE(Eval<std::string>("err").find("destroyed"), std::string::npos);
    // Field reads raise as well as method calls; a destroyed object does not quietly return an old
    // value.
    Run("ok = pcall(function() return p.hits end)");
    EXPECT_FALSE(Eval<bool>("ok"));
    // Read back into C++ it is null, not a dangling pointer.
    EXPECT_EQ(Eval<Probe*>("p"), nullptr);
    // A weak handle to a destroyed object is pushed as nil.
    env().SetGlobal("q", ref);
    EXPECT_TRUE(Eval<bool>("q == nil"));
}

TEST_F(LuaHostObjects, AValueOfAnotherTypeIsRefused) {
    auto* go = engine::GameObject::Create("probe");
    env().SetGlobal("p", go->AddComponent<Probe>());
    env().SetGlobal("c", std::make_shared<Counter>());
    // Takes Add from a Counter but passes a Probe as the object. The error has to name the type
    // that was expected.
    Run("ok, err = pcall(c.Add, p, 1)");
    EXPECT_FALSE(Eval<bool>("ok"));
    EXPECT_NE(Eval<std::string>("err").find("Counter"), std::string::npos);
    // io.stdout is a userdata that the binding did not create, so being a userdata is not enough
    // to be accepted as a Counter.
    Run("ok = pcall(c.Add, io.stdout, 1)");
    EXPECT_FALSE(Eval<bool>("ok"));
    lua_getglobal(L(), "p");
    EXPECT_THROW(bingo::lua::Read<Counter*>(L(), -1), bingo::lua::LuaArgError);
    // Removes the value that lua_getglobal pushed, so the stack is left as it was found.
    lua_pop(L(), 1);
}

}  // namespace
}  // namespace bingotest
