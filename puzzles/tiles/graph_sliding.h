#pragma once
// The graph sliding puzzle: tiles stand on nodes laid evenly on a circle, one
// node is empty, and a click on a node whose own neighbour list names the
// empty node slides its tile there for half a second. Solved when every node
// holds its own tile.
//
// Nodes live in a local space placed by m_vPos, m_vScale and m_fAngleZ; the
// world position is m_vPos alone (the parent's is not added). Tile t is
// column t of the atlas, its top row normal and the row below highlighted.
// Neighbour indices that name no node are passed over.

#include <cstdint>
#include <vector>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/string.h"
#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGGameGraphLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 3;
    static constexpr int32_t kClassID = 1121;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kSolvedStateBits;
    static constexpr float kSlideTime = 0.5f;
    // A shuffle longer than this is cut short: a stored count of two billion
    // would otherwise hold the level start for minutes.
    static constexpr int32_t kMaxShuffleMoves = 1 << 16;

    class CGGraphNode : public CEditParams {
    public:
        static constexpr int kClassID = 1122;
        static constexpr int32_t kVersion = 1;
        // Version, current and true tile, rectangle, neighbour count.
        static constexpr uint32_t kMinRecordBytes = 4 + 4 + 4 + 20 + 4;

        int GetClassID() const override { return kClassID; }
        // " -> " and each neighbour index followed by a blank.
        const char16_t* GetDisplayText() const override;
        // The version word is written 1 and never looked at.
        bool Serialize(CGRecord& r);
        // Sets the true tile and puts it on the node.
        void SetTrueID(int32_t id)
        {
            m_nTrueID = id;
            m_nCurID = id;
        }

        QX_DECLARE_EDIT_PARAMS();

        int32_t m_nCurID = 0;
        int32_t m_nTrueID = 0;
        CGRect m_rcNode;
        std::vector<int32_t> m_arrNeighbours;

    private:
        mutable CGString m_strDisplay;
    };

    CGGameGraphLevelObject();
    ~CGGameGraphLevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Lets go of the texture, the renderer, both sounds, the manager and every
    // node, and the base's links.
    void Clear() override;
    CGVector3 GetWorldPos() const override { return m_vPos; }
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    // Always taken.
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return m_nMisplacedCount != 0; }
    // Lays out, shuffles and counts; the solved flags stay.
    void Reset() override;
    bool Draw(CQXRenderer* renderer) override;
    // Runs the slide.
    int Update(int32_t stamp, float dt) override;
    // Within the bounding rectangle (not in world space), edges included; the
    // depth is m_vPos.z.
    bool HitTest(float x, float y, float* outZ) override;
    // Every node's rectangle through the local transform; in world space the
    // parent's world position is added.
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    bool Serialize(CGRecord& r) override;
    // Every tile home, the count 0 and the solved signal.
    void SkipGame() override;

    // Node i at angle 2 pi i / n + m_fStartAngel on the circle.
    void Layout();
    CGMatrix LocalTransform() const { return BuildLocalTransform(m_vPos, m_vScale, m_fAngleZ); }
    // The first node whose rectangle holds a level point, through the inverse
    // of the local transform; -1 for none, and always while that transform
    // cannot be inverted.
    int32_t NodeAt(float x, float y) const;
    // The node at an index through the list's checked access; null for none.
    CGGraphNode* Node(int32_t i) const { return m_arrNodes.GetAt(i); }
    int32_t NodeCount() const { return m_arrNodes.GetCount(); }
    // A node added by tools and tests with its true tile and neighbours; the
    // circle is laid out again.
    CGGraphNode* AddNode(int32_t trueID, const std::vector<int32_t>& neighbours);
    // The tiles on the nodes, in node order.
    std::vector<int32_t> CurrentTiles() const;

    int32_t GetMisplacedCount() const { return m_nMisplacedCount; }
    int32_t GetEmptyNode() const { return m_nEmptyNode; }
    int32_t GetHoverNode() const { return m_nHoverNode; }
    int32_t GetSlideNode() const { return m_nSlideNode; }
    float GetSlideTime() const { return m_fSlideTime; }
    CGVector2 GetSlideDelta() const { return m_vSlideDelta; }
    // A board as a saved level holds it (tests and tools).
    void SetState(int32_t emptyNode, int32_t misplaced)
    {
        m_nEmptyNode = emptyNode;
        m_nMisplacedCount = misplaced;
    }
    CGSoundHolder& MoveSound() { return m_sndMove; }
    CGSoundHolder& CantMoveSound() { return m_sndCantMove; }

    QX_DECLARE_EDIT_PARAMS();

    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    CGString m_strTexFilename;
    CGString m_strSndEffectFilename;
    CGString m_strCantMoveSndEffectFilename;
    CGVector2 m_vTexTileSize{64.0f, 64.0f};
    CGVector2 m_vRealTileSize{64.0f, 64.0f};
    float m_fRadius = 50.0f;
    float m_fStartAngel = 0.0f;
    int32_t m_nGenerateShift = 10;
    CGRefList<CGGraphNode> m_arrNodes;
    bool m_blEditingMode = false;

private:
    int32_t m_nMisplacedCount = 0;
    int32_t m_nEmptyNode = -1;
    int32_t m_nHoverNode = -1;
    int32_t m_nSlideNode = -1;
    CGVector2 m_vSlideDelta;
    float m_fSlideTime = 0.0f;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGTextureHolder m_tex{m_strTexFilename};
    CGSoundHolder m_sndMove{m_strSndEffectFilename};
    CGSoundHolder m_sndCantMove{m_strCantMoveSndEffectFilename};
};

} // namespace QX20
