#pragma once
// Water pouring: bottles of different capacities, each holding some liquid.
// A click on a bottle that holds liquid chooses it as the source, a click on
// another with room pours until the source is empty or the target full; both
// levels move at m_fPourSpeed units a second of the level clock and stop
// exactly on their ends. Solved when, with no pour running, the first bottle
// holds the target volume.
//
// Bottle positions, fill rectangles and animation points are relative to
// m_vPos; a pointer at (x, y) is taken at (x - m_vPos.x, y - m_vPos.y).

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "level/ref_list.h"
#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGExpSimpleGeometryR;
class CGSpriteAnimation;

class CGGamePourLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr uint32_t kFlags = kFlagWantUI | kFlagWantTU | kFlagEnable | kFlagVisible;
    static constexpr uint32_t kAvailableFlags = kFlagVisible | kFlagEnable | kFlagScaleFadeIn | kFlagScaleFadeOut |
                                                kFlagAlphaFadeIn | kFlagAlphaFadeOut | kFlagWantTU | kFlagWantUI |
                                                kSolvedStateBits;
    // Volumes closer than this are the same.
    static constexpr float kEpsilon = 0.00001f;
    // Actions of the two command strings of the first bottle.
    enum : int32_t { kActionShowTarget = kMiniGameOwnAction, kActionHideTarget };

    class CBottle : public CEditParams {
    public:
        static constexpr int32_t kVersion = 1;
        enum : int32_t { kIdle = 0, kEmptying = 1, kFilling = 2 };
        enum : int32_t { kViewNormal = 0, kViewOver = 1, kViewPressed = 2, kViewCount = 3 };
        // Version, two points, the flag, three volumes, colour, three states,
        // the fill rectangle and three presence words.
        static constexpr uint32_t kMinRecordBytes = 4 + 8 + 8 + 1 + 12 + 4 + 12 + 20 + 12;

        CBottle();
        ~CBottle() override;
        CBottle(const CBottle&) = delete;
        CBottle& operator=(const CBottle&) = delete;

        int GetClassID() const override { return 0; }
        // The first picture there is, placed at the bottle, holds the point.
        bool HitTest(const CGVector2& p) const;
        // The liquid, then the picture of the view state over it.
        bool Draw(CQXRenderer* renderer, float alpha);
        bool Serialize(CGRecord& r);
        // Moves the level by dt x speed towards the pour's end, and stops exactly on it.
        void UpdatePour(float dt, float speed);
        // Starts a pour of delta (negative empties); nothing while one runs or
        // for a delta of about 0.
        void StartPour(float delta);
        void SetGeometry(int32_t i, CGExpSimpleGeometryR* picture);
        // With a new reference; null for an index off the three or an empty one.
        CGExpSimpleGeometryR* GetGeometry(int32_t i) const;
        // The liquid's rectangle for the current volume; false for a bottle
        // without capacity, which shows none.
        bool LiquidRect(CGRect& out) const;
        bool IsPouring() const { return m_nPourState != kIdle; }

        QX_DECLARE_EDIT_PARAMS();

        int32_t m_nPourState = kIdle;
        bool m_blVisible = true;
        float m_fMaxVolume = 5.0f;
        float m_fCurVolume = 0.0f;
        float m_fTargetVolume = 0.0f;
        CGRect m_rcFillRect;
        uint32_t m_nColor = 0xFFFFFFFFu;
        CGVector2 m_vPos;
        CGVector2 m_vCheckAnimPos;
        int32_t m_nViewState = kViewNormal;
        int32_t m_nSelState = 0;
        CGExpSimpleGeometryR* m_pGeom[kViewCount] = {};  // counted
    };

    CGGamePourLevelObject();
    ~CGGamePourLevelObject() override;

    // Lets go of the bottles, animations, sounds and the base's links, and
    // takes the solved bits out of the available ones; numbers and names stay.
    void Clear() override;
    bool OnMouseLeave(float x, float y, uint32_t flags) override;
    bool OnMouseMove(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override;
    bool IsUIActive() const override { return true; }
    bool Draw(CQXRenderer* renderer) override;
    // The animations and pours advance; then, with no pour running, the solved test.
    int Update(int32_t stamp, float dt) override;
    // m_rcGame at m_vPos, edges included; the depth is m_vPos.z.
    bool Serialize(CGRecord& r) override;
    // The first bottle set to the target, the difference spread over the
    // others in order, and the solved signal; a running pour goes on.
    void SkipGame() override;

    // The solved state taken back and every bottle idle; volumes stay.
    void ResetGame() override;
    bool IsPouring() const;
    bool IsSolved() const { return m_blSolved; }
    CBottle* GetBottle(int32_t i) const { return m_arrBottles.GetAt(i); }
    int32_t GetBottleCount() const { return m_arrBottles.GetCount(); }

    QX_DECLARE_EDIT_PARAMS();

    float m_fPourSpeed = 2.0f;
    float m_fTargetFirstBottleVolume = 4.0f;
    CGRefList<CBottle> m_arrBottles;
    CGString m_strSndPourFilename;
    CGString m_strCantPourSndEffectFilename;
    CGSpriteAnimation* m_pAnimIntake = nullptr;   // counted
    CGSpriteAnimation* m_pAnimOuttake = nullptr;  // counted

protected:
    void OnGameAction(int32_t action) override;

private:
    // Each bottle's view state: hit ones get hitState, the others 0.
    void SetViewStates(const CGVector2& p, int32_t hitState);

    bool m_blSolved = false;
    CGSoundHolder m_sndPour{m_strSndPourFilename};
    CGSoundHolder m_sndCantPour{m_strCantPourSndEffectFilename};
};

} // namespace QX20
