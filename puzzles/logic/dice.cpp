/*
 * A dice game against the computer, played in throws that the "start" action begins. Each throw
 * rolls two dice for each side and shows the player's pair at once; the computer's pair and that
 * turn's marks follow once Update has counted down m_fDelayAfterFirstStep. Each turn's result is
 * kept as 1 for a player win or 0 otherwise; these values decide the marks in the check rectangles
 * and which report variables are set. Version-2 records also save the game in progress.
 */
#include "puzzles/logic/dice.h"

#include <algorithm>
#include <cmath>

#include "core/crt.h"
#include "core/edit_params.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "objects/report_variable.h"
#include "render/img_font_r.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

using D = CGGameDiceLevelObject;

// The game's one action, numbered from the base's first own-action value.
enum : int32_t { kStart = kMiniGameOwnAction };

// Only "start" (and so a string that never held text): other strings stay
// unmarked, command events go to the base.
constexpr CGMiniGameWord kDiceWords[] = {{u"start", kStart, false}};
constexpr CGMiniGameEventRules kDiceRules = [] {
    CGMiniGameEventRules rules = MiniGameRules(kDiceWords);
    rules.blSkipOnCommand = false;
    rules.blCommandsToBase = true;
    rules.blMarkUnknownWords = false;
    return rules;
}();

// Editor accessors for one entry of m_arrCheckRects, with one template instance per index; entries
// 0 to 4 hold the player's marks and 5 to 9 the computer's, matching DrawMarks' turn and turn +
// kMaxTurns.
template <int I>
bool GetCheckRect(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetRect(static_cast<const D*>(self)->m_arrCheckRects[I]);
    return true;
}

template <int I>
bool SetCheckRect(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    in.GetRect(static_cast<D*>(self)->m_arrCheckRects[I]);
    return true;
}

template <int I>
constexpr CEditParamDesc CheckRectEntry(const char16_t* name, const char16_t* caption)
{
    return EditParamCustom(name, nEPT_Rect, caption, &GetCheckRect<I>, &SetCheckRect<I>);
}

int Sum(int32_t a, int32_t b) { return a + b; }

} // namespace

constinit const CEditParamDesc CGGameDiceLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameDice Level Object"),
    EditParam<&D::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&D::m_strFontName>(u"m_strFontName", u"Font name").WithSet(&SetMemberThen<&D::m_strFontName, &D::ReloadFont>),
    EditParam<&D::m_strFinalVarName>(u"m_strFinalVarName", u"Final var name"),
    EditParam<&D::m_strUserWinVarName>(u"m_strUserWinVarName", u"User win var name"),
    EditParam<&D::m_strCompWinVarName>(u"m_strCompWinVarName", u"Comp win var name"),
    // The texture comes again only with the device's events.
    EditParamFileName<&D::m_strTexFilename>(u"m_strTexFilename", u"Texture filename", &kEditFilterPuzzleImage),
    EditParam<&D::m_fDelayAfterFirstStep>(u"m_fDelayAfterFirstStep", u"Delay after first step"),
    EditParam<&D::m_rcUser>(u"m_rcUser", u"User rect"),
    EditParam<&D::m_rcComp>(u"m_rcComp", u"Comp rect"),
    CheckRectEntry<0>(u"m_arrCheckRects_0", u"UserCheckRect_0"),
    CheckRectEntry<1>(u"m_arrCheckRects_1", u"UserCheckRect_1"),
    CheckRectEntry<2>(u"m_arrCheckRects_2", u"UserCheckRect_2"),
    CheckRectEntry<3>(u"m_arrCheckRects_3", u"UserCheckRect_3"),
    CheckRectEntry<4>(u"m_arrCheckRects_4", u"UserCheckRect_4"),
    CheckRectEntry<5>(u"m_arrCheckRects_5", u"CompCheckRect_0"),
    CheckRectEntry<6>(u"m_arrCheckRects_6", u"CompCheckRect_1"),
    CheckRectEntry<7>(u"m_arrCheckRects_7", u"CompCheckRect_2"),
    CheckRectEntry<8>(u"m_arrCheckRects_8", u"CompCheckRect_3"),
    CheckRectEntry<9>(u"m_arrCheckRects_9", u"CompCheckRect_4"),
    QX_EDIT_GROUP_END(u"GameDice Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameDiceLevelObject, &CGLevelObject::s_EditParams);

CGGameDiceLevelObject::CGGameDiceLevelObject() : CGMiniGameObject(u"game_dice_", {100.0f, 100.0f, 100.0f}, kDiceRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameDice;
    m_nFlags = kFlags;
    m_nAvailableFlags = kFlags;
    m_Resources.KeepRendererForTextures(&m_pRenderer, {&m_tex});
}

CGGameDiceLevelObject::~CGGameDiceLevelObject() { Clear(); }

void CGGameDiceLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    m_tex.Release();
    AssignRef<CGImgFontR>(m_pFont, nullptr);
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
}

void CGGameDiceLevelObject::OnGameAction(int32_t action)
{
    if (action != kStart)
        return;
    // The font is fetched only from the idle step, which is a game's first throw; later throws
    // keep it.
    if (m_nStep == kIdle)
        LoadFont();
    // Each start restarts the delay and shows the player's dice first.
    m_fStepTimer = m_fDelayAfterFirstStep;
    m_nStep = kPlayerShown;
    ThrowDice();
}

void CGGameDiceLevelObject::ResetGame()
{
    // Dice values and positions stay, but Draw shows nothing while the game is idle.
    m_nStep = kIdle;
    m_arrResults.clear();
    m_fStepTimer = 0.0f;
    m_nUserWins = 0;
}

void CGGameDiceLevelObject::SetGame(const std::vector<uint8_t>& results, int32_t userWins, int32_t step, float timer)
{
    m_arrResults = results;
    m_nUserWins = userWins;
    m_nStep = step;
    m_fStepTimer = timer;
}

void CGGameDiceLevelObject::LoadFont()
{
    auto* frame = dynamic_cast<CGLevelFrame*>(GetLevelFrame());
    // Without a level frame the current font stays; with a frame, an empty font name releases the
    // game's font.
    if (!frame)
        return;
    // The frame's cache keeps its font; the game holds one reference of its own.
    AssignRef<CGImgFontR>(m_pFont, m_strFontName.HasText() ? frame->GetFont(m_strFontName.c_str()) : nullptr);
}

void CGGameDiceLevelObject::SetVariable(const CGString& name)
{
    // A name never given reports nothing (not the object's own name).
    if (name.HasText())
        SetReportVariable(this, name.c_str(), nullptr, nullptr, true);
}

void CGGameDiceLevelObject::PlaceDice(const CGRect& rc, int first, int size)
{
    const float w = rc.right - rc.left, h = rc.bottom - rc.top;
    const float cx = (rc.left + rc.right) / 2.0f, cy = (rc.top + rc.bottom) / 2.0f;
    // The two dice stand a quarter of the width either side of the centre. Example: left 0 and
    // right 200 put them at 50 and 150.
    m_vDicePos[first].x = cx - w / 4.0f;
    m_vDicePos[first + 1].x = cx + w / 4.0f;
    // The whole part of the height, kept to what an int holds (a damaged
    // rectangle may be any float).
    const int64_t whole = std::isfinite(h) ? static_cast<int64_t>(std::clamp(h, -1e9f, 1e9f)) : 0;
    // When the whole height is above the size, each die gets its own random y from top + size/2 to
    // top + size/2 + whole - size - 1. Example: top 0, height 100 and size 20 give 10 to 89.
    // Otherwise the first die sits a quarter of the height above the centre and the second a
    // quarter below.
    for (int d = first; d < first + 2; ++d) {
        if (whole > size)
            m_vDicePos[d].y = rc.top + static_cast<float>(size / 2 + Random() % static_cast<int>(whole - size));
        else
            m_vDicePos[d].y = d == first ? cy - h / 4.0f : cy + h / 4.0f;
        m_vDicePos[d].z = 0.0f;
    }
}

void CGGameDiceLevelObject::ThrowDice()
{
    // The reveal of the last turn restarts, but the game is over.
    if (m_nUserWins >= 3)
        return;
    const int64_t computerWins = static_cast<int64_t>(m_arrResults.size()) - m_nUserWins;
    int32_t* d = m_nDice;
    // With 2 to 5 computer wins the throw favours the player. The player's dice sum to 3 to 12.
    // The computer's first die lies in 1..min(sum, 6) - 2, which leaves rest at least 2, and its
    // second die lies in 1..rest - 1, so the computer's sum stays at least one below. Example: a
    // player throw of 2 + 1 forces the computer to 1 + 1.
    if (computerWins >= 2 && computerWins <= 5) {
        // A throw the player always wins: the computer's sum stays below.
        d[kPlayerFirst] = Random() % 5 + 2;
        d[kPlayerSecond] = Random() % 6 + 1;
        const int player = Sum(d[kPlayerFirst], d[kPlayerSecond]);
        const int s = std::min(player, 6);
        d[kComputerFirst] = Random() % (s - 2) + 1;
        const int rest = std::min(player - d[kComputerFirst], 6);
        d[kComputerSecond] = Random() % (rest - 1) + 1;
    } else {
        // Below two computer wins all four dice are fair. Computer wins only grow on this path, so
        // from an empty game the computer wins at most two turns and a game takes at most five
        // throws.
        for (int i = 0; i < 4; ++i)
            d[i] = Random() % 6 + 1;
        // The player takes a tie, by one die changed by one.
        if (Sum(d[kPlayerFirst], d[kPlayerSecond]) == Sum(d[kComputerFirst], d[kComputerSecond])) {
            if (d[kPlayerSecond] < 6)
                ++d[kPlayerSecond];
            else if (d[kComputerFirst] > 1)
                --d[kComputerFirst];
            else
                --d[kComputerSecond];
        }
    }
    // The win needs a strictly greater sum; after the tie rule, a fair throw can still go to the
    // computer.
    const bool playerWins = Sum(d[kPlayerFirst], d[kPlayerSecond]) > Sum(d[kComputerFirst], d[kComputerSecond]);
    if (playerWins) {
        ++m_nUserWins;
        SetVariable(m_strUserWinVarName);
        if (m_nUserWins == 3)
            SetVariable(m_strFinalVarName);
    } else {
        SetVariable(m_strCompWinVarName);
    }
    m_arrResults.push_back(playerWins ? 1 : 0);
    // Dice are placed after the result is known, with the font's line height as the text size, or
    // 20 without a font.
    const int size = m_pFont ? m_pFont->GetLineHeight() : 20;
    PlaceDice(m_rcUser, kPlayerFirst, size);
    PlaceDice(m_rcComp, kComputerFirst, size);
}

int CGGameDiceLevelObject::Update(int32_t stamp, float dt)
{
    const int base = CGLevelObject::Update(stamp, dt);
    if (base != 0 || m_nStep != kPlayerShown)
        return base;
    // The timer is tested before it is decremented, so the switch comes on the first update after
    // it reaches 0. Example: a delay of 1.0 with dt 0.4 goes 0.6, 0.2, -0.2, and the fourth update
    // shows the computer's dice.
    if (m_fStepTimer <= 0.0f) {
        m_fStepTimer = 0.0f;
        m_nStep = kComputerShown;
    } else {
        m_fStepTimer -= dt;
    }
    return base;
}

void CGGameDiceLevelObject::DrawMarks(CQXRenderer* renderer, int turn, uint32_t color)
{
    // Nothing is drawn without a texture, for a turn outside 0..kMaxTurns - 1, or for a turn with
    // no recorded result.
    if (!m_tex.Peek() || turn < 0 || turn >= kMaxTurns || static_cast<size_t>(turn) >= m_arrResults.size())
        return;
    const bool playerWon = m_arrResults[static_cast<size_t>(turn)] != 0;
    const float u = m_tex.UVScaleU(), v = m_tex.UVScaleV();
    // The winner's rectangle shows the picture's lower half, the loser's its upper half.
    CGRect won, lost;
    won.Set(0.0f, v / 2.0f, u, v, 0.0f);
    lost.Set(0.0f, 0.0f, u, v / 2.0f, 0.0f);
    const CGRect& player = m_arrCheckRects[turn];
    const CGRect& computer = m_arrCheckRects[turn + kMaxTurns];
    renderer->DrawTexturedRect(m_tex.Peek()->GetD3DTexture(), player, color, playerWon ? won : lost);
    renderer->DrawTexturedRect(m_tex.Peek()->GetD3DTexture(), computer, color, playerWon ? lost : won);
}

void CGGameDiceLevelObject::DrawDie(CQXRenderer* renderer, int die, uint32_t color)
{
    if (!m_pFont)
        return;
    m_strDiceText.Free();
    m_strDiceText.AppendInt(m_nDice[die]);
    m_pFont->DrawText(renderer, m_strDiceText.c_str(), -1, m_vDicePos[die].x, m_vDicePos[die].y, 0.0f, color, 3);
}

bool CGGameDiceLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    if (m_nStep == kIdle)
        return true;
    const CGMiniGameDrawScope scope(renderer, this, m_vPos);
    const uint32_t color = WorldColor(0xFFFFFFFFu);
    const int turns = static_cast<int>(m_arrResults.size());
    // Marks for every turn but the last are always drawn; the last turn's marks wait, with the
    // computer's dice, for kComputerShown, so no result shows before the computer's throw.
    for (int i = 0; i + 1 < turns; ++i)
        DrawMarks(renderer, i, color);
    DrawDie(renderer, kPlayerFirst, color);
    DrawDie(renderer, kPlayerSecond, color);
    if (m_nStep == kComputerShown) {
        DrawMarks(renderer, turns - 1, color);
        DrawDie(renderer, kComputerFirst, color);
        DrawDie(renderer, kComputerSecond, color);
    }
    return true;
}

bool CGGameDiceLevelObject::GetBoundingRect(CGRect& rect, bool)
{
    // The union starts from the player rectangle and adds the computer's rectangle and all ten
    // check rectangles before shifting by m_vPos; it always reports success.
    CGRect all = m_rcUser;
    bool any = true;
    UniteRect(all, any, m_rcComp);
    for (const CGRect& rc : m_arrCheckRects)
        UniteRect(all, any, rc);
    all.Offset(m_vPos);
    rect = all;
    return true;
}

bool CGGameDiceLevelObject::HitTest(float x, float y, float* outZ)
{
    CGRect rc;
    GetBoundingRect(rc, false);
    // Edges count as inside, and the depth given is the object's z.
    if (x < rc.left || x > rc.right || y < rc.top || y > rc.bottom)
        return false;
    if (outZ)
        *outZ = m_vPos.z;
    return true;
}

bool CGGameDiceLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    r.String(m_strFontName);
    r.String(m_strFinalVarName);
    r.String(m_strUserWinVarName);
    r.String(m_strCompWinVarName);
    r.String(m_strTexFilename);
    r.Float(m_fDelayAfterFirstStep);
    RectAs20ByteBlock(r, m_rcUser);
    RectAs20ByteBlock(r, m_rcComp);
    for (CGRect& rc : m_arrCheckRects)
        RectAs20ByteBlock(r, rc);
    if (r.IsReading() && r.Ok()) {
        SetDevices(r.Renderer(), r.SoundManager());
        if (r.LoadNow())
            LoadTextures();
    }
    // A version-1 record leaves the game as it was.
    if (version < 2)
        return r.Ok();
    int32_t turns = static_cast<int32_t>(m_arrResults.size());
    if (!r.Int32(turns))
        return false;
    // A sixth turn would draw past the ten mark rectangles; every count is
    // one the bytes left can hold.
    if (r.IsReading() && (turns < 0 || turns > kMaxTurns || int64_t{turns} * 4 > r.BytesLeft()))
        return r.Fail();
    // The list is cleared before reading, and each result read is folded to 1 for any non-zero
    // value and to 0 otherwise.
    if (r.IsReading())
        m_arrResults.clear();
    for (int32_t i = 0; i < turns && r.Ok(); ++i) {
        int32_t result = r.IsWriting() ? m_arrResults[static_cast<size_t>(i)] : 0;
        if (r.Int32(result) && r.IsReading())
            m_arrResults.push_back(result != 0 ? 1 : 0);
    }
    r.Int32(m_nStep);
    r.Float(m_fStepTimer);
    r.Int32(m_nUserWins);
    for (int32_t& die : m_nDice)
        r.Int32(die);
    // The four positions travel as one block of 12 floats, x, y and z per die, and are copied back
    // only after a successful read.
    float positions[12];
    for (int i = 0; i < 4; ++i) {
        positions[i * 3] = m_vDicePos[i].x;
        positions[i * 3 + 1] = m_vDicePos[i].y;
        positions[i * 3 + 2] = m_vDicePos[i].z;
    }
    if (r.Bytes(positions, sizeof(positions)) && r.IsReading())
        for (int i = 0; i < 4; ++i)
            m_vDicePos[i] = {positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]};
    r.String(m_strDiceText);
    return r.Ok();
}

} // namespace QX20
