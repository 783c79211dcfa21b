// FBInvitation: the test buttons of Facebook invitations and link shares. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"

#include <string>

namespace bingo {

// Holds the three test buttons and the actions behind them. Start connects the buttons, and after
// that clicks drive the component, so the constructor turns off per-frame updates.
class FBInvitation : public engine::Cloneable<FBInvitation> {
public:
    engine::Ref<engine::Button> btn1, btn2, btn3;

    FBInvitation() { SetReceivesUpdates(false); }
    FBInvitation(const FBInvitation&) = default;
    // A copied component still points at the buttons of its source. This passes each reference
    // through the clone map, so a button cloned along with it is replaced by its copy; a new Ref
    // field needs a line here too.
    void RemapReferences(const engine::CloneMap& map) override {
        btn1 = map.Map(btn1);
        btn2 = map.Map(btn2);
        btn3 = map.Map(btn3);
    }

    void GetFriend() {}
    void Invitation();
    void Share();
    void OnFBInvitedSucceed(const std::string& resultJsonStr);
    void GetFriendHandleResult(const std::string&) {}
    void HandleResult(const std::string& result);

protected:
    void Start() override;
};

}  // namespace bingo
