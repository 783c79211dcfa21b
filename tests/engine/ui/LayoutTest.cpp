// Layout sizes from the elements of an object by priority, and the content size fitter in the frame's
// layout phase and in Canvas::ForceUpdateCanvases.
#include "engine/core/GameObject.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using engine::ContentSizeFitter;
using engine::GameObject;
using engine::LayoutElement;
using engine::LayoutUtility;
using engine::RectTransform;
using engine::Text;

// Checks how layout sizes are chosen and how content size fitters apply them to rectangles. Every
// test works under one canvas made with the fixture: objects get text, images or layout elements,
// and the resulting sizes are read through LayoutUtility or from the rectangle. Fitters act when a
// layout pass runs, either in a frame through Step or at once through ForceUpdateCanvases, so a
// test must trigger one before it reads a rectangle. Expected text sizes come from the text
// itself, which keeps the tests free of font metrics.
class LayoutTest : public testsupport::EngineFixture {
protected:
    // Built by a lambda called on the spot, so the canvas exists before the test body runs and
    // Make can use it as the parent.
    GameObject* canvasObject = [] {
        GameObject* go = GameObject::CreateWith<RectTransform>("Canvas");
        go->AddComponent<engine::Canvas>();
        return go;
    }();

    GameObject* Make(const char* name) { return GameObject::CreateWith<RectTransform>(name, canvasObject->transform()); }
    // The unchecked cast is valid because the objects passed here were created with a
    // RectTransform.
    static RectTransform* Rect(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }
};

TEST_F(LayoutTest, SizesComeFromTheHighestPriorityElementsWithAnOpinion) {
    struct Case {
        const char* what;
        std::optional<float> elementMin, elementPreferred, elementFlexible;
        int elementPriority;
        bool elementEnabled;
        float min, preferred, flexible;  // horizontal
    };
    // The text prefers its own width (measured below); the layout element overrides where it has a value.
    const float textWidth = [this] {
        Text* t = Make("Probe")->AddComponent<Text>();
        t->SetText("Twelve chars");
        return t->preferredWidth();
    }();
    // With a width of zero, the cases that expect the text's width could not be told apart from
    // those that expect nothing.
    ASSERT_GT(textWidth, 0);
    // The text has priority 0. An element at 1 wins where it has a value and leaves the rest to
    // the text: flexible 2 with no preferred width gives (0, textWidth, 2). At -1 its 300s lose,
    // since the text answers for min and preferred, but its flexible 3 counts because the text has
    // none. A preferred 40 under a min of 500 is raised to 500.
    const Case cases[] = {
        {"text alone", std::nullopt, std::nullopt, std::nullopt, 1, false, 0, textWidth, 0},
        {"element overrides the preferred width", std::nullopt, 40, std::nullopt, 1, true, 0, 40, 0},
        {"element without opinion leaves the text's", std::nullopt, std::nullopt, 2, 1, true, 0, textWidth, 2},
        {"min above preferred raises the preferred", 500, 40, std::nullopt, 1, true, 500, 500, 0},
        {"equal priority: the larger value wins", std::nullopt, textWidth + 10, std::nullopt, 0, true, 0,
         textWidth + 10, 0},
        {"equal priority: a smaller value loses", std::nullopt, 1, std::nullopt, 0, true, 0, textWidth, 0},
        {"lower priority counts only where the higher has no opinion", 300, 300, 3, -1, true, 0, textWidth, 3},
        {"a disabled element is ignored", 300, 300, 3, 5, false, 0, textWidth, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* go = Make(c.what);
        go->AddComponent<Text>()->SetText("Twelve chars");
        auto* e = go->AddComponent<LayoutElement>();
        // A negative value means the element has no opinion, which differs from asking for 0.
        e->minWidthValue = c.elementMin.value_or(-1);
        e->preferredWidthValue = c.elementPreferred.value_or(-1);
        e->flexibleWidthValue = c.elementFlexible.value_or(-1);
        e->layoutPriorityValue = c.elementPriority;
        e->SetEnabled(c.elementEnabled);
        EXPECT_FLOAT_EQ(LayoutUtility::GetMinWidth(Rect(go)), c.min);
        EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(Rect(go)), c.preferred);
        EXPECT_FLOAT_EQ(LayoutUtility::GetFlexibleWidth(Rect(go)), c.flexible);
    }
    // A null rectangle is accepted and has size 0.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(nullptr), 0);
}

TEST_F(LayoutTest, ImagesPreferTheirSpriteSizeUnlessTheyStretch) {
    GameObject* go = Make("Icon");
    auto* image = go->AddComponent<engine::Image>();
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(Rect(go)), 0);  // no sprite
    auto texture = std::make_shared<engine::Texture2D>(64, 32);
    image->SetSprite(engine::Sprite::Create(texture, {0, 0, 64, 32}));
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(Rect(go)), 64);
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredHeight(Rect(go)), 32);
    // The sprite is still set, but a sliced image can stretch to any size and so asks for no
    // width.
    image->type = engine::Image::Type::Sliced;
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(Rect(go)), 0);
}

TEST_F(LayoutTest, FitterFollowsItsTextInTheLayoutPhaseAndOnForcedUpdates) {
    GameObject* go = Make("Label");
    RectTransform* rt = Rect(go);
    rt->SetSizeDelta({120, 10});
    Text* text = go->AddComponent<Text>();
    auto* fitter = go->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;

    text->SetText("a long line of words that wraps over several lines at this width");
    engine::Canvas::ForceUpdateCanvases();
    const float wrapped = text->preferredHeight();
    // More than two font sizes high means the text really wrapped at 120 units, so the later drop
    // to one line is a real change.
    EXPECT_GT(wrapped, 2.0f * text->fontSize());
    EXPECT_FLOAT_EQ(rt->rect().height, wrapped);
    EXPECT_FLOAT_EQ(rt->rect().width, 120);  // unconstrained axis kept

    // A frame's layout phase picks up the next change without a forced update.
    text->SetText("short");
    Step();
    EXPECT_FLOAT_EQ(rt->rect().height, text->preferredHeight());
    EXPECT_LT(rt->rect().height, wrapped);

    // Both axes: the width comes first, so the height is measured at the new width.
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    // The explicit break gives two lines even without wrapping, so width and height both depend on
    // the new text.
    text->SetText("one line\nand two");
    Step();
    EXPECT_FLOAT_EQ(rt->rect().width, text->preferredWidth());
    EXPECT_FLOAT_EQ(rt->rect().height, text->preferredHeight());

    // The min fit takes the layout element's min size; a disabled fitter leaves the rectangle alone.
    auto* element = go->AddComponent<LayoutElement>();
    element->minHeightValue = 77;
    fitter->verticalFit = ContentSizeFitter::FitMode::MinSize;
    Step();
    EXPECT_FLOAT_EQ(rt->rect().height, 77);
    fitter->SetEnabled(false);
    // An enabled fitter would shrink the height to 10 in the next frame. Staying at 77 shows that
    // the last fitted size is kept.
    element->minHeightValue = 10;
    Step();
    EXPECT_FLOAT_EQ(rt->rect().height, 77);
}

TEST_F(LayoutTest, ParentsFitBeforeTheirChildrenAndCopiesKeepTheirFit) {
    // A stretched child measures its text at the width its fitted parent gets first.
    GameObject* parent = Make("Panel");
    Rect(parent)->SetSizeDelta({10, 300});
    auto* pe = parent->AddComponent<LayoutElement>();
    pe->preferredWidthValue = 90;
    auto* pf = parent->AddComponent<ContentSizeFitter>();
    pf->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    GameObject* child = GameObject::CreateWith<RectTransform>("Label", parent->transform());
    RectTransform* crt = Rect(child);
    // Anchors from 0 to 1 across tie the child's width to its parent, and a size delta of 0 makes
    // them equal. Both vertical anchors sit at the top, which leaves the height to the child's own
    // fitter.
    crt->SetAnchorMin({0, 1});
    crt->SetAnchorMax({1, 1});
    crt->SetSizeDelta({0, 10});
    Text* text = child->AddComponent<Text>();
    text->SetText("words that wrap at ninety units but not at two hundred");
    auto* cf = child->AddComponent<ContentSizeFitter>();
    cf->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    // The parent starts 10 units wide and is fitted to 90. Had the child been measured first, its
    // text would have wrapped at 10 and its height would not match the one at 90.
    engine::Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(Rect(parent)->rect().width, 90);
    EXPECT_FLOAT_EQ(crt->rect().width, 90);
    EXPECT_FLOAT_EQ(crt->rect().height, text->preferredHeight());

    // The copy brings its components and child along. Changing its preferred width to 200 must
    // widen the copy alone and leave the original at 90.
    GameObject* copy = engine::Instantiate(parent, canvasObject->transform());
    copy->GetComponent<LayoutElement>()->preferredWidthValue = 200;
    Step();
    EXPECT_FLOAT_EQ(Rect(copy)->rect().width, 200);
    Text* copyText = copy->GetChild(0)->GetComponent<Text>();
    EXPECT_FLOAT_EQ(Rect(copy->GetChild(0))->rect().height, copyText->preferredHeight());
    // At 200 units the same words need fewer lines than at 90, so the copied child must end up
    // lower.
    EXPECT_LT(copyText->preferredHeight(), text->preferredHeight());
    EXPECT_FLOAT_EQ(Rect(parent)->rect().width, 90);
}

}  // namespace
