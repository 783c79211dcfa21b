// ShowLog: a text input field to which the scripts append lines; the first one created is the instance.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include <string>

namespace bingo {

class ShowLog : public engine::Cloneable<ShowLog> {
public:
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::Text> textLabel;  // not used

    // The first ShowLog created; never cleared during the run (reads null once its object is gone).
    static engine::Ref<ShowLog> instance;

    // Appends a line feed and text to the field's text; nothing without a field. Main thread.
    void ShowTextLog(const std::string& text);

    void Awake() override;
    void RemapReferences(const engine::CloneMap& map) override;

    static void ResetStatics();

private:
    static inline bool instanceSet_ = false;
};
ENGINE_RESET_HOOK(ShowLog);

}  // namespace bingo
