// The rich text element, the colour forms and the widgets as the scripts drive them: link callbacks
// registered from Lua and called with "999" by clicks injected through the event system, onHrefClick,
// the parsers, the underline layer and the widgets' fields.
#include "support/lua/ScriptCalls.h"
#include "support/ui/RichTextFixture.h"

#include "lua/LuaEnv.h"
#include "lua/LuaStack.h"
#include "support/LogCapture.h"
#include "ui/ClickIntervalTime.h"
#include "ui/EmojiText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the bindings from both ends: Lua chunks set up components and record callbacks in
// globals, then C++ injects clicks, advances frames and compares component state with values
// evaluated back from Lua. Globals made by one chunk stay usable in later chunks and Eval calls of
// the same test. Objects made in C++ are found from Lua by name, so the name must be set before
// the chunk runs.
class RichUiBindingsTest : public luatest::WithScripts<richtext::RichTextFixture> {
protected:
};

TEST_F(RichUiBindingsTest, AScriptsLinkCallbackGetsTheEventIdOfEachClickedLine) {
    bingo::EmojiText* line = MakeLine();
    ASSERT_TRUE(line);
    line->gameObject()->SetName("ChatLine");
    Run(R"(
        calls, clicked = {}, {}
        line = GameObject.Find("ChatLine"):GetComponent("EmojiText")
        line:AddClickListener(999, function(id) calls[#calls + 1] = id end)
        line:AddClickListener(7, function(id) calls[#calls + 1] = "seven " .. id end)
        line.onHrefClick:AddListener(function(text) clicked[#clicked + 1] = text end)
        line.text = "see <#H&buy the gold pack now> <#H&x&7>"
    )");
    // The frame must run before the click rectangles are read, because the text was only just
    // assigned.
    Step();
    const auto& links = line->currentTagParser()->HrefInfos();
    ASSERT_EQ(links.size(), 2u);
    ASSERT_EQ(links[0].ClickRects.size(), 2u);  // it wraps
    ClickAt(line, links[0].ClickRects[0].center());
    ClickAt(line, links[0].ClickRects[1].center());
    ASSERT_EQ(links[1].ClickRects.size(), 1u);
    ClickAt(line, links[1].ClickRects[0].center());
    EXPECT_EQ(Eval<int>("#calls"), 3);
    // The first link carries no id of its own and reports 999, while the second names 7. Both
    // rectangles of the wrapped link give the same id, so three clicks make three calls.
    EXPECT_EQ(Eval<std::string>("calls[1]"), "999");
    EXPECT_EQ(Eval<std::string>("calls[2]"), "999");
    EXPECT_EQ(Eval<std::string>("calls[3]"), "seven 7");
    EXPECT_EQ(Eval<std::string>("clicked[1]"), "buy the gold pack now");
    EXPECT_EQ(Eval<std::string>("clicked[3]"), "x");
    EXPECT_EQ(Eval<std::string>("line.text"), "see <#H&buy the gold pack now> <#H&x&7>");
    EXPECT_GT(Eval<float>("line.preferredWidth"), 150);
    EXPECT_FALSE(Eval<bool>("line:CheckIsNewCalculateWay()"));

    // The underline layer takes the records a script gives it.
    Run(R"(
        local info = HrefInfo()
        info.ClickRects = { Rect(1, 2, 30, 10) }
        line.gameObject:GetComponentInChildren("EmojiTextHref"):SetHrefInfoAndLineHeight({ info }, 2)
    )");
    Step();
    auto* underlines = line->gameObject()->GetComponentInChildren<bingo::EmojiTextHref>();
    ASSERT_EQ(underlines->mesh().vertices.size(), 4u);
    // The corner is x 1 + 30 = 31 and y 2 + 2 = 4: the line height passed in sets the thickness,
    // not the rectangle's height of 10.
    EXPECT_EQ(underlines->mesh().vertices[2].position, (engine::Vector3{31, 4, 0}));
}

TEST_F(RichUiBindingsTest, ScriptsReachTheParsersColoursAndWidgets) {
    Run(R"(
        p = NewVersionTagParser()
        p.InputText = "<b>ab</b><#H&go&12><#E&20&smile>"
        o = OldVersionTagParser()
        o.InputText = "<b>ab</b><#H&go&12>"
    )");
    EXPECT_EQ(Eval<std::string>("p.ActuallyText"), "<b>ab</b>go<quad size=20 />");
    EXPECT_EQ(Eval<std::string>("p._parseTextBuilder"), "ab<#H&go&12><#E&20&smile>");
    // This parser counts positions without the bold tags: "ab" puts the link at 2, and "abgo" puts
    // the emoji at 4.
    EXPECT_EQ(Eval<int>("p.HrefInfos[1].Index"), 2);
    EXPECT_EQ(Eval<int>("p.HrefInfos[1].EventId"), 12);
    EXPECT_EQ(Eval<int>("p.EmojiInfos[1].Index"), 4);
    EXPECT_EQ(Eval<std::string>("p.EmojiInfos[1].EmojiName"), "smile");
    // The old parser counts the tags too: 3 + 2 + 4 characters of "<b>ab</b>" give 9.
    EXPECT_EQ(Eval<int>("o.HrefInfos[1].Index"), 9);
    EXPECT_EQ(Eval<std::string>("Consts.TagSplitChar"), "&");
    EXPECT_EQ(Eval<std::string>("MyColor.EncodeColor(Color(0, 0.5, 1, 1))"), "0080FF");
    // White with full alpha sets all 32 bits, which reads as -1 in a signed int.
    EXPECT_EQ(Eval<int>("MyColor.ColorToInt(Color(1, 1, 1, 1))"), -1);
    EXPECT_EQ(Eval<std::string>("MyColor.DecimalToHex(255)"), "0000FF");

    engine::GameObject* go = engine::GameObject::CreateWith<engine::RectTransform>("Spin");
    go->AddComponent<engine::Button>();
    go->AddComponent<bingo::ClickIntervalTime>();
    Run(R"(
        local rest = GameObject.Find("Spin"):GetComponent("ClickIntervalTime")
        rest.SetIntervalTime = 2
        rest:BtnClick()
    )");
    EXPECT_FALSE(go->GetComponent<engine::Button>()->enabled());
    StepSeconds(1.5f);
    EXPECT_FALSE(go->GetComponent<engine::Button>()->enabled());
    // 1.5 + 0.6 = 2.1 seconds have now passed, just beyond the interval of 2.
    StepSeconds(0.6f);
    EXPECT_TRUE(go->GetComponent<engine::Button>()->enabled());
}

}  // namespace
