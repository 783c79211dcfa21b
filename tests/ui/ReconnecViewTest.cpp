// The reconnect view: its texts and analytics report at every enable.
#include "support/ui/TopUIFixture.h"

#include "ui/ReconnecView.h"
#include "support/LogCapture.h"

namespace topuitest {
namespace {

// Drives ReconnecView through the object life cycle: the widgets are built and wired under an
// inactive root, and activation then fills the texts and sends one T0OFF report. Switching the
// root off and on again raises the count to two, so reports follow enables, not instances.
class ReconnecViewTest : public TopUIFixture {};

engine::Text* TextObject(const std::string& name, engine::Transform* parent) {
    return engine::GameObject::Create(name, parent)->AddComponent<engine::Text>();
}

TEST_F(ReconnecViewTest, EveryEnableSetsTheTextsAndReports) {
    auto* root = engine::GameObject::Create("ReconnecView");
    // Inactive first, so that enabling waits until the widget fields are assigned; on an active
    // root the view would be enabled inside AddComponent, before it had any texts to fill.
    root->SetActive(false);
    auto* view = root->AddComponent<ReconnecView>();
    view->TitleText = TextObject("TitleText", root->transform());
    view->MainText = TextObject("MainText", root->transform());
    auto* rec = engine::GameObject::Create("recBtn", root->transform());
    TextObject("Text", rec->transform());
    auto* quit = engine::GameObject::Create("quitBtn", root->transform());
    TextObject("Text", quit->transform());
    view->recBtn = rec;
    view->quitBtn = quit;

    testsupport::LogCapture log(true);
    root->SetActive(true);
    EXPECT_EQ(view->TitleText->text(), "Connection lost");
    EXPECT_EQ(view->MainText->text(), "Check the network\nand try again");
    EXPECT_EQ(TextOf(view->recBtn), "Reconnect");
    EXPECT_EQ(TextOf(view->quitBtn), "Quit");
    ASSERT_EQ(Events("EventTracking", "T0OFF").size(), 1u);
    EXPECT_TRUE(log.Contains("682行 上报 T0OFF"));

    root->SetActive(false);
    root->SetActive(true);
    EXPECT_EQ(Events("EventTracking", "T0OFF").size(), 2u);
}

TEST_F(ReconnecViewTest, AViewWithoutWidgetsStillReports) {
    // The object is active from the start, so AddComponent itself enables the view, with no widget
    // assigned.
    engine::GameObject::Create("Bare")->AddComponent<ReconnecView>();
    EXPECT_EQ(Events("EventTracking", "T0OFF").size(), 1u);
}

}  // namespace
}  // namespace topuitest
