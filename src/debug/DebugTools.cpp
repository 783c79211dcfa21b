// The test tools' component types for scenes and view templates.
#include "debug/DebugTools.h"

#include "debug/FBInvitation.h"
#include "debug/ImageTest.h"
#include "debug/JumpToReady.h"
#include "debug/ShowUserInfo.h"
#include "debug/StringToClass.h"
#include "debug/TestDic.h"
#include "debug/TestEditBtnControl.h"
#include "debug/TestInOut.h"
#include "debug/TestJson.h"
#include "debug/TestRefreshActive.h"
#include "debug/TestTableView.h"
#include "debug/Testpack.h"
#include "debug/TestRecordCommonAwardCardInfo.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/ui/Selectable.h"

namespace bingo {

// Makes the test components known to the engine's component type registry under text names, so
// scenes and view templates can carry them. Each Define call pairs a C++ type with its name and,
// where the type has fields to fill, a function that lists them as pairs of field name and member
// pointer. All of it runs inside the initialiser of one local static, so repeated calls do nothing
// more. Registration has to happen before a template that uses these names is loaded.
void DebugTools::RegisterViewTypes() {
    // The language runs a local static's initialiser once, even if several threads arrive
    // together, and later calls skip it. If a Define call threw, the static would stay
    // uninitialised and the next call would start again from the first type.
    static const bool kOnce = [] {
        // The text name is independent of the C++ name. Renaming the class leaves templates
        // working as long as this string stays; changing the string cuts off templates that use
        // the old one.
        engine::ComponentTypes::Define<TestEditBtnControl>("TestEditBtnControl", [](auto& t) {
            using C = TestEditBtnControl;
            // The word "template" is required because t has a deduced type: without it the
            // compiler would read the "<" after Reference as a less-than sign. The same holds for
            // every Reference and Member call below.
            t.template Reference<engine::InputField>("expField", &C::expField);
            t.template Reference<engine::InputField>("ticketField", &C::ticketField);
            t.template Reference<engine::InputField>("itemField", &C::itemField);
            t.template Reference<engine::InputField>("itemNumField", &C::itemNumField);
            t.template Reference<engine::InputField>("addBallTimesField", &C::addBallTimesField);
            t.template Reference<engine::Dropdown>("HardLevelDropDown", &C::HardLevelDropDown);
            t.template Reference<engine::InputField>("changeUserLayer", &C::changeUserLayer);
            // This entry refers to a whole game object, while its neighbours refer to a component
            // such as a button or text.
            t.template Reference<engine::GameObject>("TestEditBgImage", &C::TestEditBgImage);
            t.template Reference<engine::Text>("userInfoText", &C::userInfoText);
            t.template Reference<engine::Button>("sureBtn", &C::sureBtn);
            t.template Reference<engine::Button>("closeBtn", &C::closeBtn);
            t.template Reference<engine::Button>("clearFaceBook", &C::clearFaceBook);
            t.template Reference<engine::Button>("openWSJ", &C::openWSJ);
            t.template Reference<engine::Button>("ClearAB_Btn", &C::ClearAB_Btn);
            t.template Reference<engine::Button>("RewardDebugViewBtn", &C::RewardDebugViewBtn);
            t.template Reference<engine::Button>("AdsDubugViewBtn", &C::AdsDubugViewBtn);
            t.template Reference<engine::Button>("LoadInterstitialBtn", &C::LoadInterstitialBtn);
            t.template Reference<engine::Button>("LongDynamicLinkBtn", &C::LongDynamicLinkBtn);
            t.template Reference<engine::Button>("ShortDynamicLincBtn", &C::ShortDynamicLincBtn);
            t.template Reference<engine::Button>("RecordCommonAwardCardInfo_Btn", &C::RecordCommonAwardCardInfo_Btn);
            t.template Reference<engine::Button>("GoMainLineButton", &C::GoMainLineButton);
            t.template Reference<engine::Button>("GoDecorationSystemButton", &C::GoDecorationSystemButton);
            t.template Reference<engine::Button>("GoTargetSystemButton", &C::GoTargetSystemButton);
        });
        // A null second argument is used for types that list no template fields; only the name is
        // registered.
        engine::ComponentTypes::Define<TestRecordCommonAwardCardInfo>("TestRecordCommonAwardCardInfo", nullptr);
        engine::ComponentTypes::Define<JumpToReady>("JumpToReady", [](auto& t) {
            t.template Reference<engine::Button>("JumpBtn", &JumpToReady::JumpBtn);
        });
        engine::ComponentTypes::Define<TestInOut>("TestInOut", [](auto& t) {
            t.template Reference<engine::Button>("inBtn", &TestInOut::inBtn);
            t.template Reference<engine::Button>("outBtn", &TestInOut::outBtn);
        });
        engine::ComponentTypes::Define<TestRefreshActive>("TestRefreshActive", [](auto& t) {
            t.template Reference<engine::Button>("btn", &TestRefreshActive::btn);
        });
        engine::ComponentTypes::Define<TestTableView>("TestTableView", [](auto& t) {
            // The target of a reference need not be an engine type: BaseTableView is found without
            // the engine prefix.
            t.template Reference<BaseTableView>("baseTableView", &TestTableView::baseTableView);
        });
        engine::ComponentTypes::Define<StringToClass>("StringToClass", nullptr);
        engine::ComponentTypes::Define<Testpack>("Testpack", nullptr);
        engine::ComponentTypes::Define<TestJson>("TestJson", nullptr);
        // The registered name separates the scope with a dot where C++ uses "::", so templates
        // must write "Test.TestDic".
        engine::ComponentTypes::Define<Test::TestDic>("Test.TestDic", nullptr);
        engine::ComponentTypes::Define<FBInvitation>("FBInvitation", [](auto& t) {
            t.template Reference<engine::Button>("btn1", &FBInvitation::btn1);
            t.template Reference<engine::Button>("btn2", &FBInvitation::btn2);
            t.template Reference<engine::Button>("btn3", &FBInvitation::btn3);
        });
        engine::ComponentTypes::Define<ImageTest>("ImageTest", [](auto& t) {
            t.template Reference<engine::Image>("leftImage", &ImageTest::leftImage);
            t.template Reference<engine::Image>("rightImage", &ImageTest::rightImage);
            // The textures are shared pointers to assets, not references to objects in the scene,
            // so they go through Member with the full field type. The two images above use
            // Reference.
            t.template Member<std::shared_ptr<engine::Texture2D>>("leftTexture", &ImageTest::leftTexture);
            t.template Member<std::shared_ptr<engine::Texture2D>>("rightTexture", &ImageTest::rightTexture);
        });
        engine::ComponentTypes::Define<ShowUserInfo>("ShowUserInfo", [](auto& t) {
            t.template Reference<engine::Text>("nameText", &ShowUserInfo::nameText);
            t.template Reference<engine::Text>("coinText1", &ShowUserInfo::coinText1);
            t.template Reference<engine::Text>("coinText2", &ShowUserInfo::coinText2);
            t.template Reference<engine::Text>("coinText3", &ShowUserInfo::coinText3);
        });
        // TestBtn, TestBtn2, PacketTest and TestEditBtnBoolShow have no header of their own name
        // in the include list; their declarations arrive through the other headers, so dropping an
        // include that looks unneeded can break these lines.
        engine::ComponentTypes::Define<TestBtn>("TestBtn", [](auto& t) {
            t.template Reference<engine::Button>("button", &TestBtn::button);
        });
        engine::ComponentTypes::Define<TestBtn2>("TestBtn2", nullptr);
        engine::ComponentTypes::Define<PacketTest>("PacketTest", nullptr);
        engine::ComponentTypes::Define<TestEditBtnBoolShow>("TestEditBtnBoolShow", nullptr);
        // The value carries no information; the lambda returns something only so that the static
        // has an initialiser.
        return true;
    }();
    (void)kOnce;
}

}  // namespace bingo
