// GradientText: paints a vertical two-colour gradient over the glyphs of the text on its object, each time
// the text's mesh is rebuilt. A flat mesh (every vertex at one height) takes the bottom colour.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Mesh.h"

#include <vector>

namespace bingo {

class GradientText : public engine::Cloneable<GradientText>, public engine::IMeshModifier {
public:
    GradientText() { SetReceivesUpdates(false); }
    GradientText(const GradientText&) = default;

    engine::Color topColor = engine::Color::white();
    engine::Color bottomColor = engine::Color::black();

    void ModifyMesh(engine::VertexHelper& vh) override;
    // Colours the vertices [start, end) by height, replacing their colours.
    void ApplyGradient(std::vector<engine::UIVertex>& vertexList, int start, int end);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace bingo
