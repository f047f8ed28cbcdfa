#pragma once
// The dice game against the computer: each "start" throws both players' two
// dice; the player's show at once, the computer's and the turn's marks after
// a delay. The higher sum takes the turn, the player takes every tie, and
// after two computer wins the player takes every turn, so the game ends by
// the player's third win within five turns. The outcome goes to logic
// variables the object names; it sets no solved bits and has no skip.

#include <cstdint>
#include <vector>

#include "puzzles/kit/mini_game.h"
#include "puzzles/kit/mini_game_resources.h"

namespace QX20 {

class CGImgFontR;

class CGGameDiceLevelObject : public CGMiniGameObject {
public:
    static constexpr int32_t kVersion = 2;
    static constexpr int32_t kClassID = 0x440;
    static constexpr uint32_t kFlags =
        kFlagWantTU | kFlagUILogicDrag | kFlagUILogicClick | kFlagDragPair | kFlagEnable | kFlagVisible;
    // Turns a game can take: the ten mark rectangles hold five of each side.
    static constexpr int32_t kMaxTurns = 5;
    static constexpr int kMarkRects = 10;
    enum : int32_t { kIdle = 0, kPlayerShown = 1, kComputerShown = 2 };
    enum : int { kPlayerFirst = 0, kPlayerSecond = 1, kComputerFirst = 2, kComputerSecond = 3 };

    CGGameDiceLevelObject();
    ~CGGameDiceLevelObject() override;

    int GetClassID() const override { return kClassID; }
    int GetChildCount() const override { return 0; }
    void Clear() override;
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    // The union of every rectangle at m_vPos, edges included; depth m_vPos.z.
    bool HitTest(float x, float y, float* outZ) override;
    // That union; the world flag is not looked at.
    bool GetBoundingRect(CGRect& rect, bool worldSpace) override;
    bool Serialize(CGRecord& r) override;

    // One turn: both throws, the winner, its variables and the dice's places.
    void ThrowDice();
    void ResetGame() override;
    void LoadFont();
    void ReloadFont() { LoadFont(); }

    int32_t GetStep() const { return m_nStep; }
    float GetStepTimer() const { return m_fStepTimer; }
    int32_t GetUserWins() const { return m_nUserWins; }
    const std::vector<uint8_t>& GetResults() const { return m_arrResults; }
    const int32_t* GetDice() const { return m_nDice; }
    const CGVector3* GetDicePos() const { return m_vDicePos; }
    CGImgFontR* PeekFont() const { return m_pFont; }
    CQXRTexture* PeekTexture() const { return m_tex.Peek(); }
    // A game position as a saved level holds it (tests and tools).
    void SetGame(const std::vector<uint8_t>& results, int32_t userWins, int32_t step, float timer);

    QX_DECLARE_EDIT_PARAMS();

    CGRect m_rcUser;
    CGRect m_rcComp;
    CGString m_strFontName;
    CGString m_strFinalVarName;
    CGString m_strUserWinVarName;
    CGString m_strCompWinVarName;
    CGString m_strTexFilename;
    CGRect m_arrCheckRects[kMarkRects];
    float m_fDelayAfterFirstStep = 0.0f;

protected:
    void OnGameAction(int32_t action) override;

private:
    // The two dice of a side placed in its rectangle.
    void PlaceDice(const CGRect& rc, int first, int size);
    void DrawMarks(CQXRenderer* renderer, int turn, uint32_t color);
    void DrawDie(CQXRenderer* renderer, int die, uint32_t color);
    void SetVariable(const CGString& name);

    int32_t m_nStep = kIdle;
    CQXRenderer* m_pRenderer = nullptr;  // counted
    CGTextureHolder m_tex{m_strTexFilename};
    CGImgFontR* m_pFont = nullptr;  // counted
    float m_fStepTimer = 0.0f;
    int32_t m_nUserWins = 0;
    std::vector<uint8_t> m_arrResults;
    int32_t m_nDice[4] = {};
    CGVector3 m_vDicePos[4];
    CGString m_strDiceText;
};

} // namespace QX20
