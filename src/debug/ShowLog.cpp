// The script log field.
#include "debug/ShowLog.h"

namespace bingo {

// Awake makes the first ShowLog the shared instance. The separate flag stops later ones from
// taking over even when that object is gone; only ResetStatics clears both.
engine::Ref<ShowLog> ShowLog::instance;

void ShowLog::Awake() {
    if (instanceSet_) return;
    instanceSet_ = true;
    instance = engine::Ref<ShowLog>(this);
}

void ShowLog::ShowTextLog(const std::string& text) {
    auto* field = inputField.get();
    if (!field) return;
    field->SetText(field->text() + "\n" + text);
}

void ShowLog::RemapReferences(const engine::CloneMap& map) {
    inputField = map.Map(inputField);
    textLabel = map.Map(textLabel);
}

void ShowLog::ResetStatics() {
    instance = {};
    instanceSet_ = false;
}

}  // namespace bingo
