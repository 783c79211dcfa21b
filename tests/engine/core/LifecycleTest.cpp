// Component lifecycle order, activation, destruction and error isolation in the frame loop.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::GameObject;

// Checks the order of component callbacks by writing them down and comparing text. Recorder
// components append entries such as "A.Update" to the log vector of the fixture, tests add their
// own marks, and Join turns the vector into one line to compare with the expected one. Tests
// create objects, step whole frames, and often clear the log after the first frame so that just
// the part of interest remains. Awake, OnEnable, OnDisable and changes of activation take effect
// inside the call that causes them, while Start, the updates and a plain Destroy wait for a frame.
std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

// Records every lifecycle call as "<id>.<Callback>".
class Recorder : public engine::Component {
public:
    // Keeps a reference to the log, which must outlive the component because OnDisable and
    // OnDestroy still write to it.
    Recorder(std::vector<std::string>& log, std::string id) : log_(log), id_(std::move(id)) {}
    // Optional action for one test, run after "Update" is logged, so whatever it triggers shows up
    // behind that entry. It receives the recorder as an argument and needs no capture to reach it.
    std::function<void(Recorder&)> onUpdate;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    // Public so that onUpdate actions can add entries or hand the same log to another Recorder.
    std::vector<std::string>& log_;

private:
    void Note(const char* what) { log_.push_back(id_ + "." + what); }
    std::string id_;
};

// The scenario functions work through a LifecycleTest reference, so the helpers they call are
// public here.
class LifecycleTest : public testsupport::EngineFixture {
public:
    std::vector<std::string> log;
    void Mark(const char* text) { log.emplace_back(text); }
    void StepFrames(int frames) { Step(frames); }
};

// One row of the order table. The log passed to run is the fixture's own, so Mark and the
// recorders write to the same list; a "|" in expected separates what happened before and after a
// step of the scenario.
struct Scenario {
    const char* name;
    std::function<void(LifecycleTest&, std::vector<std::string>&)> run;
    const char* expected;
};

TEST_F(LifecycleTest, OrderTable) {
    const std::vector<Scenario> scenarios = {
        {"create active",
         [](LifecycleTest& t, std::vector<std::string>& log) {
             // Awake and OnEnable run inside AddComponent, before the mark. Start comes with the
             // first frame and is not repeated in the second.
             GameObject::Create("a")->AddComponent<Recorder>(log, "A");
             t.Mark("|");
             t.StepFrames(2);
         },
         "A.Awake A.OnEnable | A.Start A.Update A.LateUpdate A.Update A.LateUpdate"},
        {"create inactive then activate",
         [](LifecycleTest& t, std::vector<std::string>& log) {
             auto* go = GameObject::Create("a");
             // Deactivating before the component is added holds back Awake. The empty part before
             // the first mark shows that a frame does not wake it either.
             go->SetActive(false);
             go->AddComponent<Recorder>(log, "A");
             t.StepFrames(1);
             t.Mark("|");
             go->SetActive(true);
             t.Mark("|");
             t.StepFrames(1);
         },
         "| A.Awake A.OnEnable | A.Start A.Update A.LateUpdate"},
        {"child of inactive parent wakes with the parent",
         [](LifecycleTest& t, std::vector<std::string>& log) {
             auto* parent = GameObject::Create("p");
             parent->SetActive(false);
             auto* child = GameObject::Create("c", parent->transform());
             child->AddComponent<Recorder>(log, "C");
             t.Mark("|");
             parent->SetActive(true);
             // Switched off again before a frame ran, so there is no Start, but the OnEnable that
             // did happen is still paired with an OnDisable.
             parent->SetActive(false);
             t.StepFrames(1);
         },
         "| C.Awake C.OnEnable C.OnDisable"},
        {"disable and re-enable",
         [](LifecycleTest& t, std::vector<std::string>& log) {
             auto* r = GameObject::Create("a")->AddComponent<Recorder>(log, "A");
             t.StepFrames(1);
             // OnDisable runs at once and the next frame adds nothing. Enabling again brings
             // OnEnable and the updates back without a second Awake or Start.
             r->SetEnabled(false);
             t.StepFrames(1);
             t.Mark("|");
             r->SetEnabled(true);
             t.StepFrames(1);
         },
         "A.Awake A.OnEnable A.Start A.Update A.LateUpdate A.OnDisable | A.OnEnable A.Update A.LateUpdate"},
        {"disabled component still wakes but never starts",
         [](LifecycleTest& t, std::vector<std::string>& log) {
             auto* go = GameObject::Create("a");
             go->SetActive(false);
             auto* r = go->AddComponent<Recorder>(log, "A");
             // Awake depends on the object being active, OnEnable and Start also on the component
             // being enabled. That is why Awake is the single entry.
             r->SetEnabled(false);
             go->SetActive(true);
             t.StepFrames(2);
         },
         "A.Awake"},
        {"destroy in Update",
         [](LifecycleTest& t, std::vector<std::string>& log) {
             auto* r = GameObject::Create("a")->AddComponent<Recorder>(log, "A");
             // Destroy just queues the object, so its LateUpdate still runs in this frame;
             // OnDisable and OnDestroy follow at the end.
             r->onUpdate = [](Recorder& self) { engine::Destroy(self.gameObject()); };
             t.StepFrames(1);
             t.Mark("|");
             t.StepFrames(1);
         },
         "A.Awake A.OnEnable A.Start A.Update A.LateUpdate A.OnDisable A.OnDestroy |"},
        {"create during a frame",
         [](LifecycleTest& t, std::vector<std::string>& log) {
             auto* a = GameObject::Create("a")->AddComponent<Recorder>(log, "A");
             // B wakes inside A's Update, but the start step of this frame is over. B gets no
             // LateUpdate now and starts in the next frame, before any Update.
             a->onUpdate = [](Recorder& self) {
                 GameObject::Create("b")->AddComponent<Recorder>(self.log_, "B");
                 self.onUpdate = nullptr;
             };
             t.StepFrames(1);
             t.Mark("|");
             t.StepFrames(1);
         },
         "A.Awake A.OnEnable A.Start A.Update B.Awake B.OnEnable A.LateUpdate | B.Start A.Update B.Update "
         "A.LateUpdate B.LateUpdate"},
        {"component added in Start starts the same frame",
         [](LifecycleTest& t, std::vector<std::string>& log) {
             struct Adder : engine::Component {
                 explicit Adder(std::vector<std::string>& l) : log(l) {}
                 std::vector<std::string>& log;
                 // A component added while the start step is running is still picked up by it, so
                 // B gets Start and both updates in this frame. Adder writes nothing itself.
                 void Start() override { gameObject()->AddComponent<Recorder>(log, "B"); }
             };
             GameObject::Create("a")->AddComponent<Adder>(log);
             t.StepFrames(1);
         },
         "B.Awake B.OnEnable B.Start B.Update B.LateUpdate"},
        {"deactivate parent disables children",
         [](LifecycleTest& t, std::vector<std::string>& log) {
             auto* p = GameObject::Create("p");
             GameObject::Create("c", p->transform())->AddComponent<Recorder>(log, "C");
             t.StepFrames(1);
             t.Mark("|");
             // The child's own flag is untouched, yet its component gets OnDisable at once.
             // Reactivating the parent gives OnEnable but no new Start.
             p->SetActive(false);
             t.StepFrames(1);
             t.Mark("|");
             p->SetActive(true);
             t.StepFrames(1);
         },
         "C.Awake C.OnEnable C.Start C.Update C.LateUpdate | C.OnDisable | C.OnEnable C.Update C.LateUpdate"},
    };
    for (const auto& s : scenarios) {
        // Adds the name of the row to a failure message, since the rows share one assertion.
        SCOPED_TRACE(s.name);
        log.clear();
        s.run(*this, log);
        EXPECT_EQ(Join(log), s.expected);
        // Drops the objects of this row so they don't log into the next one. It comes after the
        // comparison, and the clear at the top of the loop removes anything the reset itself logs.
        engine::Engine::ResetStatics();
    }
}

TEST_F(LifecycleTest, RefReadsNullAfterDestroyAndCallsThroughItAreNoOps) {
    auto* go = GameObject::Create("target");
    auto* r = go->AddComponent<Recorder>(log, "A");
    engine::Ref<GameObject> goRef(go);
    engine::Ref<Recorder> compRef(r);
    // A Ref to a derived type converts to a Ref to its base and goes null together with it.
    engine::Ref<engine::Component> baseRef(compRef);
    EXPECT_EQ(compRef.get(), r);
    EXPECT_TRUE(baseRef);

    engine::Destroy(go);
    EXPECT_TRUE(goRef) << "Destroy is deferred to the end of the frame";
    Step(1);
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(baseRef);
    EXPECT_TRUE(compRef == nullptr);
    bool ran = false;
    // Call skips the function and returns false when the target is gone, whereas the arrow
    // operator below throws NullReference.
    EXPECT_FALSE(compRef.Call([&](Recorder&) { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_THROW(compRef->gameObject(), engine::NullReference);
}

TEST_F(LifecycleTest, CallbacksGuardedByTheirOwnerDoNothingOnceItIsDestroyed) {
    auto* owner = GameObject::Create("owner")->AddComponent<Recorder>(log, "A");
    int calls = 0;
    // The wrapper checks the owner before it forwards the call: the first call adds 2, the second
    // is dropped, so the total is 2 and not 7.
    std::function<void(int)> callback = engine::WhileAlive(owner, [&calls](int n) { calls += n; });
    callback(2);
    engine::DestroyImmediate(owner->gameObject());
    callback(5);
    EXPECT_EQ(calls, 2);
}

TEST_F(LifecycleTest, DoubleAndDeferredDestroyRunOnDestroyOnce) {
    auto* go = GameObject::Create("a");
    auto* child = GameObject::Create("child", go->transform());
    child->AddComponent<Recorder>(log, "C");
    go->AddComponent<Recorder>(log, "A");
    Step(1);
    log.clear();
    // The child is queued both by itself and as part of its parent, and the parent twice. Teardown
    // still visits each once, parent first, with both OnDisable calls ahead of the OnDestroy
    // calls. Updates run C first because its component was added first.
    engine::Destroy(go);
    engine::Destroy(go);
    engine::Destroy(child);
    Step(1);
    EXPECT_EQ(Join(log), "C.Update A.Update C.LateUpdate A.LateUpdate A.OnDisable C.OnDisable A.OnDestroy C.OnDestroy");
    EXPECT_TRUE(GameObject::RootObjects().empty());
    // Destroying null is accepted and leaves nothing behind that would upset the next frame.
    engine::Destroy(nullptr);
    Step(1);
}

TEST_F(LifecycleTest, DestroyImmediateRunsCallbacksAtOnce) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>(log, "A");
    engine::Ref<GameObject> ref(go);
    // No frame has run, so the log has no Start; the object is out of the lookups as soon as the
    // call returns.
    engine::DestroyImmediate(go);
    EXPECT_EQ(Join(log), "A.Awake A.OnEnable A.OnDisable A.OnDestroy");
    EXPECT_FALSE(ref);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsTheObject) {
    auto* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>(log, "A");
    go->AddComponent<Recorder>(log, "B");
    Step(1);
    log.clear();
    // Deferred like the destruction of an object: A still takes part in the first of the two
    // frames and is gone in the second, while B runs in both.
    engine::Destroy(r);
    engine::Destroy(go->transform());  // refused with an error
    Step(2);
    EXPECT_EQ(Join(log), "A.Update B.Update A.LateUpdate B.LateUpdate A.OnDisable A.OnDestroy B.Update B.LateUpdate");
    EXPECT_EQ(go->GetComponents<Recorder>().size(), 1u);
    EXPECT_NE(go->transform(), nullptr);
}

TEST_F(LifecycleTest, DestroyImmediateOfItselfInsideUpdateIsSafe) {
    auto* a = GameObject::Create("a")->AddComponent<Recorder>(log, "A");
    a->onUpdate = [](Recorder& self) {
        // OnDisable and OnDestroy are logged before "after", so they run inside this call. A gets
        // no LateUpdate, and B's Update in the same frame is not disturbed.
        engine::DestroyImmediate(self.gameObject());
        self.log_.push_back("after");  // the memory lives until the frame ends
    };
    GameObject::Create("b")->AddComponent<Recorder>(log, "B");
    Step(2);
    EXPECT_EQ(Join(log),
              "A.Awake A.OnEnable B.Awake B.OnEnable A.Start B.Start A.Update A.OnDisable A.OnDestroy after B.Update "
              "B.LateUpdate B.Update B.LateUpdate");
}

TEST_F(LifecycleTest, ResetHooksRunOnReset) {
    static int resets = 0;
    // A static is initialised once per process, so it is set back here in case the test is
    // repeated in the same run.
    resets = 0;
    engine::Engine::AddResetHook([] { ++resets; });
    engine::Engine::ResetStatics();
    EXPECT_EQ(resets, 1);
}

TEST_F(LifecycleTest, ExceptionInOneUpdateIsLoggedAndTheFrameGoesOn) {
    testsupport::LogCapture capture(true);
    auto* bad = GameObject::Create("Broken")->AddComponent<Recorder>(log, "A");
    // The exception is caught per callback: A still gets its LateUpdate, B is unaffected, and A is
    // updated again in the next frame. Two frames therefore log two exceptions.
    bad->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
    GameObject::Create("fine")->AddComponent<Recorder>(log, "B");
    Step(2);
    EXPECT_EQ(Join(log),
              "A.Awake A.OnEnable B.Awake B.OnEnable A.Start B.Start A.Update B.Update A.LateUpdate B.LateUpdate "
              "A.Update B.Update A.LateUpdate B.LateUpdate");
    EXPECT_EQ(capture.Count(engine::LogType::Exception), 2u);
    EXPECT_TRUE(capture.Contains("Recorder.Update on 'Broken': boom", engine::LogType::Exception));
}

TEST_F(LifecycleTest, PostFromAnotherThreadRunsOnTheNextFrame) {
    int ranOnMain = 0;
    bool wasMainThread = false;
    std::thread worker([&] {
        engine::MainThread::Post([&] {
            ++ranOnMain;
            wasMainThread = engine::MainThread::IsMainThread();
        });
    });
    // Joining first makes the check below meaningful: the work is queued by then but must not have
    // run. It also means the main thread reads the counters without a race.
    worker.join();
    EXPECT_EQ(ranOnMain, 0);
    Step(1);
    EXPECT_EQ(ranOnMain, 1);
    EXPECT_TRUE(wasMainThread);
    // A second frame shows that posted work is taken off the queue once it has run.
    Step(1);
    EXPECT_EQ(ranOnMain, 1);
}

TEST_F(LifecycleTest, FrameHooksRunInTheirPhases) {
    auto* r = GameObject::Create("a")->AddComponent<Recorder>(log, "A");
    (void)r;
    // Gets Start out of the way, so the cleared log holds one ordinary frame.
    Step(1);
    log.clear();
    engine::ScopedFrameHook input(engine::FramePhase::Input, [this] { Mark("input"); }, "input");
    engine::ScopedFrameHook tweens(engine::FramePhase::Tweens, [this] { Mark("tweens"); }, "tweens");
    engine::ScopedFrameHook late(engine::FramePhase::AfterLateUpdate, [this] { Mark("afterLate"); }, "late");
    engine::ScopedFrameHook end(engine::FramePhase::FrameEnd, [this] { Mark("end"); }, "end");
    // Registered last but with order -1, so it runs before the other Input hook. Posted work comes
    // ahead of both.
    engine::ScopedFrameHook early(engine::FramePhase::Input, [this] { Mark("input-first"); }, "early", -1);
    engine::MainThread::Post([this] { Mark("post"); });
    Step(1);
    EXPECT_EQ(Join(log), "post input-first input A.Update tweens A.LateUpdate afterLate end");
}

}  // namespace
