// The test refresh of the hall's activity buttons.
#include "debug/TestRefreshActive.h"

#include "base/Player.h"
#include "engine/core/Log.h"
#include "net/NetLobby.h"

namespace bingo {

// Connects a button click to Click, which lets one refresh through and then finds its flag set.
// The listener reaches the component through a Ref and does nothing when that gives null.
void TestRefreshActive::Start() {
    engine::Ref<TestRefreshActive> self = this;
    if (auto* button = btn.get())
        button->onClick.AddListener([self] {
            if (auto* p = self.get()) p->Click();
        });
}

void TestRefreshActive::Click() {
    if (Player::bNovice_gift) return;
    engine::Log::Info("TestRefreshActive: 刷新大厅活动按钮");
    // Set before the refresh call, so whatever that call runs already reads the flag as true.
    Player::bNovice_gift = true;
    if (auto* lobby = NetLobby::Instance.get()) lobby->RefreshHallLeftActiveBtns();
    else engine::Log::Warning("TestRefreshActive: 没有大厅连接");
}

}  // namespace bingo
