// Script-driven list cells: the click target, the content pass with its selection tint, and the hide and
// position callbacks.
#include "ui/BaseCell.h"

#include "engine/assets/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <exception>

namespace bingo {

namespace {

// Carries out a list cell's work. Initialize hooks the button to the click callback in the shared
// Context, and the content pass then stores the item's map, which a later click hands to that
// callback. When no UpdateContent_lua is set, the cell draws itself from the item's message and
// the selected index in Context. Unset script callbacks are skipped.
[[maybe_unused]] const bool kBaseCellType = engine::ComponentTypes::Define<BaseCell>("BaseCell", [](auto& t) {
    t.template Reference<engine::Text>("message", &BaseCell::message);
    t.template Reference<engine::Image>("image", &BaseCell::image);
    t.template Reference<engine::Button>("button", &BaseCell::button);
    t.Member("IsAddListenInTableView", &BaseCell::IsAddListenInTableView);
});

// Maps 0-255 channels to 0-1 floats; the cast comes before the division so that 77 gives about
// 0.302 instead of an integer 0.
engine::Color Rgba8(int r, int g, int b, int a) {
    return {static_cast<float>(r) / 255, static_cast<float>(g) / 255, static_cast<float>(b) / 255,
            static_cast<float>(a) / 255};
}

}  // namespace

// TheCellIndex, dataDic and the script callbacks are left out of the list, so they start at their
// defaults in the copy.
BaseCell::BaseCell(const BaseCell& other)
    : engine::Cloneable<BaseCell, engine::RectCell<BaseItemData, BaseContext>>(other),
      message(other.message),
      image(other.image),
      button(other.button),
      IsAddListenInTableView(other.IsAddListenInTableView) {}

void BaseCell::Initialize() {
    engine::Button* b = button.get();
    if (!b) return;
    engine::Ref<BaseCell> self(this);
    // Index and dataDic are read when the click happens, so a reused cell reports the item it
    // shows now.
    b->onClick.AddListener([self] {
        BaseCell* cell = self.get();
        if (cell && cell->Context && cell->Context->OnCellClicked) cell->Context->OnCellClicked(cell->Index, cell->dataDic);
    });
    // An invisible image makes the button catch clicks.
    if (Context && Context->OnCellClicked) {
        // This runs once, so the callback must already be in Context when the cell is initialized.
        engine::Image* img = b->GetComponent<engine::Image>();
        if (img && !img->enabled()) {
            img->SetEnabled(true);
            img->raycastTarget = true;
            img->SetColor(Rgba8(255, 255, 255, 1));
        }
    }
}

void BaseCell::UpdateContentWithTotalCount(engine::GameObject* cell, const BaseItemData& item, int index, int total) {
    try {
        TheCellIndex = index;
        dataDic = item.dataDic;
        if (UpdateContent_lua) {
            UpdateContent_lua(item.dataDic, index, total);
        } else {
            if (engine::Text* t = message.get()) t->SetText(item.Message());
            if (engine::Image* img = image.get()) {
                // SelectedIndex is compared with the cell's own Index, not with the index
                // argument.
                const bool selected = Context && Context->SelectedIndex == Index;
                img->SetColor(selected ? Rgba8(0, 255, 255, 100) : Rgba8(255, 255, 255, 77));
            }
        }
        // Runs after either branch, so it can override what was drawn; an exception above skips
        // it.
        if (UpdateCellContent_InTableView_lua) UpdateCellContent_InTableView_lua(cell, item.dataDic, index, total);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("89行 UpdateContentWithTotalCount   e.ToString():") + e.what());
    }
}

void BaseCell::CellHideFunction(engine::GameObject* cell, int index, int total, float position) {
    if (CellHideFun_lua) CellHideFun_lua(index, total, position);
    if (CellHideFun_InTableView_lua) CellHideFun_InTableView_lua(cell, index, total, position);
}

void BaseCell::UpdatePosition(float normalizedPosition, float localPosition) {
    RectCell::UpdatePosition(normalizedPosition, localPosition);
    if (UpdatePosition_lua) UpdatePosition_lua(normalizedPosition, localPosition);
}

// The copy constructor takes over the template's references; this step points them at the parts
// that the map gives.
void BaseCell::RemapReferences(const engine::CloneMap& map) {
    message = map.Map(message);
    image = map.Map(image);
    button = map.Map(button);
}

}  // namespace bingo
