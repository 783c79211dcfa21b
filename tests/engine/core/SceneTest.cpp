// Scene changes: survivors, the singleton pattern, background loads and their progress.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::SceneManager;

// The usual application-wide singleton.
class Hub : public engine::Component {
public:
    // Static, so it outlives the objects of one test. SetUp has to clear it, or the first Hub of
    // the next test could take itself for a duplicate.
    static inline engine::Ref<Hub> Instance;
    static inline int destroyed = 0;
    void Awake() override {
        // Instance is already set when a second copy wakes. That copy destroys its own object and
        // returns before it can replace Instance, so the first Hub keeps its place.
        if (Instance) {
            engine::Destroy(gameObject());
            return;
        }
        Instance = this;
        // Only root objects can be kept this way. Both scene builders create the Hub without a
        // parent, so the call takes effect.
        engine::DontDestroyOnLoad(gameObject());
    }
    // Counts the rejected duplicates too, which is what the singleton test reads.
    void OnDestroy() override { ++destroyed; }
};

// Registers two small scenes whose builders each make a canvas and a Hub. Going from one to the
// other therefore always meets a second Hub.
class SceneTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        Hub::Instance.reset();
        Hub::destroyed = 0;
        SceneManager::RegisterScene("Hall", [] {
            GameObject::Create("HallCanvas");
            GameObject::Create("Hub")->AddComponent<Hub>();
        });
        SceneManager::RegisterScene("Room", [] {
            GameObject::Create("RoomCanvas");
            GameObject::Create("Hub")->AddComponent<Hub>();
        });
    }
};

std::vector<std::string> RootNames() {
    std::vector<std::string> names;
    for (auto* go : GameObject::RootObjects()) names.push_back(go->name());
    return names;
}

TEST_F(SceneTest, SceneChangeDestroysAllButSurvivorsAtTheEndOfTheFrame) {
    ASSERT_TRUE(SceneManager::LoadScene("Hall"));
    // A true result only means that the request was accepted. The active scene changes when the
    // frame ends, so the name is still empty here.
    EXPECT_EQ(SceneManager::GetActiveScene().name, "");
    Step(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Hall");
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"HallCanvas", "Hub"}));
    auto* keep = GameObject::Create("Keeper");
    engine::DontDestroyOnLoad(keep);
    // A child of HallCanvas, so the keep request below is refused with a warning and the object
    // goes down with its parent.
    auto* nested = GameObject::Create("Nested", GameObject::Find("HallCanvas")->transform());
    {
        testsupport::LogCapture capture(true);
        engine::DontDestroyOnLoad(nested);
        EXPECT_TRUE(capture.Contains("only works for root GameObjects", engine::LogType::Warning));
    }

    ASSERT_TRUE(SceneManager::LoadScene("Room"));
    EXPECT_NE(GameObject::Find("HallCanvas"), nullptr) << "the switch waits for the end of the frame";
    Step(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Room");
    EXPECT_EQ(GameObject::Find("HallCanvas"), nullptr);
    EXPECT_EQ(GameObject::Find("Nested"), nullptr);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    // A kept object no longer belongs to the scene it was made in; it reports a scene name of its
    // own.
    EXPECT_EQ(keep->sceneName(), "DontDestroyOnLoad");
    EXPECT_EQ(GameObject::Find("RoomCanvas")->sceneName(), "Room");
}

TEST_F(SceneTest, SingletonSurvivesAndASecondCopyDestroysItself) {
    SceneManager::LoadScene("Hall");
    Step(1);
    Hub* first = Hub::Instance.get();
    ASSERT_NE(first, nullptr);
    SceneManager::LoadScene("Room");
    // The switch comes at the end of the first frame. The second frame leaves room for the copy's
    // own Destroy to be carried out before the counts are read.
    Step(2);
    EXPECT_EQ(Hub::Instance.get(), first);
    EXPECT_EQ(Hub::destroyed, 1) << "the Room's copy destroyed itself";
    EXPECT_EQ(GameObject::FindWithTag("Untagged") != nullptr, true);
    int hubs = 0;
    // Looking at roots is enough, since neither builder puts a Hub under a parent.
    for (auto* go : GameObject::RootObjects()) hubs += go->GetComponent<Hub>() ? 1 : 0;
    EXPECT_EQ(hubs, 1);
}

TEST_F(SceneTest, SceneLoadedListenersRunAfterTheBuilder) {
    std::vector<std::string> seen;
    // The suffix is added only if HallCanvas can be found at the time of the call, so
    // "Hall+canvas" proves that the builder ran first.
    const auto id = SceneManager::AddSceneLoadedListener([&seen](const engine::Scene& scene, engine::LoadSceneMode) {
        seen.push_back(scene.name + (GameObject::Find("HallCanvas") ? "+canvas" : ""));
    });
    SceneManager::LoadScene("Hall");
    Step(1);
    // Removed before the Room loads, so seen keeps a single entry. The listener also holds a
    // reference to the local vector and must not outlive this test.
    SceneManager::RemoveSceneLoadedListener(id);
    SceneManager::LoadScene("Room");
    Step(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"Hall+canvas"}));
}

TEST_F(SceneTest, UnknownSceneIsAnErrorAndKeepsTheCurrentScene) {
    testsupport::LogCapture capture(true);
    SceneManager::LoadScene("Hall");
    Step(1);
    // The two ways of loading refuse an unknown name differently, with false and with a null
    // operation. Each logs one error, hence the count of 2 below.
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    Step(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Hall");
    EXPECT_EQ(capture.Count(engine::LogType::Error), 2u);
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    auto op = SceneManager::LoadSceneAsync("Room");
    ASSERT_NE(op, nullptr);
    // Must be cleared before the first Step, or the load could finish and switch scenes at once.
    op->allowSceneActivation = false;
    EXPECT_FALSE(op->isDone());
    Step(1);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    // More frames change nothing: the operation stays unfinished and the old scene stays active
    // for as long as activation is held back.
    Step(5);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "");
    bool completed = false;
    // Added while the load is held, so the flag can only be set by the activation that follows.
    op->OnCompleted([&completed](engine::AsyncOperation&) { completed = true; });
    op->allowSceneActivation = true;
    Step(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Room");
}

class Loader : public engine::Component {
public:
    // Set by the test after AddComponent returns and owned by the test. The routine touches it
    // only after the load has finished.
    std::vector<std::string>* log = nullptr;
    void Start() override { StartRoutine(Load(this)); }
    // Static, with the component passed in. The pointer is copied into the coroutine's frame, so
    // the Loader itself must stay alive across the await.
    static engine::Routine Load(Loader* self) {
        auto op = SceneManager::LoadSceneAsync("Room");
        // The Loader is a root of the outgoing scene. Without this call the switch would destroy
        // it while its routine still waits, and the line after the await needs self.
        engine::DontDestroyOnLoad(self->gameObject());
        co_await op;
        self->log->push_back("loaded " + SceneManager::GetActiveScene().name);
    }
};

TEST_F(SceneTest, ARoutineCanAwaitABackgroundLoad) {
    std::vector<std::string> log;
    GameObject::Create("Loader")->AddComponent<Loader>()->log = &log;
    Step(4);
    EXPECT_EQ(log, (std::vector<std::string>{"loaded Room"}));
}

}  // namespace
