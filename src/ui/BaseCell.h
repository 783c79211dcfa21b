// The cells of the script-driven virtualised list: BaseItemData (one item: a message or a map of texts),
// BaseContext (the selected index and the click callback the cells share) and BaseCell, which forwards
// each content, hide and position update to the script callbacks set on it. Main thread only.
#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/RectList.h"
#include "lua/LuaStack.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace bingo {

using StringMap = lua::OrderedMap<std::string, std::string>;

class BaseItemData {
public:
    BaseItemData() = default;
    explicit BaseItemData(std::string message) : Message_(std::move(message)) {}
    explicit BaseItemData(StringMap map) : dataDic(std::move(map)) {}

    const std::string& Message() const { return Message_; }
    StringMap dataDic;

private:
    std::string Message_;
};

class BaseContext : public engine::RectListContext {
public:
    std::int32_t SelectedIndex = -1;
    std::function<void(std::int32_t, const StringMap&)> OnCellClicked;
};

class BaseCell : public engine::Cloneable<BaseCell, engine::RectCell<BaseItemData, BaseContext>> {
public:
    BaseCell() { SetReceivesUpdates(false); }
    // A copy keeps the template's parts and flags; callbacks belong to the scripts of each cell.
    BaseCell(const BaseCell& other);

    engine::Ref<engine::Text> message;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Button> button;
    std::int32_t TheCellIndex = 0;
    StringMap dataDic;
    std::function<void(const StringMap&, std::int32_t, std::int32_t)> UpdateContent_lua;
    std::function<void(engine::GameObject*, const StringMap&, std::int32_t, std::int32_t)> UpdateCellContent_InTableView_lua;
    std::function<void(std::int32_t, std::int32_t, float)> CellHideFun_lua;
    std::function<void(engine::GameObject*, std::int32_t, std::int32_t, float)> CellHideFun_InTableView_lua;
    std::function<void(float, float)> UpdatePosition_lua;
    bool IsAddListenInTableView = false;

    void Initialize() override;
    void UpdateContent(const BaseItemData&) override {}
    // Errors of the content callbacks are logged here; the cell keeps what was done before the error.
    void UpdateContentWithTotalCount(engine::GameObject* cell, const BaseItemData& item, int index, int total) override;
    // Errors of the hide and position callbacks reach the list's update pass.
    void CellHideFunction(engine::GameObject* cell, int index, int total, float position) override;
    void UpdatePosition(float normalizedPosition, float localPosition) override;
    using RectCell::UpdatePosition;

    void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace bingo
