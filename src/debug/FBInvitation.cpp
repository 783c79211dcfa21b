// The Facebook invitation and share test buttons.
#include "debug/FBInvitation.h"

#include "accounts/FBMgr.h"
#include "base/BuildSettings.h"
#include "engine/core/Log.h"

namespace bingo {

// Wires three buttons to Facebook test actions and writes the outcomes to the log. Start attaches
// one click listener for each button that is set; a click then runs the matching method, which
// hands callbacks to the Facebook layer. Listeners and the invitation callback hold a Ref to the
// component and test it when they run, because either may fire after the component is gone.
void FBInvitation::Start() {
    engine::Ref<FBInvitation> self = this;
    auto bind = [&self](engine::Button* button, void (FBInvitation::*op)()) {
        if (button)
            button->onClick.AddListener([self, op] {
                if (auto* p = self.get()) (p->*op)();
            });
    };
    bind(btn1.get(), &FBInvitation::GetFriend);
    bind(btn2.get(), &FBInvitation::Invitation);
    bind(btn3.get(), &FBInvitation::Share);
}

void FBInvitation::Invitation() {
    engine::Ref<FBInvitation> self = this;
    // The answer arrives through the callback, so this method returns without a result.
    FBMgr::FBInvite("test GetFriend()  ", [self](const std::string& result) {
        if (auto* p = self.get()) p->OnFBInvitedSucceed(result);
    });
}

void FBInvitation::OnFBInvitedSucceed(const std::string& resultJsonStr) {
    engine::Log::Info("47行  result:" + resultJsonStr);
}

void FBInvitation::HandleResult(const std::string& result) { engine::Log::Info("result:" + result); }

void FBInvitation::Share() {
    const std::string store = BuildSettings::GetString("StorePageUrl").value_or("");
    const std::string picture = BuildSettings::GetString("PictureHostUrl").value_or("") + "/headImage/tx_146.jpg";
    // The store URL serves three times: as the first argument and as both target and label of the
    // link inside the description. The callbacks use only their own arguments, so they need no Ref
    // to this component.
    MyFB::FBShareLink(
        store, "ShareLink", "android:<a href=\"" + store + "\">" + store + "</a>\niOS:敬请期待", picture,
        [](const std::string& postId) { engine::Log::Info(postId); },
        [](bool isCancel, const std::string& errorInfo) {
            engine::Log::Info(std::string("isCancel:") + (isCancel ? "True" : "False") + "  errorInfo:" + errorInfo);
        });
}

}  // namespace bingo
