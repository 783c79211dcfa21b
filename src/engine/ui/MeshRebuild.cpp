// The mesh pipeline: the vertex helper, a graphic's mesh rebuild with its modifiers, and the once-a-frame
// pass over the graphics marked dirty.
#include "engine/ui/MeshRebuild.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/image/Texture2D.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mesh.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

// ---- VertexHelper --------------------------------------------------------------------------------------

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
    // Taken before the corners go in, so the triangles name this quad's own vertices: with 4
    // vertices already there, start is 4 and the triangles are (4, 5, 6) and (6, 7, 4).
    const int start = currentVertCount();
    for (const UIVertex& v : quad) AddVert(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    // Rounded down to whole triangles: a stream of 8 vertices adds 6. Each vertex added gets an
    // index of its own, so corners that triangles share are stored again.
    const std::size_t whole = stream.size() - stream.size() % 3;
    for (std::size_t i = 0; i < whole; ++i) {
        indices_.push_back(currentVertCount());
        vertices_.push_back(stream[i]);
    }
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(indices_.size());
    const std::size_t whole = indices_.size() - indices_.size() % 3;
    for (std::size_t i = 0; i < whole; i += 3) {
        const int a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
        const int n = currentVertCount();
        // Skipped without a log, unlike in FillMesh. Shared corners are written out once per
        // triangle, so a quad of four vertices becomes a stream of six.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        stream.push_back(vertices_[a]);
        stream.push_back(vertices_[b]);
        stream.push_back(vertices_[c]);
    }
}

void VertexHelper::PopulateUIVertex(UIVertex& v, int index) const {
    v = index >= 0 && index < currentVertCount() ? vertices_[index] : UIVertex{};
}

void VertexHelper::SetUIVertex(const UIVertex& v, int index) {
    if (index >= 0 && index < currentVertCount()) vertices_[index] = v;
}

void VertexHelper::FillMesh(Mesh& mesh) const {
    // All vertices are copied, even those that no triangle names, so the indexes kept below still
    // point at the right ones without renumbering.
    mesh.vertices = vertices_;
    mesh.indices.clear();
    const int n = currentVertCount();
    std::size_t dropped = 0;
    const std::size_t whole = indices_.size() - indices_.size() % 3;
    for (std::size_t i = 0; i < whole; i += 3) {
        const int a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            ++dropped;
            continue;
        }
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    if (dropped) Log::Error("Mesh: " + std::to_string(dropped) + " triangles name vertices that do not exist");
}

// ---- Graphic's mesh ------------------------------------------------------------------------------------

const std::shared_ptr<Texture2D>& Graphic::whiteTexture() {
    // Made at the first call and then shared by every graphic that falls back to it, so a change
    // to its pixels would show in all of them.
    static const std::shared_ptr<Texture2D> white = [] {
        auto t = std::make_shared<Texture2D>(4, 4);
        t->SetName("White");
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) t->SetPixel(x, y, Color32{255, 255, 255, 255});
        return t;
    }();
    return white;
}

std::shared_ptr<Texture2D> Graphic::mainTexture() const { return whiteTexture(); }

void Graphic::SetVerticesDirty() {
    // The flag and the queue work together: PerformUpdate passes over a queued graphic whose flag
    // is no longer set, and Rebuild clears it.
    verticesDirty_ = true;
    CanvasUpdateRegistry::RegisterForGraphicRebuild(this);
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    // The rectangle is relative to the pivot: a size of 100 x 40 with a centred pivot gives
    // corners from (-50, -20) to (50, 20).
    const Rect r = rt->rect();
    const Color c = color();
    const UIVertex quad[4] = {
        UIVertex::At({r.xMin(), r.yMin(), 0}, c, {0, 0}),
        UIVertex::At({r.xMin(), r.yMax(), 0}, c, {0, 1}),
        UIVertex::At({r.xMax(), r.yMax(), 0}, c, {1, 1}),
        UIVertex::At({r.xMax(), r.yMin(), 0}, c, {1, 0}),
    };
    vh.AddUIVertexQuad(quad);
}

void Graphic::Rebuild() {
    // Cleared before building, so that a SetVerticesDirty made while the mesh is built or modified
    // stays in force and queues another rebuild.
    verticesDirty_ = false;
    VertexHelper vh;
    try {
        OnPopulateMesh(vh);
    } catch (const std::exception& e) {
        Log::Exception(TypeName() + " on " + name() + ": building the mesh failed: " + e.what());
        // Throws away a half-built mesh. The modifiers still run, on an empty helper, and the
        // result replaces the old mesh.
        vh.Clear();
    }
    if (GameObject* go = gameObject()) {
        // Collected before any of them runs, since a modifier may add, remove or destroy
        // components; the references let the loop below skip one that has gone meanwhile.
        std::vector<Ref<Component>> modifiers;
        for (const auto& c : go->components()) {
            if (c->alive() && dynamic_cast<IMeshModifier*>(c.get())) modifiers.emplace_back(c.get());
        }
        for (const Ref<Component>& m : modifiers) {
            Component* c = m.get();
            if (!c) continue;
            try {
                dynamic_cast<IMeshModifier*>(c)->ModifyMesh(vh);
            } catch (const std::exception& e) {
                Log::Exception(c->TypeName() + " on " + name() + ": " + e.what());
            }
        }
    }
    vh.FillMesh(mesh_);
}

// ---- The update pass -----------------------------------------------------------------------------------

namespace {

// The graphics in the order they were queued, with their instance ids in a set that keeps a second
// request from adding another entry.
struct Queue {
    bool installed = false;
    std::vector<Ref<Graphic>> graphics;
    std::unordered_set<int> queued;
};

Queue& Q() {
    static Queue q;
    return q;
}

void Install() {
    Queue& q = Q();
    // ResetStatics leaves this flag set, so registering after a reset does not add the hooks
    // again.
    if (q.installed) return;
    q.installed = true;
    Engine::AddFrameHook(FramePhase::Input, [] { CanvasUpdateRegistry::PerformUpdate(); }, "graphic rebuild", -190);
    Engine::AddFrameHook(FramePhase::AfterLateUpdate, [] { CanvasUpdateRegistry::PerformUpdate(); },
                         "graphic rebuild");
    Engine::AddResetHook([] { CanvasUpdateRegistry::ResetStatics(); });
}

}  // namespace

void CanvasUpdateRegistry::RegisterForGraphicRebuild(Graphic* graphic) {
    if (!graphic) return;
    Install();
    Queue& q = Q();
    if (q.queued.insert(graphic->GetInstanceID()).second) q.graphics.emplace_back(graphic);
}

void CanvasUpdateRegistry::PerformUpdate() {
    Queue& q = Q();
    std::unordered_set<int> done;
    while (!q.graphics.empty()) {
        std::vector<Ref<Graphic>> batch;
        // Rebuild may queue more graphics, so the batch is moved out first: the loop then walks a
        // list that nobody appends to, and clearing the ids lets members of the batch queue again.
        batch.swap(q.graphics);
        q.queued.clear();
        for (const Ref<Graphic>& r : batch) {
            Graphic* g = r.get();
            // A graphic passed over because it is inactive leaves the queue with its dirty flag
            // still set.
            if (!g || !g->isActiveAndEnabled() || !g->verticesDirty()) continue;
            if (!done.insert(g->GetInstanceID()).second) {
                // Dirtied again by a later rebuild of this pass: left for the next pass.
                q.queued.insert(g->GetInstanceID());
                q.graphics.emplace_back(g);
                continue;
            }
            g->Rebuild();
        }
        // Ends the pass once all that is left has been rebuilt in it, or nothing is left. If A
        // dirties B and B dirties A, A and then B are rebuilt and A waits for the next pass;
        // without this test the loop would never end. A destroyed graphic causes one more round,
        // which drops it.
        if (std::all_of(q.graphics.begin(), q.graphics.end(),
                        [&](const Ref<Graphic>& r) { return r.get() && done.count(r->GetInstanceID()); })) {
            break;
        }
    }
}

void CanvasUpdateRegistry::ResetStatics() {
    // Both are cleared together: an id left in the set would keep its graphic from being queued.
    Q().graphics.clear();
    Q().queued.clear();
}

}  // namespace engine
