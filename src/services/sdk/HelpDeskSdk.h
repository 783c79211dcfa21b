// The customer-service help desk: the hall's service button asks it to show its help screen. The default
// implementation records the call (SdkRecorder, service "CustomerService", call "Show"); a real SDK would be another
// implementation installed here. Main thread only.
#pragma once

#include "engine/core/Engine.h"

#include <memory>

namespace bingo::sdk {

class HelpDesk {
public:
    virtual ~HelpDesk() = default;
    virtual void Show() = 0;

    // The installed help desk (the recording one by default).
    static HelpDesk& Get();
    static void Install(std::shared_ptr<HelpDesk> desk);
    static void ResetStatics();
};
ENGINE_RESET_HOOK(HelpDesk);

class RecordingHelpDesk : public HelpDesk {
public:
    void Show() override;
};

}  // namespace bingo::sdk
