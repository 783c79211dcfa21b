// LoadManager: the tables of the control table, the load scene's script controller and the hall and
// social-contact connections; the second-pass resume.
#include "startup/LoadManager.h"

#include "config/CsvMgr.h"
#include "config/CsvReaderRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/SafePath.h"
#include "lua/LuaBehaviourCustomStart.h"
#include "net/NetLobby.h"
#include "net/Package.h"
#include "net/PackCommand.h"
#include "net/AppServices.h"
#include "startup/GameManager.h"
#include "startup/GameUpdate.h"

#include <filesystem>

namespace bingo {

// Runs the registered reader for each row of the control table, then attaches the controller and
// moves on to the connections if every counted row was read. A missing reader or a reader that
// throws returns at once. A refused name or an absent file lets the loop continue but leaves the
// two counters unequal, for example 11 of 12, so InitLoadAB is not started.
void LoadManager::InitCsvTables() {
    AddUpdateStepString("LoadManager_Line1243 InitCsvTables() loadQuene.Count:" + std::to_string(loadQuene.size()) +
                        FlagsText() + InitText());
    engine::Log::Info("LoadMamager--InitCsvTables");
    SetStatusText(54007);
    InitCsvTableIndex = 0;
    csvRowsCounted = 0;
    std::error_code ec;
    const std::string control = GameManager::GetPersistentDataPathWithOutFile("config/LoadCSVControl.csv");
    if (std::filesystem::is_regular_file(control, ec)) {
        const CsvTablePtr table = CsvMgr::ReadLocalCsv("/config/LoadCSVControl.csv");
        for (const CsvRow& row : *table) {
            const std::string model(row.Find("CSVModel").value_or(""));
            if (model.empty()) continue;
            // Counted before any check, so whatever goes wrong with the row shows up as a
            // difference at the end.
            ++csvRowsCounted;
            const std::string method(row.Find("CSVReadMethodName").value_or(""));
            const std::string tableName(row.Find("TableName").value_or(""));
            const CsvReaderRegistry::Operation* op = CsvReaderRegistry::FindOperation(model, method);
            if (!op) {
                engine::Log::Error("LoadCSVControl.csv: no reader " + model + "." + method + "; the start-up stops");
                return;
            }
            // The check returns the reason for refusal; an empty string means the name is
            // accepted. It must precede the path built from the name below.
            const std::string why = engine::SafePath::Check(tableName);
            if (!why.empty()) {
                engine::Log::Error("LoadCSVControl.csv: refused table name \"" + tableName + "\": " + why);
                SetStatusText(54019);
                continue;
            }
            const std::string file = GameManager::GetPersistentDataPathWithOutFile("config/" + tableName);
            if (std::filesystem::is_regular_file(file, ec)) {
                try {
                    (*op)("/config/" + tableName);
                } catch (const std::exception& e) {
                    engine::Log::Error("LoadCSVControl.csv: " + model + " failed on " + tableName + ": " + e.what() +
                                       "; the start-up stops");
                    return;
                }
                ++InitCsvTableIndex;
            } else {
                engine::Log::Info(file + "  不存在");
                SetStatusText(54019);
            }
        }
    } else {
        engine::Log::Info(control + "  不存在");
        SetStatusText(54019);
    }
    AttachController();
    if (VersionLower(engine::Application::version(), "8.0.5")) {
        AppServices::PushLocalOnHall(std::make_shared<Package>(PackCommand::CC_LuaReadCsv));
    }
    // hasInitGame is what AfterEmptyQueue tests, so once it is set here a later pass resumes
    // without reading the tables again.
    if (InitCsvTableIndex == csvRowsCounted) {
        GameManager::hasInitGame = true;
        StartRoutine(InitLoadAB());
    }
}

// Can be called repeatedly: the flag is set only once the script has been started, so a call that
// found no script file leaves the way open for SecondPassResume to try again.
void LoadManager::AttachController() {
    if (IsAdd_SceneCanvasControlOfLoad) return;
    std::error_code ec;
    const std::string file = GameManager::GetPersistentDataPathWithOutFile(std::string(kControllerScript) + ".lua.txt");
    if (!std::filesystem::is_regular_file(file, ec)) {
        engine::Log::Warning("LoadManager: no load-scene controller " + file);
        return;
    }
    // The script goes on the parent object when there is one, otherwise on the manager's own.
    engine::Transform* parent = transform()->parent();
    engine::GameObject* host = parent ? parent->gameObject() : gameObject();
    LuaBehaviourCustomStart::AddAndStart(host, kControllerScript, {});
    IsAdd_SceneCanvasControlOfLoad = true;
}

// Last stage of a first pass. The hall connection is requested without a test, the social one only
// if it is not open yet.
engine::Routine LoadManager::InitLoadAB() {
    AddUpdateStepString("LoadManager_Line1323 InitLoadAB() loadQuene.Count:" + std::to_string(loadQuene.size()) +
                        FlagsText() + InitText());
    co_await engine::Seconds(0.2f);
    SetStatusText(54006);
    targetPorgressPrecent = 0.98f;
    ConnectHall();
    StartRoutine(NetFailShowMessage());
    if (!SocialContactNetHasOpen()) ConnectSocial();
}

// Looks once, ten seconds after it was started beside the hall request, and changes the status
// text only if the hall is still closed. It does not retry.
engine::Routine LoadManager::NetFailShowMessage() {
    co_await engine::Seconds(10.0f);
    if (!NetLobby::hallNetHasOpen) SetStatusText(54021);
}

// Used when the tables were read in an earlier pass: it sets the progress target to full and
// reopens only the connections that are closed.
void LoadManager::SecondPassResume() {
    AttachController();
    targetPorgressPrecent = 1.0f;
    if (!NetLobby::hallNetHasOpen) ConnectHall();
    if (!SocialContactNetHasOpen()) ConnectSocial();
}

// Prefers the lobby and falls back to the bare hall connection with the host and port stored in
// it. The counter counts requests, not successes, so it rises even when there is nothing to
// connect.
void LoadManager::ConnectHall() {
    ++hallConnectRequests;
    if (NetLobby* lobby = NetLobby::Instance.get()) {
        lobby->ConnectHall();
    } else if (NetBase* hall = AppServices::HallNet.get()) {
        hall->ConnectServer(hall->host, hall->port);
    } else {
        engine::Log::Warning("LoadManager: no hall connection to open");
    }
}

// Host and port come from the connection object itself, so they must have been set before this
// call.
void LoadManager::ConnectSocial() {
    ++socialConnectRequests;
    if (NetBase* social = AppServices::SocialNet.get()) {
        social->ConnectServer(social->host, social->port);
    } else {
        engine::Log::Warning("LoadManager: no social-contact connection to open");
    }
}

}  // namespace bingo
