#pragma once
// The Euler path: trace every edge of a graph once in one stroke. The first
// click picks the start node; each later click on a node joined to the
// current one by an untraced edge traces it, and a click on the far end of
// the last traced edge takes it back. Solved when every edge is traced.
//
// Nodes live in a local space placed by m_vPos, m_vScale and m_fAngleZ. A
// node's ID and the IDs its neighbour list names are taken as indexes into
// the node list: the edge list holds only edges whose two ends are nodes.

#include <cstdint>
#include <vector>

#include "core/edit_params.h"
#include "core/math.h"
#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGExpSimpleGeometryR;

// One undirected edge between two node indexes.
struct CGEdge {
    bool m_blTraced = false;
    int32_t m_nNodeA = -1;
    int32_t m_nNodeB = -1;

    // The bytes on file: the flag, three zero bytes, both ends.
    static constexpr uint32_t kRecordBytes = 12;

    // The same pair of ends in either order; the flag does not count.
    bool SameEdge(const CGEdge& other) const
    {
        return (m_nNodeA == other.m_nNodeA && m_nNodeB == other.m_nNodeB) ||
               (m_nNodeA == other.m_nNodeB && m_nNodeB == other.m_nNodeA);
    }
};

class CGGameEulerGraphLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kSolvedStateBits;
    // Width of every drawn edge, and the length one repeat of its texture spans.
    static constexpr float kEdgeWidth = 32.0f;

    // A node: its ID (its index), its centre and the IDs it is joined to.
    class CGGraphNode : public CEditParams {
    public:
        static constexpr int32_t kVersion = 1;
        // Version, ID, position and the neighbour count.
        static constexpr uint32_t kMinRecordBytes = 4 + 4 + 8 + 4;

        int GetClassID() const override { return 0; }
        // " -> " and each neighbour ID followed by a space; each node keeps
        // its own copy, so one node's text outlives another's call.
        const char16_t* GetDisplayText() const override;
        CGString DisplayText() const;
        bool Serialize(CGRecord& r);

        QX_DECLARE_EDIT_PARAMS();

        int32_t m_nID = 0;
        CGVector2 m_vPos;
        std::vector<int32_t> m_arrNeighbours;

    private:
        mutable CGString m_strDisplay;
    };

    CGGameEulerGraphLevelObject();
    ~CGGameEulerGraphLevelObject() override;

    // Lets go of devices, sounds, pictures, textures, nodes and the stroke,
    // and the base's links; the logic flags stay.
    void Clear() override;
    // The position itself: the parent's is not added.
    CGVector3 GetWorldPos() const override { return m_vPos; }
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override { return CGLevelObject::Update(stamp, dt); }
    // The bounding rectangle (not in world space), edges included.
    bool HitTest(float x, float y, float* outZ) override;
    // m_rcGame widened to every node, through the local transform; in world
    // space the parent's world position is added.
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    bool Serialize(CGRecord& r) override;
    // Every edge into the stroke, then the solved test; also when solved.
    void SkipGame() override;

    // No stroke, the edges built again from the nodes; the flags stay.
    void ResetGame() override;
    // Every edge once, from the node list in order; edges whose ends are not
    // both nodes are left out.
    void BuildEdges();
    // The node whose circle holds a point of the parent's space (the lowest
    // index first), through the inverse of the local transform; -1 for none,
    // and always -1 while that transform cannot be inverted.
    int32_t NodeFromPoint(float x, float y);
    // Index in the edge list of the edge between two nodes; -1 for none.
    int32_t FindEdge(int32_t a, int32_t b) const;
    // Solved when the stroke holds every edge; answers m_blSolved.
    bool CheckSolved();
    CGMatrix LocalTransform() const { return BuildLocalTransform(m_vPos, m_vScale, m_fAngleZ); }

    const std::vector<CGEdge>& GetEdges() const { return m_arrEdges; }
    const std::vector<CGEdge>& GetTracedEdges() const { return m_arrTracedEdges; }
    int32_t GetCurNode() const { return m_nCurNode; }
    int32_t GetOverNode() const { return m_nOverNode; }
    bool IsOverValid() const { return m_blOverValid; }
    bool IsMouseOver() const { return m_blMouseOver; }
    bool IsSolved() const { return m_blSolved; }
    const CGVector2& GetMouseLocal() const { return m_vMouseLocal; }
    CGGraphNode* GetNode(int32_t i) const { return m_arrNodes.GetAt(i); }
    int32_t GetNodeCount() const { return m_arrNodes.GetCount(); }

    QX_DECLARE_EDIT_PARAMS();

    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    CGString m_strSndEffectFilename;
    CGString m_strCantMoveSndEffectFilename;
    float m_fNodeRadius = 16.0f;
    CGRefList<CGGraphNode> m_arrNodes;
    bool m_blEditingMode = false;
    CGExpSimpleGeometryR* m_pGeomVertNormal = nullptr;     // counted
    CGExpSimpleGeometryR* m_pGeomVertOverTrue = nullptr;   // counted
    CGExpSimpleGeometryR* m_pGeomVertOverFalse = nullptr;  // counted
    CGExpSimpleGeometryR* m_pGeomVertSelected = nullptr;   // counted
    CGString m_strTexDisableFilename;
    CGString m_strTexTrueFilename;
    CGString m_strTexFalseFilename;
    CGString m_strTexSelectedFilename;

private:
    // The centre of a node as a drawing point; false for an index off the list.
    bool NodeCentre(int32_t i, CGVector3& out) const;
    void PlayMove();
    void PlayCantMove();

    CGVector2 m_vMouseLocal;
    int32_t m_nCurNode = -1;
    std::vector<CGEdge> m_arrEdges;
    std::vector<CGEdge> m_arrTracedEdges;
    bool m_blSolved = false;
    bool m_blMouseOver = false;
    bool m_blOverValid = false;
    int32_t m_nOverNode = -1;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGSoundHolder m_sndMove{m_strSndEffectFilename};
    CGSoundHolder m_sndCantMove{m_strCantMoveSndEffectFilename};
    CGTextureHolder m_texDisable{m_strTexDisableFilename};
    CGTextureHolder m_texTrue{m_strTexTrueFilename};
    CGTextureHolder m_texFalse{m_strTexFalseFilename};
    CGTextureHolder m_texSelected{m_strTexSelectedFilename};
};

} // namespace QX20
