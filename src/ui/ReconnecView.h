// ReconnecView: the reconnect view the scripts show, with the disconnect panel's texts.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}  // namespace engine

namespace bingo {

// The reconnect view the scripts show; its buttons are wired by the scripts. Main thread only.
class ReconnecView : public engine::Cloneable<ReconnecView> {
public:
    engine::Ref<engine::GameObject> quitBtn;
    engine::Ref<engine::GameObject> recBtn;
    engine::Ref<engine::Text> TitleText;
    engine::Ref<engine::Text> MainText;

    void RemapReferences(const engine::CloneMap& map) override;

protected:
    // Sets the four texts and reports the view's analytics event.
    void OnEnable() override;
};

}  // namespace bingo
