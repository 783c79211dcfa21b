// bingo-client's command line as a table, and the real-time loop's limits and clean quit.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RunLoop.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/CommandLine.h"
#include "support/EngineFixture.h"

#include <string>
#include <vector>

namespace {

using engine::ParseCommandLine;

// The parser tests feed word lists to ParseCommandLine and check either the options it fills or a
// piece of its error text, so a new option needs a row in the good table and rows for its bad
// values. The loop tests run real frames through RunLoop and then shut the engine down, watching
// the results through static counters.
TEST(CommandLineTest, GoodArguments) {
    struct Case {
        std::vector<std::string> args;
        // A plain function pointer, so a row's lambda may not capture anything.
        void (*check)(const engine::ClientOptions&);
    };
    // Options are given both as two words and as one word with "=", since both spellings have to
    // work. The host URL with a slash at its end comes back without it.
    const Case cases[] = {
        {{}, [](const engine::ClientOptions& o) {
             EXPECT_EQ(o.fps, 30);
             // The optional values count as true when they are set, whatever they hold, so this
             // line proves that nothing was filled in without arguments.
             EXPECT_FALSE(o.frames || o.seconds || o.dump || o.help || o.dataDir || o.platform);
         }},
        {{"--data-dir", "/tmp/d", "--shipped-dir=/opt/s"}, [](const engine::ClientOptions& o) {
             EXPECT_EQ(*o.dataDir, "/tmp/d");
             EXPECT_EQ(*o.shippedDir, "/opt/s");
         }},
        {{"--platform", "iphone", "--fps", "60"}, [](const engine::ClientOptions& o) {
             EXPECT_EQ(*o.platform, engine::RuntimePlatform::IPhonePlayer);
             EXPECT_EQ(o.fps, 60);
         }},
        {{"--frames", "120", "--dump"}, [](const engine::ClientOptions& o) {
             EXPECT_EQ(*o.frames, 120);
             EXPECT_TRUE(o.dump);
         }},
        {{"--seconds=2.5"}, [](const engine::ClientOptions& o) { EXPECT_DOUBLE_EQ(*o.seconds, 2.5); }},
        {{"-h"}, [](const engine::ClientOptions& o) { EXPECT_TRUE(o.help); }},
        {{"--host-url", "https://127.0.0.1:8443/bingo", "--ca-file", "/tmp/ca.pem"},
         [](const engine::ClientOptions& o) {
             EXPECT_EQ(*o.hostUrl, "https://127.0.0.1:8443/bingo");
             EXPECT_EQ(*o.caFile, "/tmp/ca.pem");
         }},
        {{"--host-url=http://127.0.0.1:8080/bingo/"},
         [](const engine::ClientOptions& o) { EXPECT_EQ(*o.hostUrl, "http://127.0.0.1:8080/bingo"); }},
        {{"--tap", "LoadCanvas/LoginUI/TouristBtn@12.5", "--tap=A/B"}, [](const engine::ClientOptions& o) {
             // Guards the indexing below; on failure it leaves only this lambda, and the table
             // goes on with the next row. The text after "@" is the time, and a tap without one
             // gets 0.
             ASSERT_EQ(o.taps.size(), 2u);
             EXPECT_EQ(o.taps[0].path, "LoadCanvas/LoginUI/TouristBtn");
             EXPECT_DOUBLE_EQ(o.taps[0].seconds, 12.5);
             EXPECT_EQ(o.taps[1].path, "A/B");
             EXPECT_DOUBLE_EQ(o.taps[1].seconds, 0);
         }},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseCommandLine(c.args);
        // Has to stop here on an error, because the checks dereference options that a failed parse
        // may have left unset.
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        c.check(parsed.options);
    }
}

TEST(CommandLineTest, BadArgumentsGiveAClearError) {
    struct Case {
        std::vector<std::string> args;
        // A piece of the expected message, enough to tell which rule rejected the arguments
        // without fixing the full wording.
        const char* mentions;
    };
    // Numbers have to be valid as a whole: "30x" and "1,5" begin with a good number and are still
    // refused, and so is "nan". The plain http address with a CA file appears in both orders,
    // because the conflict must be found whichever option is read first. A missing value and an
    // empty one after "=" have different messages.
    const Case cases[] = {
        {{"--fps"}, "--fps needs a number"},
        {{"--fps", "0"}, "--fps must be"},
        {{"--fps", "30x"}, "--fps must be"},
        {{"--fps", "-5"}, "--fps must be"},
        {{"--frames", "0"}, "--frames must be"},
        {{"--frames", "1.5"}, "--frames must be"},
        {{"--seconds", "-1"}, "--seconds must be"},
        {{"--seconds", "nan"}, "--seconds must be"},
        {{"--seconds", "1,5"}, "--seconds must be"},
        {{"--frames", "3", "--seconds", "1"}, "can't be used together"},
        {{"--platform", "symbian"}, "unknown platform \"symbian\""},
        {{"--data-dir"}, "--data-dir needs a folder"},
        {{"--data-dir="}, "not an empty text"},
        {{"--dump=yes"}, "--dump takes no value"},
        {{"--verbose"}, "unknown argument \"--verbose\""},
        {{"stray"}, "unknown argument \"stray\""},
        {{"--host-url", "http://127.0.0.1:8080", "--ca-file", "ca.pem"}, "is plain http"},
        {{"--ca-file", "ca.pem", "--host-url", "http://127.0.0.1:8080"}, "is plain http"},
        {{"--host-url", "ftp://x"}, "must start with http:// or https://"},
        {{"--ca-file"}, "--ca-file needs a file"},
        {{"--tap", "@3"}, "needs an object path"},
        {{"--tap", "A/B@soon"}, "--tap time must be"},
        {{"--tap", "A/B@-1"}, "--tap time must be"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseCommandLine(c.args);
        EXPECT_FALSE(parsed.ok()) << c.mentions;
        EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << parsed.error;
    }
    EXPECT_NE(engine::CommandLineUsage().find("--frames N"), std::string::npos);
    for (const char* option : {"--host-url URL", "--ca-file PEM", "--tap PATH[@S]"}) {
        EXPECT_NE(engine::CommandLineUsage().find(option), std::string::npos) << option;
    }
}

class QuitRecorder : public engine::Component {
public:
    // Static, because the counts are read after Shutdown has destroyed the components that raised
    // them.
    static inline int quits = 0;
    static inline int destroys = 0;
    void OnApplicationQuit() override { ++quits; }
    void OnDestroy() override { ++destroys; }
};

class RunLoopTest : public testsupport::EngineFixture {};

TEST_F(RunLoopTest, StopsAtTheFrameLimitAndOnRequest) {
    // A high rate keeps the test short: three frames at 240 per second take about 12 milliseconds.
    engine::Application::SetTargetFrameRate(240);
    int after = 0;
    EXPECT_EQ(engine::RunLoop::Run({3, std::nullopt}, [&after] { ++after; }), 3);
    EXPECT_EQ(after, 3);
    EXPECT_EQ(engine::Time::frameCount(), 3);
    EXPECT_GT(engine::Time::unscaledTime(), 0);

    // With neither limit set only a request ends the loop. The frame in which the request comes is
    // finished and counted, hence 1.
    EXPECT_EQ(engine::RunLoop::Run({std::nullopt, std::nullopt}, [] { engine::RunLoop::RequestStop(); }), 1);
    // Clears the loop's static state, so that the next run is ended by Quit and not by the earlier
    // stop request.
    engine::RunLoop::ResetStatics();
    EXPECT_EQ(engine::RunLoop::Run({std::nullopt, std::nullopt}, [] { engine::Application::Quit(); }), 1);
}

TEST_F(RunLoopTest, ShutdownSendsQuitToActiveObjectsThenDestroysEverything) {
    // The counters are static and keep their values from earlier runs, so they start from 0 here.
    QuitRecorder::quits = 0;
    QuitRecorder::destroys = 0;
    engine::GameObject::Create("a")->AddComponent<QuitRecorder>();
    auto* off = engine::GameObject::Create("off");
    off->AddComponent<QuitRecorder>();
    // Switched off only after the component was added, so the component joined an active object
    // first. At shutdown it gets OnDestroy but not OnApplicationQuit, which gives one quit and two
    // destroys.
    off->SetActive(false);
    Step(1);
    engine::Engine::Shutdown();
    EXPECT_EQ(QuitRecorder::quits, 1);
    EXPECT_EQ(QuitRecorder::destroys, 2);
    EXPECT_TRUE(engine::GameObject::RootObjects().empty());
}

}  // namespace
