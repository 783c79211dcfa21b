// The waiting overlay: its timer, its tags and the 5 s clearing.
#include "ui/NetToSever.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "net/LobbyServices.h"

#include <algorithm>

namespace bingo {

// Keeps the one waiting overlay and decides when it is visible. The first instance takes Instance
// and fills the LobbyServices hooks; a later one destroys its own object. The Begin calls restart
// a timer and may add a tag, Update compares the timer with the two limits, and the End calls hide
// the overlay once no tag is left.
void NetToSever::Awake() {
    if (Instance && Instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    LobbyServices::ShowProgressUI = [this] { ShowProgressUI(); };
    LobbyServices::HiddenProgressUI = [this] { HiddenProgressUI(); };
    LobbyServices::EndNetToSeverIfStarted = [this] {
        if (startNetToSever) EndNetToSever();
    };
    // The hall connection ends the login's tag through this hook; it goes to whatever overlay is Instance.
    LobbyServices::EndNetToSever = [this](const std::string& sign) { EndNetToSever(sign); };
}

void NetToSever::OnDestroy() {
    // A rejected duplicate also gets here and must leave the hooks of the living instance alone.
    // For the instance itself they have to be cleared, because their lambdas capture this.
    if (Instance.get() != this) return;
    Instance = nullptr;
    LobbyServices::ShowProgressUI = nullptr;
    LobbyServices::HiddenProgressUI = nullptr;
    LobbyServices::EndNetToSeverIfStarted = nullptr;
    LobbyServices::EndNetToSever = nullptr;
}

void NetToSever::BeginNetToSever() {
    // One timer serves all pending tags: with requests at 0 s and 3 s, the forced clearing comes
    // just after 8 s and takes both.
    startNetToSever = true;
    hasShowTimeOut = false;
    netToSeverTime = 0;
}

void NetToSever::BeginNetToSever(const std::string& sign) {
    BeginNetToSever();
    if (std::find(ProgressSignArr.begin(), ProgressSignArr.end(), sign) == ProgressSignArr.end()) {
        ProgressSignArr.push_back(sign);
    }
}

void NetToSever::EndNetToSever() {
    if (!ProgressSignArr.empty()) return;
    StopTimer();
    HiddenProgressUI();
}

void NetToSever::EndNetToSever(const std::string& sign) {
    const auto it = std::find(ProgressSignArr.begin(), ProgressSignArr.end(), sign);
    if (it != ProgressSignArr.end()) ProgressSignArr.erase(it);
    // An unknown tag is no error: if nothing is pending, the call still stops the timer and hides
    // the overlay.
    if (!ProgressSignArr.empty()) return;
    StopTimer();
    HiddenProgressUI();
}

void NetToSever::HiddenProgressUI() {
    if (!ProgressSignArr.empty()) return;
    if (auto* bg = progressBg.get(); bg && bg->activeSelf()) bg->SetActive(false);
}

void NetToSever::ShowProgressUI() {
    if (auto* bg = progressBg.get(); bg && !bg->activeSelf()) bg->SetActive(true);
}

bool NetToSever::IsShown() const {
    const auto* bg = progressBg.get();
    return bg && bg->activeSelf();
}

void NetToSever::StopTimer() {
    startNetToSever = false;
    netToSeverTime = 0;
}

void NetToSever::Update() {
    if (startNetToSever) {
        netToSeverTime += engine::Time::deltaTime();
        if (netToSeverTime > targetNetToSeverTime) {
            // An untagged wait ends by itself here, without ever showing the overlay.
            if (ProgressSignArr.empty()) {
                StopTimer();
                HiddenProgressUI();
            } else {
                ShowProgressUI();
            }
        }
    }
    if (!hasShowTimeOut && netToSeverTime > kClearAfterSeconds) {
        // The tags must go first, since HiddenProgressUI does nothing while one is pending.
        // StopTimer then zeroes the time, so a late reply finds nothing left to end.
        ProgressSignArr.clear();
        StopTimer();
        hasShowTimeOut = true;
        HiddenProgressUI();
    }
}

}  // namespace bingo
