// The input field scaler as the scripts use it, on the view template read from a file: typed text grows
// the field, RefreshTablePostion reports the edited line through the fields, and the measures and
// generation settings are readable.
#include "support/lua/LuaTestFixture.h"

#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"

#include <fstream>
#include <sstream>

namespace bingotest {
namespace {

class InputFieldScalerScript : public LuaTest {
protected:
    // Builds the panel from the JSON view file and leaves "panel", "field" and "scaler" as Lua
    // globals for the tests. If the file cannot be opened the text is empty, and json::parse
    // throws, so the test fails here and not at a later check. The template itself is a local;
    // only the object instantiated from it is used afterwards.
    InputFieldScalerScript() {
        engine::Device::SetScreenSize(800, 600);
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        std::ifstream in(std::string(BINGO_FIXTURES_DIR) + "/ui/InputFieldScaler.view.json");
        std::stringstream text;
        text << in.rdbuf();
        engine::ViewTemplate view(nlohmann::json::parse(text.str()), nullptr);
        bingo::lua::Push(L(), engine::Instantiate(&view));
        lua_setglobal(L(), "panel");
        Run(R"(
            field = panel.transform:Find("Scroll/Viewport/Content/Field").gameObject
            scaler = field:GetComponent("InputFieldScaler2")
        )");
    }
};

TEST_F(InputFieldScalerScript, AScriptReadsTheEditedLineAndTheMeasures) {
    EXPECT_TRUE(Eval<bool>("scaler.codeArr == nil and #scaler.lastDataArray == 0 and scaler.editCodeIndex == 0"));
    EXPECT_TRUE(Eval<bool>("scaler.fixedWidth and scaler.keepInitWidthSize and scaler.priority == 1 and scaler.fontSize == 40"));
    EXPECT_TRUE(Eval<bool>("scaler.minWidth == -1 and scaler.flexibleHeight == -1 and scaler.layoutPriority == 1"));

    // The order matters: the field is activated and a frame is stepped before text is typed, and
    // another frame passes before the text and the sizes are read.
    Run("scaler.inputField:ActivateInputField()");
    Step();
    engine::Input::TypeText("one\ntwo");
    Step();
    EXPECT_EQ(Eval<std::string>("scaler.text"), "one\ntwo");
    // 4 * 57.5 = 230, which is the offsetHeight of 2 * 57.5 = 115 plus the two typed lines at 57.5
    // each.
    EXPECT_FLOAT_EQ(Eval<float>("scaler.rectTransform.rect.height"), 4 * 57.5f);
    EXPECT_FLOAT_EQ(Eval<float>("scaler.preferredHeight"), 4 * 57.5f);
    EXPECT_FLOAT_EQ(Eval<float>("scaler.offsetHeight"), 2 * 57.5f);  // the first text's own height
    EXPECT_FLOAT_EQ(Eval<float>("scaler.preferredWidth"), 300);
    // The generation settings carry a font size of 50, although scaler.fontSize reads 40, so the
    // two must not be taken for one another.
    EXPECT_EQ(Eval<int>("scaler:GetTextGenerationSettings(Vector2(0, 0)).fontSize"), 50);
    Run("g = scaler.generatorForLayout g:Populate(scaler.text, scaler:GetTextGenerationSettings(Vector2(0, 0)))");
    EXPECT_EQ(Eval<int>("g.lineCount"), 2);

    // Each call is compared with the lines left by the one before. The second changes "b" to "B"
    // and adds a final line break; the third changes only "c" to "C", so the edited line is index
    // 2, counted from 0. The final line break is why lastDataArray ends with an empty fourth
    // entry.
    Run(R"(
        local y = scaler.scrollRect.content.position.y
        scaler:RefreshTablePostion("a\nb\nc", 100, y)
        scaler:RefreshTablePostion("a\nB\nc\n", 100, y)
        scaler:RefreshTablePostion("a\nB\nC\n", 100, y)
    )");
    EXPECT_EQ(Eval<int>("scaler.editCodeIndex"), 2);
    EXPECT_EQ(Eval<std::vector<std::string>>("scaler.lastDataArray"), (std::vector<std::string>{"a", "B", "C", ""}));
    EXPECT_TRUE(Eval<bool>("scaler:isTheSame({'x'}, {'x'}) and not scaler:isTheSame({'x'}, {'y'})"));
    // The isTheSame calls above also move editCodeIndex: it was 2 before them and is now 0, the
    // index of the line where {'x'} and {'y'} differ. Read the index before making such a
    // comparison.
    EXPECT_EQ(Eval<int>("scaler.editCodeIndex"), 0);
}

}  // namespace
}  // namespace bingotest
