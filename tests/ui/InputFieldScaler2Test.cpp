// The input field scaler on a view template read from a file, with text typed through engine::Input: the
// set-up at creation, the field's height and the scroll view's content following the text, the scroll to
// the bottom once the text outgrows the view, the width rules, the edited-line comparison and its shared
// lists, and one subscription however often the scaler is activated.
#include "ui/InputFieldScaler2.h"

#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bingo::InputFieldScaler2;
using engine::Input;
using engine::RectTransform;
using Lines = std::vector<std::string>;

// One line of the fixture's text at the font size the scaler sets (50 x the default line height 1.15).
constexpr float kLine = 57.5f;

class InputFieldScaler2Test : public testsupport::EngineFixture {
protected:
    InputFieldScaler2Test() {
        engine::Device::SetScreenSize(800, 600);
        engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }

    // Builds the view, with the scaler's entry changed by patch first.
    void Load(const std::function<void(nlohmann::json&)>& patch = {}) {
        std::ifstream in(std::string(BINGO_FIXTURES_DIR) + "/ui/InputFieldScaler.view.json");
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json doc = nlohmann::json::parse(text.str());
        nlohmann::json& field = doc["children"][0]["children"][0]["children"][0]["children"][0];
        if (patch) patch(field["components"][2]);
        engine::ViewTemplate view(doc, nullptr);
        engine::GameObject* panel = engine::Instantiate(&view);
        engine::Transform* fieldTransform = panel->transform()->Find("Scroll/Viewport/Content/Field");
        scaler = fieldTransform->gameObject()->GetComponent<InputFieldScaler2>();
        input = fieldTransform->gameObject()->GetComponent<engine::InputField>();
        scroll = panel->transform()->Find("Scroll")->gameObject()->GetComponent<engine::ScrollRect>();
        own = static_cast<RectTransform*>(fieldTransform);
    }

    void Type(const std::string& text) {
        Input::TypeText(text);
        Step();
    }

    float ContentHeight() const { return scroll->content->rect().height; }

    InputFieldScaler2* scaler = nullptr;
    engine::InputField* input = nullptr;
    engine::ScrollRect* scroll = nullptr;
    RectTransform* own = nullptr;
    testsupport::LogCapture log{true};
};

TEST_F(InputFieldScaler2Test, AFixedWidthFieldGrowsDownwardsAndTheContentFollows) {
    Load();
    // At creation: both texts at 50, multi-line input, the size remembered and the height of no text.
    EXPECT_EQ(input->textComponent->fontSize(), 50);
    EXPECT_EQ(static_cast<engine::Text*>(input->placeholder.get())->fontSize(), 50);
    EXPECT_EQ(input->lineType, engine::InputField::LineType::MultiLineNewline);
    EXPECT_FLOAT_EQ(scaler->originalSize.x, 300);
    EXPECT_FLOAT_EQ(scaler->originalSize.y, 60);
    EXPECT_FLOAT_EQ(own->rect().height, 0);
    EXPECT_EQ(scaler->layoutPriority(), 1);
    EXPECT_FLOAT_EQ(engine::LayoutUtility::GetPreferredWidth(own), 300);  // the layout system reads the scaler

    input->ActivateInputField();
    Step();
    // The extra height is the first text's own height; each line adds one more. Twelve letters wrap at
    // the text's 280 pixels.
    const struct {
        const char* typed;
        float height;
        bool scrolledToBottom;
    } steps[] = {
        {"ab", kLine + kLine, false},
        {"\ncd", 2 * kLine + kLine, false},
        {"\nef", 3 * kLine + kLine, true},
        {"\nxxxxxxxxxxxx", 5 * kLine + kLine, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.typed);
        Type(s.typed);
        EXPECT_FLOAT_EQ(own->rect().width, 300);
        EXPECT_FLOAT_EQ(own->rect().height, s.height);
        EXPECT_FLOAT_EQ(ContentHeight(), s.height);
        // The field sits against the content's top edge. A content shorter than the view (200 high) is
        // held at the top by the clamped scroll rect; a taller one is scrolled up so that its bottom meets
        // the view's.
        EXPECT_FLOAT_EQ(own->anchoredPosition().y, 0);
        if (s.scrolledToBottom) {
            EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
            EXPECT_NEAR(scroll->content->anchoredPosition().y, s.height - 200, 1e-3f);
        } else {
            EXPECT_NEAR(scroll->content->anchoredPosition().y, 0, 1e-3f);
        }
    }
}

TEST_F(InputFieldScaler2Test, AFreeWidthFollowsTheTextAndKeepsItsFirstSizeWhenAsked) {
    // The width measure plus the 20 pixels between the field and its text; 0.55 x 50 a letter. The
    // height is measured before the width changes: twenty letters still wrap at the first 280 pixels.
    const struct {
        bool keepInitWidthSize;
        const char* typed;
        float width, height;
    } cases[] = {
        {true, "abc", 300, 2 * kLine},
        {false, "abc", 3 * 27.5f + 20, 2 * kLine},
        {true, "aaaaaaaaaaaaaaaaaaaa", 20 * 27.5f + 20, 3 * kLine},
        {false, "aaaaaaaaaaaaaaaaaaaa", 20 * 27.5f + 20, 3 * kLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.keepInitWidthSize ? " kept" : " free"));
        Load([&](nlohmann::json& entry) {
            entry["fixedWidth"] = false;
            entry["keepInitWidthSize"] = c.keepInitWidthSize;
        });
        EXPECT_EQ(input->lineType, engine::InputField::LineType::SingleLine);
        input->ActivateInputField();
        Step();
        Type(c.typed);
        EXPECT_FLOAT_EQ(own->rect().width, c.width);
        EXPECT_FLOAT_EQ(scaler->offsetTextComponentLeftRingt(), 20);
        EXPECT_FLOAT_EQ(own->rect().height, c.height);
    }
}

TEST_F(InputFieldScaler2Test, RefreshTablePostionFindsTheEditedLine) {
    Load();
    const float contentY = scroll->content->position().y;
    // Each step runs on the state the previous one left.
    const struct {
        const char* what;
        const char* text;
        int editCodeIndex;
        bool replaced;  // lastDataArray now holds this text's lines
        Lines lines;
    } steps[] = {
        {"five lines", "a\nb\nc\nd\ne", 0, true, {"a", "b", "c", "d", "e"}},
        {"the same text again", "a\nb\nc\nd\ne", 0, false, {"a", "b", "c", "d", "e"}},
        {"the third line changed", "a\nb\nX\nd\ne", 2, true, {"a", "b", "X", "d", "e"}},
        {"a line added", "a\nb\nX\nd\ne\nf", 2, true, {"a", "b", "X", "d", "e", "f"}},
        {"a trailing line feed", "a\nb\nX\nd\ne\n", 5, true, {"a", "b", "X", "d", "e", ""}},
        {"a line longer", "a\nb\nX\nd\ne\nff", 5, true, {"a", "b", "X", "d", "e", "ff"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        const auto before = scaler->lastDataArray;
        scaler->RefreshTablePostion(s.text, 100, contentY + 50);
        EXPECT_EQ(*scaler->codeArr, s.lines);
        EXPECT_EQ(scaler->editCodeIndex, s.editCodeIndex);
        EXPECT_EQ(*scaler->lastDataArray, s.lines);
        EXPECT_EQ(scaler->lastDataArray == before, !s.replaced);
        EXPECT_EQ(scaler->lastDataArray == scaler->codeArr, s.replaced);
    }

    // The list held before is emptied only when the content reaches further below than the table.
    const struct {
        float below;  // scrollContentH minus the content's world y
        bool emptied;
    } reaches[] = {{100, false}, {101, true}};
    for (const auto& r : reaches) {
        SCOPED_TRACE(r.below);
        const auto held = scaler->lastDataArray;
        const Lines heldLines = *held;
        scaler->RefreshTablePostion("new " + std::to_string(r.below), 100, contentY + r.below);
        EXPECT_EQ(held->empty(), r.emptied);
        if (!r.emptied) {
            EXPECT_EQ(*held, heldLines);
        }
        EXPECT_EQ(*scaler->lastDataArray, Lines{"new " + std::to_string(r.below)});
    }

    // Lists of different lengths leave the index alone; two empty lists are the same.
    scaler->editCodeIndex = 7;
    EXPECT_FALSE(scaler->isTheSame({"a"}, {"a", "b"}));
    EXPECT_TRUE(scaler->isTheSame({}, {}));
    EXPECT_EQ(scaler->editCodeIndex, 7);
}

TEST_F(InputFieldScaler2Test, ActivationsSubscribeOnceAndADisabledScalerIgnoresEdits) {
    Load();
    const int others = input->onValueChanged.GetListenerCount() - 1;
    for (int i = 0; i < 3; ++i) {
        scaler->gameObject()->SetActive(false);
        scaler->gameObject()->SetActive(true);
        scaler->SetEnabled(false);
        scaler->SetEnabled(true);
    }
    EXPECT_EQ(input->onValueChanged.GetListenerCount(), others + 1);

    input->ActivateInputField();
    Step();
    Type("a");
    EXPECT_FLOAT_EQ(own->rect().height, 2 * kLine);

    scaler->SetEnabled(false);
    EXPECT_EQ(input->onValueChanged.GetListenerCount(), others);
    Type("\nb\nc");
    EXPECT_EQ(input->text(), "a\nb\nc");
    EXPECT_FLOAT_EQ(own->rect().height, 2 * kLine);  // left as it was
    scaler->SetEnabled(true);
    Type("d");
    EXPECT_FLOAT_EQ(own->rect().height, 3 * kLine + kLine);
}

}  // namespace
