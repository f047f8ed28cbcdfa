/*
 * Keeps a token on a grid of cells and moves it one cell per direction action, with the grid
 * stored in m_arrCells as a flat row-major list where 1 means passable. OnGameAction turns an
 * action into a direction for MoveToken. MoveToken checks the bounds and IsOpen, moves the token
 * at once, and leaves a slide vector and timer behind. Update counts that timer down and Draw uses
 * it to glide the token between cells. Serialize reads and writes every field in one fixed order
 * and, after a read, reattaches the devices and loads the resources.
 */
#include "puzzles/placement/labyrinth.h"

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/board_grid.h"
#include "puzzles/kit/maze_grid.h"
#include "puzzles/kit/maze_moves.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

using G = CGGameLabyrinthLevelObject;

// The editor's board sides.
template <int32_t G::*M>
constexpr auto kSetSide = &SetBoardSide<&G::m_nCols, &G::m_nRows, M, &G::WipeCells>;

constexpr const char16_t* kHelp =
    u"The game needs a background holding the maze picture and a png texture with the token.\n"
    u"The maze is a grid of cells; in editing mode a click marks a cell the token may step on, or not.\n"
    u"Commands: left, right, up, down, skip_btn\n";

} // namespace

// Setting Rows or Cols goes through kSetSide, which hands WipeCells to SetBoardSide. Setting
// either file name reloads its resource. The Init button calls Reset and Skip calls SkipGame.
constinit const CEditParamDesc CGGameLabyrinthLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameLabyrinth"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_blEditingMode>(u"m_blEditingMode", u"Editing Mode"),
    EditParam<&G::m_fFishkaWidth>(u"m_fFishkaWidth", u"Fishka Width"),
    EditParam<&G::m_fFishkaHeight>(u"m_fFishkaHeight", u"Fishka Height"),
    EditParam<&G::m_fTileWidth>(u"m_fTileWidth", u"Tile Width"),
    EditParam<&G::m_fTileHeight>(u"m_fTileHeight", u"Tile Height"),
    EditParam<&G::m_nRows>(u"m_nRows", u"Rows").WithSet(kSetSide<&G::m_nRows>),
    EditParam<&G::m_nCols>(u"m_nCols", u"Cols").WithSet(kSetSide<&G::m_nCols>),
    EditParam<&G::m_nStartRow>(u"m_nStartRow", u"StartRow"),
    EditParam<&G::m_nStartCol>(u"m_nStartCol", u"StartCol"),
    EditParam<&G::m_nFinishRow>(u"m_nFinishRow", u"FinishRow"),
    EditParam<&G::m_nFinishCol>(u"m_nFinishCol", u"FinishCol"),
    EditParamFileName<&G::m_strTexFilename>(u"m_strTexFilename", u"TexFilename", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&G::m_strTexFilename, &G::ReloadTextures>),
    EditParamFileName<&G::m_strWrongSndFilename>(u"m_strWrongSndFilename", u"WrongSndFilename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strWrongSndFilename, &G::ReloadSounds>),
    EditParamHelp(u"str_object_help", u"Help", kHelp),
    EditParamButton<&G::Reset>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameLabyrinth"),
};
QX_DEFINE_EDIT_PARAMS(CGGameLabyrinthLevelObject, &CGLevelObject::s_EditParams);

// The texture and the wrong sound are registered with m_Resources, the texture together with the
// counted m_pRenderer.
CGGameLabyrinthLevelObject::CGGameLabyrinthLevelObject() : CGMiniGameObject(u"labyrinth_", {}, kMazeRules)
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameLabyrinth;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.KeepRendererForTextures(&m_pRenderer, {&m_tex});
    m_Resources.AddSound(&m_sndWrong);
}

CGGameLabyrinthLevelObject::~CGGameLabyrinthLevelObject()
{
    m_sndWrong.Release();
    m_tex.Clear();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
}

// After the base reset, both flag words get fixed values, the names are emptied, and the resources
// and cells are released. The grid sides, token position and solved flag keep their values.
void CGGameLabyrinthLevelObject::Clear()
{
    CGLevelObject::Clear();
    m_nFlags = 0x60000006u;
    m_nAvailableFlags = 0x7B000006u;
    m_strName.Assign(u"");
    m_strTexFilename.Assign(u"");
    m_strWrongSndFilename.Assign(u"");
    m_vPos = {};
    m_sndWrong.Release();
    m_tex.Clear();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_arrCells.clear();
}

void CGGameLabyrinthLevelObject::OnGameAction(int32_t action)
{
    if (const int32_t dir = MazeDirectionOfAction(action))
        MoveToken(dir);
    else
        CGMiniGameObject::OnGameAction(action);
}

void CGGameLabyrinthLevelObject::WipeCells()
{
    // The product is taken in 64 bits so that rows x columns cannot overflow int32 before it
    // becomes a size. A 3 x 3 board gives nine closed cells.
    m_arrCells.assign(static_cast<size_t>(int64_t{m_nRows} * m_nCols), 0);
}

bool CGGameLabyrinthLevelObject::IsOpen(int32_t row, int32_t column) const
{
    // Row-major: row 2, column 1 on a 3-column board is index 7. The column is not checked against
    // m_nCols, so callers bound row and column first, as MoveToken does. A negative or too large
    // index counts as closed.
    const int64_t i = int64_t{row} * m_nCols + column;
    return i >= 0 && static_cast<uint64_t>(i) < m_arrCells.size() && m_arrCells[static_cast<size_t>(i)] != 0;
}

void CGGameLabyrinthLevelObject::Solve()
{
    SignalSolved();
    m_blSolved = true;
}

bool CGGameLabyrinthLevelObject::MoveToken(int32_t dir)
{
    // MazeStepOf gives the dx and dy of a direction bit; an unknown bit returns false without a
    // sound.
    const CGMazeStep* s = MazeStepOf(dir);
    if (!s)
        return false;
    const int64_t row = int64_t{m_nTokenRow} + s->dy, col = int64_t{m_nTokenCol} + s->dx;
    const bool inside = row >= 0 && row < m_nRows && col >= 0 && col < m_nCols;
    if (!inside || m_blSolved || !IsOpen(static_cast<int32_t>(row), static_cast<int32_t>(col))) {
        m_sndWrong.Play();
        return false;
    }
    // A new step starts from the cell the last one was going to: its rest is dropped.
    m_vSlide = {static_cast<float>(m_nTokenCol - col) * m_fTileWidth,
                static_cast<float>(m_nTokenRow - row) * m_fTileHeight};
    // m_vSlide points from the new cell back to the old one: a step right from column 2 to 3 with
    // 40-wide tiles gives x = -40. Draw scales it by twice the timer, so at kSlideTime the token
    // shows on the old cell and at 0 on the new one.
    m_fSlideTimer = kSlideTime;
    m_nTokenRow = static_cast<int32_t>(row);
    m_nTokenCol = static_cast<int32_t>(col);
    // Tested after the move, so the puzzle is solved while the slide still runs, and later steps
    // are refused until Reset.
    if (m_nTokenRow == m_nFinishRow && m_nTokenCol == m_nFinishCol)
        Solve();
    return true;
}

void CGGameLabyrinthLevelObject::Reset()
{
    // With either side 0 nothing changes. Otherwise any running slide is left for Update to
    // finish.
    if (int64_t{m_nRows} * m_nCols == 0)
        return;
    m_nTokenRow = m_nStartRow;
    m_nTokenCol = m_nStartCol;
    m_blSolved = false;
}

void CGGameLabyrinthLevelObject::SkipGame()
{
    m_nTokenRow = m_nFinishRow;
    m_nTokenCol = m_nFinishCol;
    Solve();
}

bool CGGameLabyrinthLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    if (!m_blEditingMode)
        return false;
    const int64_t i = MazeGridCellUnder(m_vPos, m_nRows, m_nCols, m_fTileWidth, m_fTileHeight, x, y);
    if (i < 0 || static_cast<uint64_t>(i) >= m_arrCells.size())
        return false;
    int32_t& cell = m_arrCells[static_cast<size_t>(i)];
    // Any value other than 1 becomes 1, so a cell read with another value toggles to open.
    cell = cell == 1 ? 0 : 1;
    return true;
}

int CGGameLabyrinthLevelObject::Update(int32_t stamp, float dt)
{
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    // The timer keeps falling below 0, and the slide vector is zeroed on every frame after that.
    m_fSlideTimer -= dt;
    if (m_fSlideTimer <= 0.0f)
        m_vSlide = {};
    return 0;
}

bool CGGameLabyrinthLevelObject::HitTest(float x, float y, float* outZ)
{
    return MiniGameHitTest(m_vPos, GridRect(), x, y, outZ);
}

bool CGGameLabyrinthLevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    rect = MiniGameRectAt(GridRect(), worldSpace ? GetWorldPos() : m_vPos);
    return true;
}

bool CGGameLabyrinthLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    const float w = GridWidth(), h = GridHeight();
    // The draw scope puts the origin at the grid's top-left corner, so a cell starts at column x
    // tile width, row x tile height.
    CGMiniGameDrawScope scope(renderer, this, {m_vPos.x - w / 2.0f, m_vPos.y - h / 2.0f, m_vPos.z});
    const float tw = m_fTileWidth, th = m_fTileHeight;
    if (m_blEditingMode) {
        DrawMazeEditingGrid(renderer, m_nRows, m_nCols, tw, th, [this](int32_t r, int32_t c) { return IsOpen(r, c); });
        return true;
    }
    CQXRTexture* t = m_tex.Peek();
    if (!t)
        return true;
    // f runs from 1 at kSlideTime down to 0. With 0.25 s left, f is 0.5 and the token is drawn
    // half way between the two cells.
    const float f = m_fSlideTimer > 0.0f ? m_fSlideTimer * 2.0f : 0.0f;
    // Column 2 with 40-wide tiles centres at 100; a slide x of -40 at f = 0.5 draws the token at
    // 80.
    const float cx = static_cast<float>(m_nTokenCol) * tw + tw / 2.0f + m_vSlide.x * f;
    const float cy = static_cast<float>(m_nTokenRow) * th + th / 2.0f + m_vSlide.y * f;
    CGRect rc;
    rc.Set(cx - m_fFishkaWidth / 2.0f, cy - m_fFishkaHeight / 2.0f, cx + m_fFishkaWidth / 2.0f,
           cy + m_fFishkaHeight / 2.0f, 0.0f);
    CGRect uv;
    uv.Set(0.0f, 0.0f, m_tex.UVScaleU(), m_tex.UVScaleV());
    renderer->DrawTexturedRect(t->GetD3DTexture(), rc, WorldColor(0xFFFFFFFFu), uv);
    return true;
}

bool CGGameLabyrinthLevelObject::Serialize(CGRecord& r)
{
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    r.String(m_strTexFilename);
    r.String(m_strWrongSndFilename);
    r.Float(m_fFishkaWidth);
    r.Float(m_fFishkaHeight);
    r.Float(m_fTileWidth);
    r.Float(m_fTileHeight);
    if (!SerializeBoardSize(r, m_nRows, m_nCols))
        return false;
    r.Int32(m_nTokenRow);
    r.Int32(m_nTokenCol);
    r.Int32(m_nStartRow);
    r.Int32(m_nStartCol);
    r.Int32(m_nFinishRow);
    r.Int32(m_nFinishCol);
    r.Bool8(m_blSolved);
    // The stored count is kept as it is, whatever the grid says.
    if (!r.Ok() || !CountedInt32Block(r, m_arrCells))
        return r.Fail();
    // After a read the devices come from the record. Textures load only when the record asks to
    // load now, sounds always. The slide is cleared so that no glide from before the load is
    // drawn.
    if (r.IsReading()) {
        SetDevices(r.Renderer(), r.SoundManager());
        if (r.LoadNow())
            LoadTextures();
        LoadSounds();
        // No reset: a saved game resumes where its token stood.
        m_vSlide = {};
        m_fSlideTimer = 0.0f;
    }
    return r.Ok();
}

} // namespace QX20
