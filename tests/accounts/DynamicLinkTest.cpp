// Deep links through the recording deep-link service: listed before the scripts' flag, one byte-exact
// 5057 after it, from a worker thread, a second manager, and the links that are dropped.
#include "accounts/DynamicLinkManager.h"
#include "support/LogCapture.h"
#include "support/net/NetLobbyFixture.h"

#include <thread>

namespace {

using namespace lobbytest;

// Links enter through the recording service's Fire and leave in one of two ways: they are kept in
// the static DynamicLinkArr, or forwarded as a local package that Forwarded reads back. The static
// HasDynamicLinkArrAllSendOver decides between the two.
class DynamicLinkTest : public NetLobbyFixture {
protected:
    DynamicLinkTest() {
        // The service is installed before the manager exists, so the manager can subscribe to this
        // recorder.
        sdk::SdkServices::Install(links);
        manager = engine::GameObject::Create("DynamicLinkManager")->AddComponent<DynamicLinkManager>();
        Count({PackCommand::CC_DynamicLink_GetCallBackLink});
    }
    std::vector<std::string> Forwarded() const {
        std::vector<std::string> out;
        for (const auto& p : seen) {
            if (p->msgid != PackCommand::CC_DynamicLink_GetCallBackLink) continue;
            // Rewinding each package lets a test call this more than once and still read the text
            // from its start.
            p->ResetLocalMessage();
            out.push_back(p->ReadString());
        }
        return out;
    }

    std::shared_ptr<sdk::RecordingDeepLinks> links = std::make_shared<sdk::RecordingDeepLinks>();
    DynamicLinkManager* manager = nullptr;
};

TEST_F(DynamicLinkTest, ListedBeforeTheFlagThenForwardedByteExact) {
    // The escaped space must stay as %20: decoding and encoding it again could change the link.
    const std::string first = "https://links.example.invalid/a?x=1&y=%20";
    links->Fire(first);
    Step(2);
    EXPECT_EQ(DynamicLinkManager::DynamicLinkArr, std::vector<std::string>{first});
    EXPECT_TRUE(Forwarded().empty());

    DynamicLinkManager::HasDynamicLinkArrAllSendOver = true;
    // A two-byte UTF-8 character and a raw tab show that the text is forwarded without being
    // escaped or normalised.
    const std::string second = "https://links.example.invalid/b?\xc3\xa9\tq";
    links->Fire(second);
    Step(2);
    EXPECT_EQ(Forwarded(), std::vector<std::string>{second});
    // The one entry is the first link. Setting the flag neither empties the list nor forwards what
    // it already holds.
    EXPECT_EQ(DynamicLinkManager::DynamicLinkArr.size(), 1u) << "no longer listed";
}

TEST_F(DynamicLinkTest, AWorkerThreadsLinkIsHandledOnTheMainThread) {
    std::thread worker([&] { links->Fire("https://links.example.invalid/w"); });
    // After the join the link has certainly been fired, so an empty list means it is waiting for
    // the main thread's next frame.
    worker.join();
    EXPECT_TRUE(DynamicLinkManager::DynamicLinkArr.empty()) << "posted";
    Step(1);
    EXPECT_EQ(DynamicLinkManager::DynamicLinkArr, std::vector<std::string>{"https://links.example.invalid/w"});
}

TEST_F(DynamicLinkTest, ASecondManagerDestroysItselfAndTheFirstStaysConnected) {
    auto* other = engine::GameObject::Create("Again");
    other->AddComponent<DynamicLinkManager>();
    Step(1);
    EXPECT_EQ(DynamicLinkManager::Instance.get(), manager);
    // With two subscribers the link fired below would be listed twice.
    EXPECT_EQ(links->SubscriberCount(), 1u);
    links->Fire("https://links.example.invalid/one");
    // Fired on the main thread, the link is handled inside the call, so no frame is needed first.
    EXPECT_EQ(DynamicLinkManager::DynamicLinkArr.size(), 1u);
}

TEST_F(DynamicLinkTest, OversizedNulAndTheHundredAndFirstAreDropped) {
    testsupport::LogCapture log(true);
    links->Fire(std::string(DynamicLinkManager::kMaxLinkBytes + 1, 'a'));
    // The explicit length of 23 takes in the 18 bytes up to the last slash, the NUL and "tail".
    // Without it the string would end at the NUL and look like an ordinary link.
    links->Fire(std::string("https://x.invalid/\0tail", 23));
    EXPECT_TRUE(DynamicLinkManager::DynamicLinkArr.empty());
    links->Fire(std::string(DynamicLinkManager::kMaxLinkBytes, 'b'));
    EXPECT_EQ(DynamicLinkManager::DynamicLinkArr.size(), 1u) << "8 KiB exactly is kept";
    // The list already holds one link, so the numbers 1 to 99 fill it to 100 and number 100 is
    // dropped. That leaves 99 as the last entry.
    for (int i = 1; i < 101; ++i) links->Fire("https://x.invalid/" + std::to_string(i));
    EXPECT_EQ(DynamicLinkManager::DynamicLinkArr.size(), 100u);
    EXPECT_EQ(DynamicLinkManager::DynamicLinkArr.back(), "https://x.invalid/99");
    links->Fire("https://x.invalid/\x1b[31mred");
    // The escape byte must appear in the log as visible text, since a raw one could change the
    // colours of a terminal showing the log.
    EXPECT_TRUE(log.Contains("\\x1b[31mred"));
    EXPECT_FALSE(log.Contains("\x1b[31m"));
}

}  // namespace
