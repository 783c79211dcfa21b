// Deep links: received, checked, listed or forwarded as 5057.
#include "accounts/DynamicLinkManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "net/NetLobby.h"
#include "net/Package.h"
#include "net/PackCommand.h"
#include "services/sdk/SdkServices.h"

#include <cstdio>
#include <memory>

namespace bingo {

// Takes links from the SDK's deep-link subscription to the main thread, where OnDynamicLink checks
// them and GetOneLink lists or forwards them. The list and its flag are static, so they outlive
// the component; while the flag is false links gather in the list, and afterwards they go to the
// hall connection instead. Escaped prepares text for the log: a newline, byte 0x0a, becomes the
// four characters \x0a, while bytes from 0x80 up pass unchanged.
std::string DynamicLinkManager::Escaped(const std::string& link) {
    std::string out;
    out.reserve(link.size());
    for (unsigned char c : link) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void DynamicLinkManager::Awake() {
    if (Instance) {
        engine::Destroy(gameObject());
        return;
    }
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
    engine::Ref<DynamicLinkManager> self(this);
    subscription_ = sdk::SdkServices::DeepLinks().Subscribe([self](const std::string& link) {
        // Both captures are values, since a posted run happens after this callback has returned,
        // when its link reference may no longer be valid.
        auto run = [self, link] { self.Call([&](DynamicLinkManager& m) { m.OnDynamicLink(link); }); };
        if (engine::MainThread::IsMainThread()) run();
        else engine::MainThread::Post(run);
    });
    if (engine::Text* t = TestText.get()) t->gameObject()->SetActive(false);
}

void DynamicLinkManager::OnDestroy() {
    // A duplicate destroyed in Awake has subscription_ 0 and is not Instance, so its teardown
    // leaves the surviving object's subscription and Instance as they are.
    if (subscription_) sdk::SdkServices::DeepLinks().Unsubscribe(subscription_);
    subscription_ = 0;
    if (Instance.get() == this) Instance = nullptr;
}

void DynamicLinkManager::OnDynamicLink(const std::string& link) {
    // The limit counts bytes and is inclusive: 8192 pass, 8193 do not. Testing the size first
    // keeps an oversized link's text out of the log.
    if (link.size() > kMaxLinkBytes) {
        engine::Log::Warning("DynamicLinkManager: a link of " + std::to_string(link.size()) + " bytes dropped");
        return;
    }
    if (link.find('\0') != std::string::npos) {
        engine::Log::Warning("DynamicLinkManager: a link holding a NUL dropped: " + Escaped(link));
        return;
    }
    engine::Log::Info("39行 DynamicLinkManager Received dynamic link " + Escaped(link));
    GetOneLink(link);
}

void DynamicLinkManager::GetOneLink(const std::string& link) {
    engine::Log::Info("51行 DynamicLinkManager  GetOneLink()  link:" + Escaped(link));
    if (engine::Text* t = TestText.get()) t->SetText(t->text() + "\n" + link);
    if (!HasDynamicLinkArrAllSendOver) {
        // With 99 entries one more is taken; with 100 the new link is dropped and the earlier ones
        // stay.
        if (DynamicLinkArr.size() >= kMaxListed) {
            engine::Log::Warning("DynamicLinkManager: " + std::to_string(kMaxListed) +
                                 " links listed already, a later one dropped");
            return;
        }
        DynamicLinkArr.push_back(link);
        return;
    }
    NetLobby* hall = NetLobby::Instance.get();
    if (!hall) {
        engine::Log::Warning("DynamicLinkManager: no hall connection, a link dropped");
        return;
    }
    auto pack = std::make_shared<Package>(PackCommand::CC_DynamicLink_GetCallBackLink);
    pack->Write(link);
    hall->PushPackage(pack);
}

}  // namespace bingo
