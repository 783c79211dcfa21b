// ReconnecView: the reconnect view's texts and its analytics report.
#include "ui/ReconnecView.h"

#include "config/csvquorvale_language_base.h"
#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "ui/TopUI.h"
#include "services/UPTraceApiHelper.h"

namespace bingo {
namespace {

// Registers the view's four references by name and fills its texts when it is enabled. OnEnable
// takes the text ids from TopUI, looks the texts up in the language table and then sends the
// analytics report.
[[maybe_unused]] const bool kReconnecViewType =
    engine::ComponentTypes::Define<ReconnecView>("ReconnecView", [](auto& t) {
        t.template Reference<engine::GameObject>("quitBtn", &ReconnecView::quitBtn);
        t.template Reference<engine::GameObject>("recBtn", &ReconnecView::recBtn);
        t.template Reference<engine::Text>("TitleText", &ReconnecView::TitleText);
        t.template Reference<engine::Text>("MainText", &ReconnecView::MainText);
    });

// Accepts null, so a view with an unassigned text or button still fills the others.
void SetText(engine::Text* text, int textId) {
    if (text) text->SetText(csvquorvale_language_base::GetTextWithTextId(textId, true));
}

// The label is the button's child named "Text"; a missing button, child or text component ends as
// null in SetText.
void SetButtonText(engine::GameObject* button, int textId) {
    engine::GameObject* label = button ? button->FindChild("Text") : nullptr;
    SetText(label ? label->GetComponent<engine::Text>() : nullptr, textId);
}

}  // namespace

// A new reference field needs a line here as well, or a clone keeps the unmapped reference.
void ReconnecView::RemapReferences(const engine::CloneMap& map) {
    quitBtn = map.Map(quitBtn);
    recBtn = map.Map(recBtn);
    TitleText = map.Map(TitleText);
    MainText = map.Map(MainText);
}

void ReconnecView::OnEnable() {
    SetText(TitleText.get(), TopUI::kTitleTextId);
    SetText(MainText.get(), TopUI::kMainTextId);
    SetButtonText(recBtn.get(), TopUI::kReconnectTextId);
    SetButtonText(quitBtn.get(), TopUI::kQuitTextId);
    UPTraceApiHelper::ReconnectViewShow();
}

}  // namespace bingo
