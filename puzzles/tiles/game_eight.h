#pragma once
// The two-ring ball puzzle: two rings of n balls each cross at two places,
// where one ball belongs to both. Ring 1 starts with balls of the first
// colour only, ring 2 with the second colour (but for the two shared balls).
// Command strings from buttons elsewhere turn either ring one step; the puzzle
// takes no mouse input of its own. Solved when ring 1 again holds only
// first-colour balls.
//
// Both rings are lists of n colours (0 first, 1 second); the shared positions
// hold the same value in both lists. A turn changes the lists at once and
// shows a rotation of one step over half a second.

#include <cstdint>
#include <vector>

#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGGameEightLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 4;
    static constexpr int32_t kClassID = 1040;
    static constexpr uint32_t kFlags = kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlags | kSolvedStateBits;
    // Rings of more balls than this are left inert: a shuffle costs 4 n
    // turns of n moves each.
    static constexpr int32_t kMaxBallsCount = 1024;

    enum : int32_t {
        kIdle = 0,
        kCircle1Left = 1,
        kCircle1Right = 2,
        kCircle2Left = 3,
        kCircle2Right = 4,
    };

    CGGameEightLevelObject();
    ~CGGameEightLevelObject() override;

    int GetClassID() const override { return kClassID; }
    // Lets go of the texture and the renderer; the base's links are dropped too.
    void Clear() override;
    void Reset() override { Shuffle(); }
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    // Within the bounds of both rings with their balls, edges included.
    bool HitTest(float x, float y, float* outZ) override;
    // Both rings with their balls, moved by the world position (either way).
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    bool Serialize(CGRecord& r) override;
    void SkipGame() override;

    // Whether the two rings can share two balls: at least 3 balls (at most
    // kMaxBallsCount), the shared positions two different indices of them.
    // An inert puzzle neither shuffles nor turns.
    bool IsPlayable() const;
    // Both rings filled as solved, then passes of 4 n random turns until
    // ring 1 is mixed; ring 2's centre worked out again.
    void Shuffle();
    // A turn by its number (kCircle1Left..kCircle2Right): refused (false)
    // while another turn is shown, or on an inert puzzle.
    bool Turn(int32_t turn);

    // Where ball i of ring 1 or 2 sits at rest, in the puzzle's own coordinates.
    CGVector2 BallPos(int ring, int32_t i) const;
    // The offset of a shared ball from ring 1's centre.
    CGVector2 SharedOffset(int32_t id) const;
    // First-colour balls on ring 1.
    int32_t CountHomeBalls() const;

    const std::vector<int32_t>& GetCircle1() const { return m_arrCircle1; }
    const std::vector<int32_t>& GetCircle2() const { return m_arrCircle2; }
    int32_t GetHomeBallCount() const { return m_nHomeBallCount; }
    int32_t GetTurnState() const { return m_nTurnState; }
    float GetTurnAngle() const { return m_fTurnAngle; }
    const CGVector3& GetCircle2Pos() const { return m_vCircle2Pos; }
    // A position as a saved level holds it (tests and tools).
    void SetRings(const std::vector<int32_t>& ring1, const std::vector<int32_t>& ring2, int32_t home);
    CQXRTexture* PeekTexture() const { return m_tex.Peek(); }

    QX_DECLARE_EDIT_PARAMS();

    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    CGString m_strTexFilename;
    CGRect m_rcBall;
    CGVector3 m_vCircle1Pos;
    int32_t m_nBallsCount = 10;
    float m_fCircleRad = 0.0f;
    int32_t m_nIntersectID1 = 1;
    int32_t m_nIntersectID2 = 5;

protected:
    void OnGameAction(int32_t action) override;

private:
    // The list changes of a turn and the copy of the shared positions, with
    // the home count kept up to date after a ring 2 turn.
    void ApplyTurn(int32_t turn);
    // The step angle 2 pi / n.
    float Step() const;
    CGRect LocalBounds() const;

    std::vector<int32_t> m_arrCircle1;
    std::vector<int32_t> m_arrCircle2;
    int32_t m_nHomeBallCount = 0;
    int32_t m_nTurnState = kIdle;
    float m_fTurnAngle = 0.0f;
    CGVector3 m_vCircle2Pos;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGTextureHolder m_tex{m_strTexFilename};
};

} // namespace QX20
