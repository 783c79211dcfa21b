// Fixture of the Lua host component tests: scrambled script files in the persistent folder, a global
// "trace" list that the scripts append to, reported missing scripts, and packages to dispatch.
#pragma once

#include "support/lua/LuaTestFixture.h"

#include "lua/LuaBehaviourEx.h"
#include "lua/LuaScripts.h"
#include "services/sdk/SdkRecorder.h"
#include "services/sdk/SdkServices.h"
#include "base/BuildSettings.h"
#include "net/CryptologyHelper.h"
#include "net/NetEventHandler.h"
#include "base/Player.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace bingotest {

struct ReportedEvent {
    std::string name;
    nlohmann::ordered_json properties;
};

// The product-analytics service of a test: the recording one that also keeps every tracked event here.
class CapturingProductAnalytics : public bingo::sdk::RecordingProductAnalytics {
public:
    explicit CapturingProductAnalytics(std::vector<ReportedEvent>& events) : events_(events) {}
    void Track(const std::string& eventName, const nlohmann::ordered_json& properties) override {
        events_.push_back({eventName, properties});
        RecordingProductAnalytics::Track(eventName, properties);
    }

private:
    std::vector<ReportedEvent>& events_;
};

class LuaHostTest : public LuaTest {
protected:
    LuaHostTest() {
        bingo::BuildSettings::SetInt("scriptScrambleByte", 119);
        bingo::sdk::SdkServices::Install(std::make_shared<CapturingProductAnalytics>(events));
        bingo::LuaModuleLoader::Register(env());
        Run("trace = {}");
    }

    // Writes persistent/<relative>.lua.txt scrambled, as the content build does.
    std::string WriteScript(const std::string& relative, const std::string& source) {
        std::vector<std::uint8_t> bytes(source.begin(), source.end());
        bingo::CryptologyHelper::LuaFileEncrypt(bytes);
        return temp_.Write("persistent/" + relative + ".lua.txt", std::string(bytes.begin(), bytes.end()));
    }

    // The global trace list, as texts.
    std::vector<std::string> Trace() { return Eval<std::vector<std::string>>("trace"); }
    void ClearTrace() { Run("trace = {}"); }

    // A local package for id with the given int fields, rewound to its first field.
    static bingo::PackagePtr MakePackage(int id, std::initializer_list<std::int32_t> ints = {}) {
        auto p = std::make_shared<bingo::Package>(id);
        for (std::int32_t v : ints) p->Write(v);
        p->ResetLocalMessage();
        return p;
    }

    int Reports(const std::string& name) const {
        int n = 0;
        for (const auto& e : events) n += e.name == name ? 1 : 0;
        return n;
    }

    std::vector<ReportedEvent> events;
};

// A script that appends the name of every function the host calls to trace.
inline const char* kTracingScript = R"(
local function log(s) table.insert(trace, s) end
function awake() log("awake") end
function onEnable() log("onEnable") end
function start() log("start") end
function update() log("update") end
function onDisable() log("onDisable") end
function onCallFront() log("front") end
function onCallBack() log("back") end
function onApplicationQuite() log("quit") end
function ondestroy() log("ondestroy") end
function onmessage(p) log("msg " .. p.msgid) end
)";

}  // namespace bingotest
