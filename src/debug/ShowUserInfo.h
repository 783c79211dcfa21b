// ShowUserInfo, TestBtn, TestBtn2, PacketTest and TestEditBtnBoolShow: the smallest test components. The
// handlers of ShowUserInfo are registered by nothing; TestBtn resets its button's look when the pointer
// leaves; the others hold fields only. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "net/Package.h"

namespace bingo {

class ShowUserInfo : public engine::Cloneable<ShowUserInfo> {
public:
    engine::Ref<engine::Text> nameText, coinText1, coinText2, coinText3;

    ShowUserInfo() { SetReceivesUpdates(false); }
    ShowUserInfo(const ShowUserInfo&) = default;
    void RemapReferences(const engine::CloneMap& map) override;

    // From the read position: a 32-bit integer, a 16-bit integer and a string; a message that does not
    // hold them is logged.
    void Command_Login(const PackagePtr& pack);
    void Command_Login2(const PackagePtr& pack);
};

class TestBtn : public engine::Cloneable<TestBtn>, public engine::IPointerExitHandler, public engine::IPointerEnterHandler {
public:
    engine::Ref<engine::Button> button;

    TestBtn() { SetReceivesUpdates(false); }
    TestBtn(const TestBtn&) = default;
    void RemapReferences(const engine::CloneMap& map) override { button = map.Map(button); }
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnPointerEnter(engine::PointerEventData&) override {}

protected:
    void Start() override;
};

// A button whose state drawing is the plain button's.
class TestBtn2 : public engine::Cloneable<TestBtn2, engine::Button> {};

class PacketTest : public engine::Cloneable<PacketTest> {
public:
    PacketTest() { SetReceivesUpdates(false); }
};

class TestEditBtnBoolShow : public engine::Cloneable<TestEditBtnBoolShow> {
public:
    engine::Ref<engine::GameObject> testEditBtn;
    TestEditBtnBoolShow() { SetReceivesUpdates(false); }
    TestEditBtnBoolShow(const TestEditBtnBoolShow&) = default;
    void RemapReferences(const engine::CloneMap& map) override { testEditBtn = map.Map(testEditBtn); }
};

}  // namespace bingo
