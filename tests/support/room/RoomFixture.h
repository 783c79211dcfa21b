// A fixture for the room's screens: the application object, a hall connection that only queues, a mid
// canvas, and a record of the local messages the screens post (id and the time they were handled).
#pragma once

#include "engine/core/Time.h"
#include "hall/MidCanvasControl.h"
#include "net/NetEventHandler.h"
#include "net/PackCommand.h"
#include "room/RoomViewTypes.h"
#include "support/LogCapture.h"
#include "support/startup/AppFixture.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace roomtest {

class RoomFixture : public apptest::AppFixture {
protected:
    struct Heard {
        int id;
        double time;
        bingo::PackagePtr pack;
    };

    RoomFixture() {
        gm = MakeGameManager(true);
        hall = MakeHall();
        mid = bingo::MidCanvasControl::Create();
        bingo::RoomViewTypes::Register();
        Step(1);
    }

    // Records every handled message of these ids from now on.
    void Listen(std::initializer_list<bingo::PackCommand> ids) {
        for (auto id : ids) {
            const int n = static_cast<int>(id);
            bingo::NetEventHandler::AddNetEvent(
                n, bingo::PackageEventHandler::Keyed(this, static_cast<std::uintptr_t>(n), [this, n](const bingo::PackagePtr& p) {
                    heard.push_back({n, engine::Time::time(), p});
                }));
        }
    }
    std::vector<int> HeardIds() const {
        std::vector<int> out;
        for (const auto& h : heard) out.push_back(h.id);
        return out;
    }
    int Count(bingo::PackCommand id) const {
        int n = 0;
        for (const auto& h : heard) n += h.id == static_cast<int>(id);
        return n;
    }
    // Steps until the hall queue is empty (one message a frame).
    void Drain() {
        for (int i = 0; i < 200 && hall->QueueCount() > 0; ++i) Step(1);
    }

    bingo::GameManager* gm = nullptr;
    apptest::QueueOnlyNet* hall = nullptr;
    bingo::MidCanvasControl* mid = nullptr;
    std::vector<Heard> heard;
};

}  // namespace roomtest
