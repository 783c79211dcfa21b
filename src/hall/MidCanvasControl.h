// MidCanvasControl: the persistent mid canvas with its dim layer (blackBg), which holds the popup on show,
// and the popup queue ordered by type, lowest first, of which at most one entry is shown at a time.
// Producers queue with AddPush and start the queue with ShowPush when the dim layer is inactive. Main
// thread only.
#pragma once

#include "engine/core/Engine.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Routine.h"
#include "hall/PushModel.h"

namespace engine {
class Text;
}

#include <vector>

namespace bingo {

class MidCanvasControl : public engine::Component {
public:
    static inline engine::Ref<MidCanvasControl> Instance;

    // The mid canvas as the start-up scene holds it: a canvas object "MidCanvas" above the scenes' canvases
    // and below the top overlay, with its inactive dim layer "blackBg" (an image). A second one destroys
    // itself.
    static MidCanvasControl* Create();
    static constexpr int kSortingOrder = 500;

    engine::Ref<engine::GameObject> blackBg;  // the dim layer; set with the canvas
    engine::Ref<engine::Text> versionText;
    PushModelPtr theFrontModel;
    std::vector<PushModelPtr> pushPrefabArr;

    // Queues one entry and returns it; shows nothing. The action is kept when given; msgId and pack only
    // when msgId > 0 and a pack is given. With more than one entry the queue is re-sorted by type.
    PushModelPtr AddPush(ABName abname, const std::string& localPath, const std::string& prefabName,
                         std::int32_t msgId, PackagePtr pack, std::function<void()> doSth, bool insertToFirst,
                         bool showBlackBgAlph, std::int32_t type, bool isClearBgBeforeShow);
    // Clears the dim layer and shows the first entry whose bundle is not being downloaded (the others are
    // dropped with an error log), or hides the layer when the queue is empty.
    void ShowPush();
    // Shows one entry: its action, or its template under the dim layer with the pop-open tween. A failure
    // inside is logged, reported as "MidCanvasShowError" and loses the entry; the queue does not advance.
    void Show(const PushModelPtr& model);
    // Shows the next entry, or clears and hides the dim layer when none is queued.
    void CloseAndShowNext();
    // Destroys every child of the dim layer and hides it; the queue stays.
    void DestroyAllAndHidden();
    // Empties the queue; the popup on show stays.
    void Stop();
    void SortPushPrefabArr();
    engine::GameObject* GetBlackBg() const { return blackBg.get(); }
    // Deactivates the dim layer, keeping its children.
    void HiddenBlackBg();
    // GameManager.ShowPrefabClick: a popup template of a bundle opened on the dim layer with the pop-open
    // tween, outside the queue; the bundle is loaded once (from the persistent data folder) and registered.
    void ShowPrefabClick(ABName abName, const std::string& abPath, const std::string& assetName);

    static void ResetStatics() { Instance = nullptr; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ClearBlackBg();
    void ShowTemplate(const PushModelPtr& model);
    static void ReportShowError(const PushModel& model, const std::string& error);
    void ShowPrefab(const engine::AssetBundlePtr& bundle, const std::string& assetName);
    engine::Routine ShowPrefabRoutine(int abName, std::string abPath, std::string assetName);
};
ENGINE_RESET_HOOK(MidCanvasControl);

}  // namespace bingo
