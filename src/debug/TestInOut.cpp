// The panel slide test buttons.
#include "debug/TestInOut.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "net/AppServices.h"
#include "net/NetBase.h"
#include "net/PackCommand.h"

namespace bingo {

namespace {
// Turns clicks on the two slide buttons into local packages pushed to the hall connection, logging
// a warning when there is none. The listeners capture nothing, so they do not depend on the
// component.
void PostLocal(PackCommand id) {
    if (NetBase* hall = AppServices::HallNet.get()) hall->PushPackage(std::make_shared<Package>(id));
    else engine::Log::Warning("TestInOut: 没有大厅连接");
}
}  // namespace

void TestInOut::Start() {
    if (auto* in = inBtn.get()) in->onClick.AddListener([] { PostLocal(PackCommand::CC_UIIn); });
    if (auto* out = outBtn.get()) {
        out->onClick.AddListener([] { PostLocal(PackCommand::CC_UIOut); });
        // The copy is made after the click listener has been added to the original.
        if (engine::GameObject* copy = engine::Instantiate(out->gameObject())) copy->SetName("复制体");
    }
}

}  // namespace bingo
