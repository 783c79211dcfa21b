// The GM panel in the assembled client: a type that scenes and view templates may name, placed by none of
// the start-up scene's objects, and opened by no server message.
#include "app/StartupScene.h"

#include "debug/TestEditBtnControl.h"
#include "debug/TestRecordCommonAwardCardInfo.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "net/NetEventHandler.h"
#include "net/PackCommand.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace bingo;

class GmPanelAvailabilityTest : public testsupport::EngineFixture {};

TEST_F(GmPanelAvailabilityTest, NamedByTemplatesButCreatedByNoStartUpObject) {
    RegisterClientScenes();
    EXPECT_NE(engine::ComponentTypes::Find("TestEditBtnControl"), nullptr);
    EXPECT_NE(engine::ComponentTypes::Find("TestRecordCommonAwardCardInfo"), nullptr);
    BuildStartupScene();
    Step(2);
    for (auto* go : engine::GameObject::RootObjects()) {
        EXPECT_EQ(go->GetComponentInChildren<TestEditBtnControl>(true), nullptr) << go->name();
        EXPECT_EQ(go->GetComponentInChildren<TestRecordCommonAwardCardInfo>(true), nullptr) << go->name();
    }
    EXPECT_FALSE(NetEventHandler::HasEvent(static_cast<std::int32_t>(PackCommand::SC_RequestTestInfo)));
}

}  // namespace
