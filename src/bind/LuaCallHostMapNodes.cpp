// The script API's hall map nodes: setting a node up for its level and showing its picture progress.
#include "bind/LuaCallHost.h"

#include "config/csvBigMapModel.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "base/Player.h"

#include <functional>

namespace bingo {

namespace {

// Active descendants (not the node itself) with the name, depth first.
void CollectActive(engine::Transform* t, std::string_view name, std::vector<engine::GameObject*>& out) {
    for (engine::Transform* child : t->children()) {
        engine::GameObject* go = child->gameObject();
        // Skipping an inactive child skips its whole branch. Nothing is missed by that, since
        // whatever lies below it is inactive in the hierarchy as well.
        if (!go || !go->activeInHierarchy()) continue;
        if (go->name() == name) out.push_back(go);
        // A match is searched too, so a node of the same name inside it is also listed, after its
        // parent.
        CollectActive(child, name, out);
    }
}

// Inactive ones count too: a node hidden by HandlePointObj(node, false) must be found to be shown again.
engine::GameObject* FirstDescendant(engine::GameObject* node, std::string_view name) {
    engine::Transform* t = node->transform()->FindInDescendants(name, true);
    return t ? t->gameObject() : nullptr;
}

// Passes a null parent through as null, so a caller can chain lookups and test only the last
// result.
engine::GameObject* ChildNamed(engine::GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    engine::Transform* t = parent->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
}

}  // namespace

// Prepares a node in three steps: scale it, hide its picture counters, then hand the level's names
// to the setUpCheckpoint hook. A missing model or node is logged before anything is touched.
void LuaCallHost::HandleGamePoint(const std::shared_ptr<BigMapModel>& model, engine::GameObject* node, float scale) {
    if (!model || !node) {
        engine::Log::Error("HandleGamePoint: 没有关卡或节点");
        return;
    }
    node->transform()->SetLocalScale({scale, scale, scale});
    // Collected first and hidden afterwards. Hiding during the walk would make the nodes below a
    // hidden one inactive, and the walk would then pass over them.
    std::vector<engine::GameObject*> counters;
    CollectActive(node->transform(), "PointNumImage", counters);
    for (engine::GameObject* go : counters) go->SetActive(false);

    const std::string id = std::to_string(model->Id);
    // Builds the names from the level id: 12 gives "Game12Scene", "game12scene.abpack" and
    // "Game12". AddEnterTheGame puts its path together by the same pattern, so the two must change
    // together.
    CheckpointSetup setup{model, model->Id, "Game" + id + "Scene", "game" + id + "scene.abpack", "Game" + id};
    // Without the hook only this last step is lost; the scale and the hidden counters stay
    // applied.
    if (Hooks::setUpCheckpoint) Hooks::setUpCheckpoint(node, setup);
    else engine::Log::Error("HandleGamePoint: 地图节点组件不可用");
}

void LuaCallHost::RefreshHallMapPicProgressFromPlayerData(engine::GameObject* scrollView) {
    // Until the picture counts have come from the server, every level would read as 0, so the
    // nodes are left alone.
    if (!Player::hasGetPictrueCountFromServer || !scrollView) return;
    auto* scroll = scrollView->GetComponent<engine::ScrollRect>();
    engine::RectTransform* content = scroll ? scroll->content.get() : nullptr;
    if (!content) {
        engine::Log::Error("RefreshHallMapPicProgressFromPlayerData: 没有滚动内容");
        return;
    }
    // A copy: showing a node may not change the list being walked.
    const std::vector<engine::Transform*> children = content->children();
    for (engine::Transform* child : children) {
        engine::GameObject* go = child->gameObject();
        // rfind with start position 0 can match only at the beginning: "GamePointModel7" passes,
        // "OldGamePointModel" does not.
        if (go && go->name().rfind("GamePointModel", 0) == 0) HandlePointObj(go, true);
    }
}

void LuaCallHost::HandlePointObj(engine::GameObject* node, bool show) {
    if (!node) return;
    // A missing hook and a node without a level both end as an empty id and share the error below.
    const std::optional<std::int32_t> id = Hooks::checkpointGameId ? Hooks::checkpointGameId(node) : std::nullopt;
    if (!id) {
        engine::Log::Error("HandlePointObj: 节点 " + node->name() + " 没有关卡");
        return;
    }
    const int* needed = csvBigMapModel::scaleID.Find(*id);
    if (!needed) {
        engine::Log::Info("csvBigMapModel.scaleID  不包含gamePointId:" + std::to_string(*id));
        return;
    }
    const auto counted = Player::pictureCountDict.find(*id);
    // A level with no entry counts as 0 pictures, so with 9 needed its text becomes "0/9".
    const int count = counted == Player::pictureCountDict.end() ? 0 : counted->second;

    engine::GameObject* progressText = FirstDescendant(node, "ProgressText");
    engine::GameObject* completeImage = FirstDescendant(node, "CompleteImage");
    engine::Transform* numImage = node->transform()->FindInDescendants("PointNumImage", true);
    engine::GameObject* picImage = numImage ? ChildNamed(numImage->gameObject(), "PicImage") : nullptr;
    if (!completeImage && numImage) completeImage = ChildNamed(numImage->gameObject(), "CompleteImage");
    // Both nodes must exist before anything is changed, so a node lacking one is left entirely as
    // it was. PicImage is optional and is checked on its own below.
    if (!progressText || !completeImage) return;

    if (count < *needed) {
        if (auto* text = progressText->GetComponent<engine::Text>())
            text->SetText(std::to_string(count) + "/" + std::to_string(*needed));
    }
    progressText->SetActive(show);
    completeImage->SetActive(show);
    if (picImage) picImage->SetActive(show);
}

}  // namespace bingo
