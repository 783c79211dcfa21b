// GradientText: the gradient by vertex height, colours quantised to 32 bits as the mesh keeps them.
#include "ui/GradientText.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace bingo {

namespace {

// The colour through 8-bit channels, as a 32-bit colour interpolation gives it.
engine::Color Lerp32(engine::Color a, engine::Color b, float t) {
    // Keeps the blend between the two colours, so no channel can leave the range they span.
    t = std::clamp(t, 0.0f, 1.0f);
    const auto channel = [t](float x, float y) {
        const float ax = std::round(std::clamp(x, 0.0f, 1.0f) * 255), ay = std::round(std::clamp(y, 0.0f, 1.0f) * 255);
        // The cast drops the fraction: black to white at t 0.5 gives 127.5, kept as 127, so the
        // channel becomes 127 / 255.
        return static_cast<float>(static_cast<int>(ax + (ay - ax) * t)) / 255.0f;
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

}  // namespace

void GradientText::OnEnable() {
    // Asks for a mesh rebuild, which is when ModifyMesh gets to colour the vertices; an object
    // without a graphic is left alone.
    if (auto* g = GetComponent<engine::Graphic>()) g->SetVerticesDirty();
}

void GradientText::OnDisable() {
    if (auto* g = GetComponent<engine::Graphic>()) g->SetVerticesDirty();
}

void GradientText::ModifyMesh(engine::VertexHelper& vh) {
    if (!isActiveAndEnabled()) return;
    std::vector<engine::UIVertex> list;
    vh.GetUIVertexStream(list);
    if (list.empty()) return;
    ApplyGradient(list, 0, static_cast<int>(list.size()));
    // The recoloured list holds the whole mesh, so the old vertices must go first or the glyphs
    // would be there twice.
    vh.Clear();
    vh.AddUIVertexTriangleStream(list);
}

void GradientText::ApplyGradient(std::vector<engine::UIVertex>& vertexList, int start, int end) {
    if (vertexList.empty()) return;
    start = std::clamp(start, 0, static_cast<int>(vertexList.size()));
    // Clamped against the already clamped start, so a reversed range becomes empty and an
    // oversized one stops at the last vertex.
    end = std::clamp(end, start, static_cast<int>(vertexList.size()));
    float bottomY = vertexList[0].position.y;
    float topY = bottomY;
    for (int i = start; i < end; ++i) {
        const float y = vertexList[i].position.y;
        if (y > topY) {
            topY = y;
        } else if (y < bottomY) {
            bottomY = y;
        }
    }
    const float height = topY - bottomY;
    for (int i = start; i < end; ++i) {
        // With bottomY 10 and topY 30, a vertex at 25 gets t 0.75, nearer topColor. The height
        // test avoids dividing by zero on a flat mesh.
        const float t = height > 0 ? (vertexList[i].position.y - bottomY) / height : 0.0f;
        vertexList[i].color = Lerp32(bottomColor, topColor, t);
    }
}

[[maybe_unused]] const bool kGradientTextType = engine::ComponentTypes::Define<GradientText>("GradientText", [](auto& t) {
    t.template Member<engine::Color>("topColor", &GradientText::topColor);
    t.template Member<engine::Color>("bottomColor", &GradientText::bottomColor);
});

}  // namespace bingo
