// The script API's view operations: the mid canvas, effects, puzzle pieces, screen tests and components.
#include "bind/LuaCallHost.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/assets/Resources.h"
#include "engine/assets/ViewTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/image/Sprite.h"
#include "engine/image/Texture2D.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "hall/MidCanvasControl.h"
#include "lua/LuaBehaviourCustomStart.h"

namespace bingo {

// Gives null and logs an error when there is no MidCanvasControl, so the caller has to test the
// result before using it.
engine::GameObject* LuaCallHost::GetMidCanvasBlackBg() {
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    if (!mid) {
        engine::Log::Error("GetMidCanvasBlackBg: 没有 MidCanvasControl");
        return nullptr;
    }
    return mid->blackBg.get();
}

void LuaCallHost::SetMidCanvasCamera() {
    MidCanvasControl* mid = MidCanvasControl::Instance.get();
    if (!mid) return;
    // The control's own canvas is preferred and its children are searched only when it has none.
    // With neither, nothing changes and nothing is logged.
    engine::Canvas* canvas = mid->GetComponent<engine::Canvas>();
    if (!canvas) canvas = mid->GetComponentInChildren<engine::Canvas>(true);
    // The camera is assigned by name here, not as a pointer to a camera object.
    if (canvas) canvas->worldCamera = "Main Camera";
}

// An unset hook turns the call into a no-op, so scripts may call it before the hook is installed;
// the hiding call below works the same way.
void LuaCallHost::ShowDailyProgressWithDownAnimation() {
    if (Hooks::showDailyProgress) Hooks::showDailyProgress();
}

void LuaCallHost::HiddenDailyProgressWithUpAnimation() {
    if (Hooks::hideDailyProgress) Hooks::hideDailyProgress();
}

// The parent is tested before anything is loaded, so a call without one creates no stray object.
// The new effect is not returned, so the caller gets no handle to it.
void LuaCallHost::ShowBoom(engine::GameObject* parent) {
    if (!parent) {
        engine::Log::Error("ShowBoom: 没有父物体");
        return;
    }
    auto effect = engine::Resources::Load<engine::ViewTemplate>("effect/1003");
    engine::GameObject* go = effect ? engine::Instantiate(effect) : nullptr;
    if (!go) return;  // the resource's own error is logged
    if (auto* image = go->GetComponent<engine::Image>()) image->SetNativeSize();
    go->transform()->SetParent(parent->transform(), false);
}

engine::GameObject* LuaCallHost::CreatePinTuImage(float x, float y, float width, float height) {
    engine::GameObject* go = engine::GameObject::CreateWith<engine::RectTransform>("pintuImage");
    go->AddComponent<engine::Image>();
    // The static cast holds because CreateWith made the object with a RectTransform as its
    // transform.
    auto* rect = static_cast<engine::RectTransform*>(go->transform());
    rect->SetSizeDelta({width, height});
    // Both anchors sit on the one point (0, 1), so the size delta is the full size of the piece
    // and not an amount added to its parent's size. The object gets no parent or sprite here; that
    // is left to the caller.
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({0, 1});
    rect->SetAnchoredPosition({x, y});
    return go;
}

// Makes one sprite for a rectangle of the given texture, with no range test here. The overload
// below copies pixels into separate textures instead.
std::shared_ptr<engine::Sprite> LuaCallHost::ScaleTextureCutOut(const std::shared_ptr<engine::Texture2D>& texture,
                                                                float x, float y, float width, float height) {
    return engine::Sprite::Create(texture, {x, y, width, height}, 0.5f, 0.5f);
}

std::vector<std::shared_ptr<engine::Texture2D>> LuaCallHost::ScaleTextureCutOut(
    const std::shared_ptr<engine::Texture2D>& texture, std::int32_t rows, std::int32_t columns, std::int32_t margin) {
    std::vector<std::shared_ptr<engine::Texture2D>> pieces;
    if (!texture || rows < 1 || columns < 1 || margin < 0) {
        engine::Log::Error("ScaleTextureCutOut: 参数无效 rows=" + std::to_string(rows) +
                           " columns=" + std::to_string(columns) + " margin=" + std::to_string(margin));
        return pieces;
    }
    // One margin is taken off for each piece, not just between pieces. A 330x220 texture in 2 rows
    // and 3 columns with margin 10 gives (330 - 30) / 3 = 100 by (220 - 20) / 2 = 100; any
    // remainder of the division is left out. The 64-bit product keeps a huge margin from
    // overflowing.
    const std::int64_t pieceW = (static_cast<std::int64_t>(texture->width()) - std::int64_t{margin} * columns) / columns;
    const std::int64_t pieceH = (static_cast<std::int64_t>(texture->height()) - std::int64_t{margin} * rows) / rows;
    if (pieceW <= 0 || pieceH <= 0) {
        engine::Log::Error("ScaleTextureCutOut: 纹理太小, 无法切成 " + std::to_string(rows) + "x" + std::to_string(columns));
        return pieces;
    }
    // The narrowing loses nothing, as a piece is no larger than the texture. Since columns * (w +
    // margin) stays within the width, and likewise for rows, the reads below stay inside the
    // texture.
    const int w = static_cast<int>(pieceW), h = static_cast<int>(pieceH);
    pieces.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto piece = std::make_shared<engine::Texture2D>(w, h);
            // The first row of pieces reads the highest y. In the 330x220 example, row 0 and
            // column 1 start at x = 110 and y = 110, and row 1 starts at y = 0. Pieces are stored
            // row by row, so piece (r, c) has index r * columns + c.
            piece->SetPixels(0, 0, w, h, texture->GetPixels(c * (w + margin), (rows - 1 - r) * (h + margin), w, h));
            piece->anisoLevel = 2;
            piece->Apply();
            pieces.push_back(std::move(piece));
        }
    }
    return pieces;
}

bool LuaCallHost::MyRectangleContainsScreenPoint(engine::GameObject* image, engine::GameObject* point) {
    if (!image || !point) return false;
    // An object may carry a plain transform without a rectangle, in which case the answer is
    // false.
    auto* rect = dynamic_cast<engine::RectTransform*>(image->transform());
    if (!rect) return false;
    // No camera takes part, so the point's world x and y are used directly as screen coordinates.
    const engine::Vector3 p = point->transform()->position();
    return engine::RectTransformUtility::RectangleContainsScreenPoint(rect, {p.x, p.y});
}

// Judges by shape alone: a screen at least twice as wide as it is high counts. 2400x1080 gives
// about 2.22 and true, 1920x1080 about 1.78 and false, and a portrait screen is always false. The
// height test prevents a division by zero.
bool LuaCallHost::CheckIsLiuHai() {
    const int h = engine::Device::screenHeight();
    if (h <= 0) return false;
    return static_cast<float>(engine::Device::screenWidth()) / static_cast<float>(h) >= 2.0f;
}

engine::Component* LuaCallHost::AddComponent(engine::GameObject* go, const std::string& typeName) {
    if (!go) {
        engine::Log::Error("AddComponent: 没有物体");
        return nullptr;
    }
    const engine::ComponentTypes::Type* type = engine::ComponentTypes::Find(typeName);
    // An unknown type name, or a type that has no add function, gives null without a log entry
    // from this method.
    if (!type || !type->add) return nullptr;
    // An object that already has the layout rectangle keeps it (and every reference to it).
    if (type->isTransform)
        if (auto* rect = dynamic_cast<engine::RectTransform*>(go->transform())) return rect;
    return type->add(*go);
}

LuaBehaviourCustomStart* LuaCallHost::AddLuaBehaviourCustomStart(engine::GameObject* go, const std::string& luaPath,
                                                                 const std::vector<std::int32_t>& messageIds) {
    return LuaBehaviourCustomStart::AddAndStart(go, luaPath, std::vector<int>(messageIds.begin(), messageIds.end()));
}

}  // namespace bingo
