// TA, the product-analytics driver: named by view templates, its automatic events switched on once at its
// first activation, and the login.
#include "services/sdk/TA.h"

#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "services/sdk/SdkRecorder.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using bingo::TA;
using bingo::sdk::SdkRecorder;
using bingo::sdk::SdkServices;

// Builds an inactive object from a view template, activates it, and reads from the recorder what
// the TA component sent to product analytics. The engine is stepped after activation, before the
// calls are read. The recorded calls live in static services, so the fixture resets them in its
// constructor and destructor.
class TATest : public testsupport::EngineFixture {
protected:
    TATest() { SdkServices::ResetStatics(); }
    ~TATest() override { SdkServices::ResetStatics(); }
};

TEST_F(TATest, AViewTemplateNamesItAndItsFirstActivationSwitchesOnStartEndAndInstallEvents) {
    // The root is inactive in the template, which separates creating the component from activating
    // it.
    const auto doc = nlohmann::json::parse(R"({
      "name": "Analytics", "active": false,
      "components": [{"type": "TA"}]})");
    testsupport::LogCapture log(true);
    engine::ViewTemplate view(doc, nullptr);
    engine::GameObject* root = view.Instantiate();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.All();
    ASSERT_NE(root->GetComponent<TA>(), nullptr);
    EXPECT_TRUE(SdkRecorder::CallsOf("ProductAnalytics", "EnableAutoTrack").empty()) << "not active yet";

    root->SetActive(true);
    Step();
    // Switching off and on again gives a second activation, which must not send the flags a second
    // time.
    root->SetActive(false);
    root->SetActive(true);
    Step();
    const auto calls = SdkRecorder::CallsOf("ProductAnalytics", "EnableAutoTrack");
    ASSERT_EQ(calls.size(), 1u) << "once, at the first activation";
    EXPECT_EQ(calls[0].args["flags"], 35) << "start 1, end 2 and install 32; crash 16 stays off";

    // Login is static and needs no component instance; the account id passes through as text.
    TA::Login("424242");
    EXPECT_EQ(SdkRecorder::CallsOf("ProductAnalytics", "Login")[0].args["accountId"], "424242");
}

}  // namespace
