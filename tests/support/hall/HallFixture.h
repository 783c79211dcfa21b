// A fixture for the hall screens: the download hub fixture (https resource server, mid canvas, hub,
// application object) plus a hall connection to a loopback wire server, the event system and a canvas
// for presses, the hall's template types, the tutorial entries recorded, and builders of map nodes (from
// a view template, under the map's "BgScrollView") and of activity packages on the resource server.
#pragma once

#include "base/BuildSettings.h"
#include "base/Player.h"
#include "config/csvSystemUIBtnModel.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/SceneManager.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/ScheduledTaps.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "hall/CheckpointClick.h"
#include "hall/HallScene.h"
#include "hall/HallScreens.h"
#include "net/NetLobby.h"
#include "support/hall/DownloadHubFixture.h"
#include "support/net/LoopbackServer.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace halltest {

// Replaces the hall's tutorial entries with recorders and gives tests a canvas on which real
// presses reach map nodes. The base constructor runs first, so the resource server and the hub
// already exist when this one starts. The wire connection is opened only by OpenHall, and the map
// is built by the first call of Map or Node, so a test pays only for what it uses. Press works on
// any object passed to it, while ServeActivity writes into the base fixture's server folder and
// the button table.
class HallFixture : public DownloadHubFixture {
protected:
    // One recorded talk. The fixture never runs finish: a flow that waits for the talk to end goes
    // on only when the test calls it.
    struct Talk {
        std::string text;
        std::function<void()> finish;
    };
    // One recorded circle. The target is kept by name, so the record stays readable after the
    // object is destroyed; a null target gives an empty name.
    struct Circle {
        std::string target;
        engine::Vector3 hand;
        float radius;
        bool showHand;
    };

    HallFixture() {
        bingo::BuildSettings::Load(std::string(BINGO_SOURCE_DIR) + "/shipped/build-settings.json");
        engine::Device::SetScreenSize(1280, 720);
        // Comes before any Node call, whose template names the type CheckpointClick.
        bingo::HallScene::RegisterTypes();
        auto* events = engine::GameObject::Create("EventSystem");
        events->AddComponent<engine::EventSystem>();
        canvas_ = engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
        canvas_->AddComponent<engine::Canvas>();
        canvas_->AddComponent<engine::GraphicRaycaster>();
        // The entry is a static of HallScreens, so each fixture points it at its own list when it
        // is constructed.
        bingo::HallScreens::TalkShowText = [this](const std::string& text, std::function<void()> finish) {
            talks.push_back({text, std::move(finish)});
        };
        // Only the text is kept here. The finish of such an entry is empty, and calling it would
        // throw std::bad_function_call, so test it first when both kinds of talk may occur.
        bingo::HallScreens::TalkShowTextAt = [this](engine::GameObject*, engine::Vector3, const std::string& text) {
            talks.push_back({text, nullptr});
        };
        bingo::HallScreens::CircleShow = [this](engine::GameObject* t, engine::Vector3 hand, float r, bool on) {
            circles.push_back({t ? t->name() : "", hand, r, on});
        };
        bingo::HallScreens::CircleHide = [this] { ++circleHides; };
        bingo::Player::currentScene = bingo::PlayerCurrentScene::PlayerAtHallScene;
    }

    ~HallFixture() override {
        // Runs before the members are destroyed, so wire_ still exists while the connection is
        // torn down. The pointer is null when the test never called OpenHall.
        if (lobby_) lobby_->Destory();
    }

    // The hall connection, open on the loopback wire server.
    void OpenHall() {
        // A live hall answers heartbeats: a test that steps many frames while it waits for a download must
        // not reach the bad-network overlay of a silent server.
        wire_.EchoHeartbeats(true);
        lobby_ = engine::GameObject::Create("NetLobby")->AddComponent<bingo::NetLobby>();
        // Host and port must be set before ConnectHall; the port is read from the running server,
        // not fixed.
        lobby_->host = "127.0.0.1";
        lobby_->port = wire_.port();
        lobby_->ConnectHall();
        // Waits for the client's side to report open, then for the server's side to have the
        // connection. A failed ASSERT leaves only this method, not the test that called it.
        ASSERT_TRUE(StepUntil([] { return bingo::NetLobby::hallNetHasOpen; }));
        ASSERT_TRUE(wire_.WaitForConnections(1));
    }
    // Compares ids as plain 32-bit numbers and counts what has arrived so far, without stepping
    // frames.
    std::size_t WireCount(std::int32_t id) const {
        std::size_t n = 0;
        for (const auto& p : wire_.Received()) n += static_cast<std::int32_t>(p->msgid) == id ? 1 : 0;
        return n;
    }

    // The map: Canvas/BgScrollView/MapScroll (the scroll view)/Viewport/Content.
    engine::RectTransform* Map() {
        // Built once; later calls return the same content, so all nodes of a test share one map.
        if (content_) return content_.get();
        auto ui = [](const char* name, engine::Transform* parent) {
            return engine::GameObject::CreateWith<engine::RectTransform>(name, parent);
        };
        auto* bg = ui("BgScrollView", canvas_->transform());
        auto* scroll = ui("MapScroll", bg->transform());
        auto* viewport = ui("Viewport", scroll->transform());
        auto* content = ui("Content", viewport->transform());
        auto* rect = scroll->AddComponent<engine::ScrollRect>();
        // The cast holds because ui creates every object with a RectTransform as its transform.
        rect->content = static_cast<engine::RectTransform*>(content->transform());
        rect->viewport = static_cast<engine::RectTransform*>(viewport->transform());
        content_ = static_cast<engine::RectTransform*>(content->transform());
        return content_.get();
    }

    // A map node for the level from the node template, under the map's content at x.
    bingo::CheckpointClick* Node(int level, float x = 400, bool hiddenBadges = false) {
        // Parsed anew for each node, so the values set below do not carry over to the next one.
        nlohmann::json doc = nlohmann::json::parse(kNodeTemplate);
        doc["name"] = "GamePointModel" + std::to_string(level);
        doc["transform"]["anchoredPosition"] = {x, 0};
        // Index 0 is the CheckpointClick entry of kNodeTemplate; it must stay the first component
        // there.
        doc["components"][0]["gameId"] = level;
        doc["components"][0]["HiddenRightTopPictureProgress"] = hiddenBadges;
        engine::ViewTemplate view(doc, nullptr);
        engine::GameObject* go = view.Instantiate(Map());
        // Sets the name on the live object too, so that level 3 is found as "GamePointModel3"
        // whatever name Instantiate gave it.
        go->SetName(doc["name"].get<std::string>());
        Step();
        return go->GetComponent<bingo::CheckpointClick>();
    }

    // A press through the event system on the object.
    void Press(engine::GameObject* go) {
        ASSERT_NE(go, nullptr);
        // The press point is computed from the object's current layout, so the canvases are
        // updated first.
        engine::Canvas::ForceUpdateCanvases();
        engine::Input::SetMousePosition(engine::ScheduledTaps::ScreenPointOf(go));
        engine::Input::MouseDown();
        engine::Input::MouseUp();
        Step(2);
    }

    // Activity n's package on the resource server: version, manifest and its bundle with the view
    // template "ActivityView"; and its button row with the template in that bundle.
    std::shared_ptr<bingo::SystemUIBtnModel> ServeActivity(int id, const std::string& version) {
        const std::string n = std::to_string(id);
        const std::string folder = "UI/Activity/Activity" + n;
        const std::string file = "activity" + n + ".abpack";
        // The path is the one ServerBase() gives, written relative to the temporary folder. For id
        // 7 the file lies in server/v1/android/UI/Activity/Activity7.
        temp_.Write("server/v1/android/" + folder + "/HotfixMain.lua.txt", "version_code = { version = \"" + version + "\" }");
        // The source folder lies outside "server", so only the packed bundle is placed among the
        // served files.
        const auto source = temp_.path() / ("activity_src_" + n);
        std::filesystem::create_directories(source);
        std::ofstream(source / "ActivityView.view.json") << R"({"name": "ActivityView", "transform": {"type": "RectTransform"}})";
        const std::string out = ServerBase() + "/" + folder + "/" + file;
        // The bundle must be written before the manifest, which is built from the packed file at
        // out.
        Pack(source.string(), out, file);
        std::string error;
        // EXPECT and not ASSERT, because ASSERT cannot be used in a method that returns a value.
        EXPECT_TRUE(engine::PackManifestBundle(ServerBase() + "/" + folder + "/Activity" + n, "Activity" + n, {out}, &error))
            << error;
        auto row = std::make_shared<bingo::SystemUIBtnModel>();
        row->Id = id;
        row->Name = "Act" + n;
        row->ShowPrefab = "ActivityView";
        // The same path below ServerBase() as the bundle packed above; with id 7 it is
        // "UI/Activity/Activity7/activity7.abpack".
        row->ShowPrefabABLocalPath = folder + "/" + file;
        bingo::csvSystemUIBtnModel::dict.InsertOrAssign(id, row);
        return row;
    }

    // Paths are relative to the node's root, and gameId 0 is replaced by Node. The progress and
    // badge objects start inactive, so finding one active shows that something switched it on.
    // DownLoadBtn spans y from -140 to -100, below IconBtn's lower edge at -70, so the two do not
    // overlap.
    static constexpr const char* kNodeTemplate = R"({
      "name": "GamePointModel",
      "transform": {"type": "RectTransform", "sizeDelta": [200, 200]},
      "components": [
        {"type": "CheckpointClick", "gameId": 0, "clickBtn": "ClickBtn", "iconBtn": "IconBtn",
         "downLoadBtn": "DownLoadBtn", "progressModel": "Progress", "comingSoonImg": "ComingSoon",
         "RightTopProgressModel": "RightTop", "RightTopProgressText": "RightTop/Text",
         "RightBottomProgressModel": "RightBottom", "RightBottomProgressText": "RightBottom/Text",
         "finishProgressObj": "Finish", "bottomPicHolidayObj": "Holiday",
         "bottomPicHolidayProgressText": "Holiday/Text", "HiddenRightTopPictureProgress": false}
      ],
      "children": [
        {"name": "IconBtn", "transform": {"type": "RectTransform", "sizeDelta": [150, 140]},
         "components": [{"type": "Image"}, {"type": "Button", "targetGraphic": "."}]},
        {"name": "ClickBtn", "transform": {"type": "RectTransform", "sizeDelta": [100, 100]},
         "components": [{"type": "Image"}, {"type": "Button", "targetGraphic": "."}]},
        {"name": "DownLoadBtn", "transform": {"type": "RectTransform", "anchoredPosition": [0, -120], "sizeDelta": [80, 40]},
         "components": [{"type": "Image"}, {"type": "Button", "targetGraphic": "."}]},
        {"name": "Progress", "active": false, "transform": {"type": "RectTransform"}},
        {"name": "ComingSoon", "active": false, "transform": {"type": "RectTransform"}},
        {"name": "RightTop", "active": false, "transform": {"type": "RectTransform"},
         "children": [{"name": "Text", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]}]},
        {"name": "RightBottom", "active": false, "transform": {"type": "RectTransform"},
         "children": [{"name": "Text", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]}]},
        {"name": "Finish", "active": false, "transform": {"type": "RectTransform"}},
        {"name": "Holiday", "active": false, "transform": {"type": "RectTransform"},
         "children": [{"name": "Text", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]}]}
      ]})";

    testsupport::LoopbackServer wire_;
    // Null until OpenHall has run.
    bingo::NetLobby* lobby_ = nullptr;
    engine::GameObject* canvas_ = nullptr;
    engine::Ref<engine::RectTransform> content_;
    // Holds both kinds of talk in the order they were asked for.
    std::vector<Talk> talks;
    std::vector<Circle> circles;
    int circleHides = 0;
};

}  // namespace halltest
