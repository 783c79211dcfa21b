// The script entry points of the debug tools and of the analytics catalogue and attribution recorder.
#include "debug/ShowLog.h"
#include "debug/WriteLog.h"
#include "support/lua/LuaTestFixture.h"
#include "base/Player.h"
#include "services/RecordPush.h"
#include "services/UPTraceApiHelper.h"
#include "services/sdk/SdkRecorder.h"

#include "engine/core/GameObject.h"
#include "engine/ui/InputField.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using bingo::sdk::SdkRecorder;

// Scripts call the debug and analytics classes by their global names, and the effect is read back
// on the host: in a text field, in the log file, or in the calls that SdkRecorder collected. These
// classes keep static state, so it is cleared both before and after a test. Without that, recorded
// calls from one test would shift the positions that another one checks.
class DebugScriptEntryPointsTest : public bingotest::LuaTest {
protected:
    DebugScriptEntryPointsTest() { Reset(); }
    ~DebugScriptEntryPointsTest() override { Reset(); }
    static void Reset() {
        bingo::WriteLog::ResetStatics();
        bingo::ShowLog::ResetStatics();
        SdkRecorder::Clear();
    }
};

TEST_F(DebugScriptEntryPointsTest, DebugTools) {
    auto* go = engine::GameObject::Create("ShowLog");
    auto* field = go->AddComponent<engine::InputField>();
    go->AddComponent<bingo::ShowLog>()->inputField = field;
    // The log text goes to the input field assigned above, with a line break put before the entry.
    Run("ShowLog.instance:ShowTextLog('from script')");
    EXPECT_EQ(field->text(), "\nfrom script");

    Run("WriteLog.MyWrite('script line')");
    std::ifstream in(bingo::WriteLog::FilePath());
    std::stringstream all;
    all << in.rdbuf();
    // Only the end of the line is compared, from the full-width colon on, so whatever stands
    // before it may vary.
    EXPECT_NE(all.str().find("：script line\n"), std::string::npos);
}

TEST_F(DebugScriptEntryPointsTest, AnalyticsOperations) {
    bingo::Player::pid = 9;
    // The player holds 3 of item 7 and the script reports a change of 5, which fits the 8 expected
    // in property A below.
    bingo::Player::itemDict = {{7, 3}};
    Run(R"(
        UPTraceApiHelper.ItemChange("use", "7", "5", "0")
        UPTraceApiHelper.GameEnd(1, 2, 3, 4, 0, 1, "2")
        RecordPush.SF_Custom("T0S")
        RecordPush.SF_Custom("T0L", { a = "1" })
        RecordPush.InShopViewTime(350)
    )");
    // Calls are compared in the order they were made, one for each script line. A call without an
    // event name would show up as the service name and a blank, and so fail the comparison.
    std::vector<std::string> events;
    for (const auto& c : SdkRecorder::Calls()) events.push_back(c.service + " " + c.args.value("event", ""));
    EXPECT_EQ(events, (std::vector<std::string>{"EventTracking T0H", "EventTracking T09", "Attribution T0S",
                                                "Attribution T0L", "Attribution T0C6"}));
    EXPECT_EQ(SdkRecorder::Calls()[0].args["properties"]["A"], "8");

    // A format error reaches the script as a Lua error, and nothing is sent.
    SdkRecorder::Clear();
    // DoString is used because the failure is expected and its result has to be inspected. The
    // word "seven" can't be read as a number, and the error must come before anything is recorded.
    auto r = env().DoString("UPTraceApiHelper.ItemChange('use', 'seven', '5', '0')", "test");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(SdkRecorder::Calls().empty());
}

}  // namespace
