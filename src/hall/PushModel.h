// One entry of the popup queue: the view template of a bundle, or an action, with its priority.
#pragma once

#include "content/ABManager.h"
#include "net/Package.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bingo {

struct PushModel {
    ABName abName = ABName::None;
    std::string localPath;   // bundle path of the template; also the key of the download-queue test
    std::string prefabName;  // template name inside the bundle
    std::function<void()> doLocalPush;  // when set, showing the entry runs it instead of a template
    std::int32_t msgId = 0;  // a kept server message for the opened popup (only with pack)
    PackagePtr pack;
    bool showBlackBgAlph = true;
    std::int32_t type = 0;  // priority: lower first
    bool clearBgBeforeShow = true;
    std::vector<std::shared_ptr<PushModel>> childViewModel;
    bool IsShowClickAudio = true;
};

using PushModelPtr = std::shared_ptr<PushModel>;

}  // namespace bingo
