// The help-desk lookup and its recording stand-in.
#include "services/sdk/HelpDeskSdk.h"

#include "engine/core/Log.h"
#include "services/sdk/SdkRecorder.h"

namespace bingo::sdk {

namespace {
// Keeps one shared help desk, created as the recording one on first use; Install skips null and
// ResetStatics puts in a new recording one, so Get always has an object to dereference.
std::shared_ptr<HelpDesk>& Installed() {
    static std::shared_ptr<HelpDesk> desk = std::make_shared<RecordingHelpDesk>();
    return desk;
}
}  // namespace

HelpDesk& HelpDesk::Get() { return *Installed(); }

void HelpDesk::Install(std::shared_ptr<HelpDesk> desk) {
    if (desk) Installed() = std::move(desk);
}

void HelpDesk::ResetStatics() { Installed() = std::make_shared<RecordingHelpDesk>(); }

void RecordingHelpDesk::Show() {
    SdkRecorder::Record({"CustomerService", "Show", nlohmann::ordered_json::object()});
}

}  // namespace bingo::sdk
