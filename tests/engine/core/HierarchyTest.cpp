// Transforms, lookups, messages, copies and derived transforms.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <sstream>

namespace {

using engine::GameObject;
using engine::Vector3;

// Builds small object trees and checks what the engine reports about them: lookups, parenting,
// component searches, upward messages, copying and the text dump. Counter, NotCopyable and
// WideTransform are probes whose fields show whether data, references and parent notices arrive
// where they should. The tests act and assert directly, without stepping a frame, so the effects
// they check must be complete when the call returns. Many cases turn on the gap between an
// object's own active flag and its state under inactive parents. Calls that are expected to be
// refused run while a LogCapture is in scope, so the message can be asserted too.
class HierarchyTest : public testsupport::EngineFixture {};

// Component that can be copied. Deriving from Cloneable with its own type lets Instantiate make a
// new Counter with the same fields; the message test also uses value as a hit counter.
class Counter : public engine::Cloneable<Counter> {
public:
    int value = 0;
    engine::Ref<GameObject> target;  // points inside its own tree
    // Copying alone would leave target on the template's object. The map swaps it for the matching
    // object in the new tree, so a copy refers to its own label.
    void RemapReferences(const engine::CloneMap& map) override { target = map.Map(target); }
    // The leading space matters: the text is appended straight after the component name and its
    // flags in the tree dump.
    void Dump(std::ostream& out) const override { out << " value=" << value; }
};

// Derives from Component directly and not through Cloneable, so Instantiate has no way to copy it:
// it is left out of the copy and a warning names the type.
class NotCopyable : public engine::Component {};

// A derived transform like a UI one.
class WideTransform : public engine::Cloneable<WideTransform, engine::Transform> {
public:
    // Exists in the derived class alone, so finding 50 in a copy proves that the whole
    // WideTransform was copied and not just its Transform part.
    float width = 0;
    int parentChanges = 0;
    bool lastWorldPositionStays = false;

protected:
    // Stores the flag of the latest notice and counts the notices, so a test can tell a repeated
    // call from a missing one.
    void OnParentChanged(bool worldPositionStays) override {
        ++parentChanges;
        lastWorldPositionStays = worldPositionStays;
    }
};

// Tree: Canvas has Panel (index 0) and Hidden (index 1); Button sits under Panel and Deep under
// Hidden. Deactivating Hidden makes Deep inactive through its parent alone, which separates the
// lookups that skip inactive objects from those that do not.
TEST_F(HierarchyTest, FindByNamePathIndexAndActiveDescendants) {
    auto* root = GameObject::Create("Canvas");
    auto* panel = GameObject::Create("Panel", root->transform());
    auto* button = GameObject::Create("Button", panel->transform());
    auto* hidden = GameObject::Create("Hidden", root->transform());
    GameObject::Create("Deep", hidden->transform());
    hidden->SetActive(false);

    EXPECT_EQ(root->FindChild("Panel/Button"), button);
    EXPECT_EQ(root->FindChild("Panel"), panel);
    EXPECT_EQ(root->FindChild("Panel/Missing"), nullptr);
    EXPECT_EQ(root->FindChild(""), nullptr);
    EXPECT_NE(root->FindChild("Hidden/Deep"), nullptr) << "path lookups see inactive children";
    // A descendant search goes by bare name at any depth and skips inactive branches unless the
    // second argument is true.
    EXPECT_EQ(root->FindInDescendants("Deep"), nullptr);
    EXPECT_NE(root->FindInDescendants("Deep", true), nullptr);
    EXPECT_EQ(root->FindInDescendants("Button"), button);
    EXPECT_EQ(root->GetChild(1), hidden);
    // Counts direct children, so Button and Deep are not included.
    EXPECT_EQ(root->childCount(), 2);
    {
        testsupport::LogCapture capture(true);
        // The valid indexes are 0 and 1. One past the end and a negative index both return null
        // and log one error apiece.
        EXPECT_EQ(root->GetChild(2), nullptr);
        EXPECT_EQ(root->GetChild(-1), nullptr);
        EXPECT_EQ(capture.Count(engine::LogType::Error), 2u);
    }
    // A global lookup takes a bare name, a path that starts at a root object, or the same path
    // with a leading slash.
    EXPECT_EQ(GameObject::Find("Button"), button);
    EXPECT_EQ(GameObject::Find("Canvas/Panel/Button"), button);
    EXPECT_EQ(GameObject::Find("/Canvas/Panel"), panel);
    EXPECT_EQ(GameObject::Find("Deep"), nullptr) << "global find sees active objects only";
    EXPECT_FALSE(hidden->activeInHierarchy());
    // Deep's own flag was not touched; it is inactive just because Hidden is. Reactivating Hidden
    // would therefore bring it back.
    EXPECT_TRUE(hidden->FindChild("Deep")->activeSelf());
    EXPECT_FALSE(hidden->FindChild("Deep")->activeInHierarchy());
}

TEST_F(HierarchyTest, SetParentKeepsOrChangesWorldPositionAndRefusesCycles) {
    auto* a = GameObject::Create("a");
    a->transform()->SetLocalPosition({10, 0, 0});
    a->transform()->SetLocalScale({2, 2, 2});
    auto* b = GameObject::Create("b");
    b->transform()->SetLocalPosition({1, 1, 0});

    // With true the world position stays and the local one is recomputed by undoing the parent's
    // offset and scale: x is (1 - 10) / 2 = -4.5 and y is 1 / 2 = 0.5.
    b->transform()->SetParent(a->transform(), true);
    EXPECT_TRUE(engine::Approximately(b->transform()->position(), {1, 1, 0}));
    EXPECT_TRUE(engine::Approximately(b->transform()->localPosition(), {-4.5f, 0.5f, 0}));

    auto* c = GameObject::Create("c");
    c->transform()->SetLocalPosition({1, 1, 0});
    // With false the local values stay and the object moves in the world: x is 10 + 2 * 1 = 12 and
    // y is 0 + 2 * 1 = 2.
    c->transform()->SetParent(a->transform(), false);
    EXPECT_TRUE(engine::Approximately(c->transform()->position(), {12, 2, 0}));

    // The scaled offset (2, 2) turned by 90 degrees about z becomes (-2, 2), so c lands at (10 -
    // 2, 2) = (8, 2). The child's world position follows the parent without any call on the child.
    a->transform()->SetLocalEulerAngles({0, 0, 90});
    EXPECT_TRUE(engine::Approximately(c->transform()->position(), {8, 2, 0}));
    EXPECT_TRUE(engine::Approximately(c->transform()->InverseTransformPoint(c->transform()->position()), {0, 0, 0}));

    testsupport::LogCapture capture(true);
    // c is already a child of a, so this would close a loop, as would making a its own parent.
    // Both are refused with an error and a stays a root.
    a->transform()->SetParent(c->transform());
    a->transform()->SetParent(a->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_EQ(capture.Count(engine::LogType::Error), 2u);
}

TEST_F(HierarchyTest, SiblingOrderAndActivationFollowTheParent) {
    auto* p = GameObject::Create("p");
    auto* x = GameObject::Create("x", p->transform());
    auto* y = GameObject::Create("y", p->transform());
    auto* z = GameObject::Create("z", p->transform());
    // The order goes from x, y, z to z, x, y, which moves x from index 0 to 1.
    z->transform()->SetAsFirstSibling();
    EXPECT_EQ(p->GetChild(0), z);
    EXPECT_EQ(x->transform()->GetSiblingIndex(), 1);
    // An index past the end is clamped to the last place, giving z, y, x.
    x->transform()->SetSiblingIndex(99);
    EXPECT_EQ(p->GetChild(2), x);
    EXPECT_EQ(y->transform()->GetSiblingIndex(), 1);

    auto* other = GameObject::Create("other");
    other->SetActive(false);
    // y takes on the inactive state of its new parent while its own flag stays true, so detaching
    // it below makes it active again.
    y->transform()->SetParent(other->transform());
    EXPECT_FALSE(y->activeInHierarchy());
    EXPECT_TRUE(y->activeSelf());
    y->transform()->SetParent(nullptr);
    EXPECT_TRUE(y->activeInHierarchy());
    // An object that loses its parent is appended at the end of the root list, behind p and other.
    EXPECT_EQ(GameObject::RootObjects().back(), y);
}

TEST_F(HierarchyTest, GetComponentFamily) {
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child", root->transform());
    auto* inactive = GameObject::Create("inactive", root->transform());
    inactive->SetActive(false);
    auto* onChild = child->AddComponent<Counter>();
    auto* onInactive = inactive->AddComponent<Counter>();
    // GetComponent looks at the object itself and does not descend, so the Counter on the child is
    // not found from the root.
    EXPECT_EQ(root->GetComponent<Counter>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Counter>(), onChild);
    EXPECT_EQ(root->GetComponentsInChildren<Counter>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Counter>(true).size(), 2u);
    // A parent search starts at the component's own object, even an inactive one, so the first
    // match is that object's transform and not the root's.
    EXPECT_EQ(onInactive->GetComponentInParent<engine::Transform>(), inactive->transform());
    EXPECT_EQ(child->GetComponentInParent<Counter>(), onChild);
    EXPECT_EQ(child->GetComponent<engine::Transform>(), child->transform());
    EXPECT_EQ(onChild->transform(), child->transform());
    EXPECT_EQ(onChild->TypeName(), "Counter");
    EXPECT_EQ(onChild->name(), "child");
}

// The search climbs from leaf through mid to top and stops at the first component that registered
// the name. The increments of 1 and 10 show which operation ran.
TEST_F(HierarchyTest, SendMessageUpwardsRunsTheNearestRegisteredOperation) {
    auto* top = GameObject::Create("top");
    auto* mid = GameObject::Create("mid", top->transform());
    auto* leaf = GameObject::Create("leaf", mid->transform());
    auto* topCounter = top->AddComponent<Counter>();
    auto* midCounter = mid->AddComponent<Counter>();
    topCounter->RegisterOperation("OnClickClose", [topCounter] { topCounter->value += 1; });
    topCounter->RegisterOperation("OnRefresh", [topCounter] { topCounter->value += 10; });
    midCounter->RegisterOperation("OnClickClose", [midCounter] { midCounter->value += 1; });

    EXPECT_TRUE(leaf->SendMessageUpwards("OnClickClose"));
    EXPECT_EQ(midCounter->value, 1);
    EXPECT_EQ(topCounter->value, 0);
    // mid has a Counter but did not register this name, so the search passes it and reaches top.
    EXPECT_TRUE(leaf->SendMessageUpwards("OnRefresh"));
    EXPECT_EQ(topCounter->value, 10);
    testsupport::LogCapture capture;
    EXPECT_FALSE(leaf->SendMessageUpwards("Nobody"));
    EXPECT_TRUE(capture.Lines().empty()) << "silent when nobody registered the name";
}

TEST_F(HierarchyTest, InstantiateCopiesTheTreeWithCloneSuffixAndRemapsReferences) {
    testsupport::LogCapture capture(true);
    auto* tpl = GameObject::Create("Item");
    tpl->SetTag("Cell");
    auto* label = GameObject::Create("Label", tpl->transform());
    label->transform()->SetLocalPosition({3, 4, 0});
    auto* counter = tpl->AddComponent<Counter>();
    counter->value = 7;
    counter->target = label;
    tpl->AddComponent<NotCopyable>();
    auto* parent = GameObject::Create("List");

    // Copies the template with its children under the given parent. Name, tag, local position and
    // component fields are carried over, while the objects and instance ids are new.
    auto* copy = engine::Instantiate(tpl, parent->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Item(Clone)");
    EXPECT_EQ(copy->tag(), "Cell");
    EXPECT_EQ(copy->parent(), parent);
    auto* copiedLabel = copy->FindChild("Label");
    ASSERT_NE(copiedLabel, nullptr);
    EXPECT_NE(copiedLabel, label);
    EXPECT_EQ(copiedLabel->transform()->localPosition(), (Vector3{3, 4, 0}));
    auto* copiedCounter = copy->GetComponent<Counter>();
    ASSERT_NE(copiedCounter, nullptr);
    EXPECT_NE(copiedCounter, counter);
    EXPECT_EQ(copiedCounter->value, 7);
    EXPECT_EQ(copiedCounter->target.get(), copiedLabel);
    EXPECT_EQ(copy->GetComponent<NotCopyable>(), nullptr);
    EXPECT_TRUE(capture.Contains("NotCopyable", engine::LogType::Warning));
    EXPECT_NE(copiedCounter->GetInstanceID(), counter->GetInstanceID());

    // Instantiating a component copies the whole object that owns it and returns the matching
    // component in the copy.
    auto* viaComponent = engine::Instantiate(counter);
    ASSERT_NE(viaComponent, nullptr);
    EXPECT_EQ(viaComponent->gameObject()->name(), "Item(Clone)");
    // The cast picks the GameObject overload, since a bare nullptr has no type to choose by. A
    // null template gives null back.
    EXPECT_EQ(engine::Instantiate(static_cast<GameObject*>(nullptr)), nullptr);
}

TEST_F(HierarchyTest, DerivedTransformsReplaceTheBaseOneAndSurviveCopies) {
    auto* ui = GameObject::CreateWith<WideTransform>("Panel");
    ASSERT_NE(dynamic_cast<WideTransform*>(ui->transform()), nullptr);
    auto* plain = GameObject::Create("Text", ui->transform());
    auto* grandchild = GameObject::Create("Icon", plain->transform());
    plain->transform()->SetLocalPosition({1, 2, 0});
    engine::Ref<engine::Transform> oldRef(plain->transform());

    // Swaps the transform in place: parent, child index, children and local position move to the
    // new one. The old transform is destroyed, so pointers to it must be fetched again; the Ref
    // taken above reads null.
    auto* wide = plain->ReplaceTransform<WideTransform>();
    wide->width = 50;
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(plain->transform(), wide);
    EXPECT_EQ(wide->parent(), ui->transform());
    EXPECT_EQ(ui->GetChild(0), plain);
    EXPECT_EQ(grandchild->transform()->parent(), wide);
    EXPECT_EQ(wide->localPosition(), (Vector3{1, 2, 0}));

    auto* copy = engine::Instantiate(ui);
    auto* copiedWide = dynamic_cast<WideTransform*>(copy->FindChild("Text")->transform());
    ASSERT_NE(copiedWide, nullptr);
    EXPECT_EQ(copiedWide->width, 50);
    EXPECT_NE(copy->FindChild("Text/Icon"), nullptr);

    wide->SetParent(nullptr);
    // The count is 1 after this first move, so neither creating wide nor taking over the old
    // parent raised a notice. The flag shows that worldPositionStays defaults to true.
    EXPECT_EQ(wide->parentChanges, 1);
    EXPECT_TRUE(wide->lastWorldPositionStays);
    wide->SetParent(ui->transform(), false);
    EXPECT_EQ(wide->parentChanges, 2);
    EXPECT_FALSE(wide->lastWorldPositionStays);
    wide->SetParent(ui->transform(), true);  // no move: no notice
    EXPECT_EQ(wide->parentChanges, 2);
}

// Nesting adds two spaces per level, so Child is indented by two and UnderOff by four. UnderOff is
// marked with its parent's state because its own flag is still on.
TEST_F(HierarchyTest, DumpShowsNamesFlagsAndComponents) {
    auto* root = GameObject::Create("Root");
    auto* child = GameObject::Create("Child", root->transform());
    child->AddComponent<Counter>()->value = 3;
    auto* off = GameObject::Create("Off", root->transform());
    GameObject::Create("UnderOff", off->transform());
    off->SetActive(false);
    child->GetComponent<Counter>()->SetEnabled(false);
    std::ostringstream out;
    engine::Engine::DumpTree(out);
    const std::string text = out.str();
    EXPECT_NE(text.find("+ Root [active]"), std::string::npos) << text;
    EXPECT_NE(text.find("  + Child [active]"), std::string::npos) << text;
    EXPECT_NE(text.find("- Counter (disabled) value=3"), std::string::npos) << text;
    EXPECT_NE(text.find("  + Off [inactive]"), std::string::npos) << text;
    EXPECT_NE(text.find("    + UnderOff [inactive, parent inactive]"), std::string::npos) << text;
    // Searching backwards from position 0 can match at the very start alone, so this is a
    // starts-with test.
    EXPECT_EQ(text.rfind("Scene \"\"", 0), 0u) << text;
}

}  // namespace
