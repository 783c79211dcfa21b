// The UI mesh pipeline as data: vertices, the mesh a graphic keeps, the helper its mesh is built in and the
// modifiers that may change a mesh after the graphic built it. A graphic marked dirty is rebuilt by the
// canvas update pass (MeshRebuild.h) once per frame. Main thread only.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Material.h"

#include <cstdint>
#include <vector>

namespace engine {

struct UIVertex {
    Vector3 position;
    Color color = Color::white();
    Vector2 uv0;
    Vector2 uv1;
    Vector3 normal{0, 0, -1};
    Vector4 tangent{1, 0, 0, -1};

    // Every attribute zero but the ones given.
    static UIVertex At(Vector3 position, Color color, Vector2 uv) {
        UIVertex v;
        v.position = position;
        v.color = color;
        v.uv0 = uv;
        v.normal = {};
        v.tangent = {};
        return v;
    }
};

// A built mesh: vertices and triangles (three indexes each).
struct Mesh {
    std::vector<UIVertex> vertices;
    std::vector<int> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

// Where a graphic builds its mesh. Indexes refer to vertices added before; a triangle naming a vertex that
// does not exist is dropped with an error when the mesh is filled.
class VertexHelper {
public:
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    void AddVert(const UIVertex& v) { vertices_.push_back(v); }
    void AddTriangle(int a, int b, int c) { indices_.insert(indices_.end(), {a, b, c}); }
    // Four corners in order, as the triangles (0, 1, 2) and (2, 3, 0).
    void AddUIVertexQuad(const UIVertex (&quad)[4]);
    // A list of triangles, three vertices each (a trailing partial triangle is dropped).
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);
    // The triangles as a vertex list, three vertices a triangle.
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;
    // Reading and writing one vertex; an index out of range reads a default vertex and writes nothing.
    void PopulateUIVertex(UIVertex& v, int index) const;
    void SetUIVertex(const UIVertex& v, int index);
    // Copies into the mesh, leaving out triangles with an index out of range.
    void FillMesh(Mesh& mesh) const;

    const std::vector<UIVertex>& vertices() const { return vertices_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
};

// A component that changes the mesh of the graphic on its object after the graphic built it.
class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

}  // namespace engine
