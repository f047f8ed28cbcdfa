/*
 * Runs a rune sudoku as a mini-game level object: a square board of cells, a rune palette and a
 * marker palette, each laid out as a grid inside its own rectangle. Mouse handlers map a point to
 * an area and a cell, select a free board cell, and then set a rune or toggle a marker on that
 * cell from the palettes. A check tests the board through SudokuBoardComplete and sends the OK or
 * FAIL event list through the level frame's logic VM. Commands can also skip, reset or check.
 * Serialize writes the settings, the pictures, the two event lists and then every cell, in a fixed
 * order.
 */
#include "puzzles/logic/rune_sudoku.h"

#include <algorithm>

#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "level/logic_vm.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/cell_puzzle.h"
#include "puzzles/logic/sudoku_lines.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using R = CGGameSudokuLevelObject;

constexpr int32_t kEventArrayClassID = 1075;

// The three tests are independent: a string that never held text matches
// every word, so it runs all three.
bool MatchesAny(const CGString& text, std::initializer_list<const char16_t*> words)
{
    // Stops at the first word that matches.
    for (const char16_t* w : words)
        if (MiniGameWordMatches(text, w, true))
            return true;
    return false;
}

} // namespace

// The three buttons run PressCheck, ResetGame and SkipGame from the editor, and the table chains
// to the level object's table.
constinit const CEditParamDesc CGGameSudokuLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameSudoku Level Object"),
    EditParam<&R::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&R::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&R::m_rcMainRect>(u"m_rcMainRect", u"Main Rect"),
    EditParam<&R::m_rcRunesRect>(u"m_rcRunesRect", u"Runes Rect"),
    EditParam<&R::m_rcMarkersRect>(u"m_rcMarkersRect", u"Markers Rect"),
    EditParam<&R::m_blDrawRects>(u"m_blDrawRects", u"Draw Rects"),
    EditParam<&R::m_vCellSize>(u"m_vCellSize", u"Cell size"),
    // Edited in place: the editor works on the list it is given.
    EditParamObject<&R::m_pOnCheckEventsOK>(u"m_pOnCheckEventsOK", u"OnCheck TRUE", kEventArrayClassID).ReadOnly(),
    EditParamObject<&R::m_pOnCheckEventsFAIL>(u"m_pOnCheckEventsFAIL", u"OnCheck FALSE", kEventArrayClassID)
        .ReadOnly(),
    EditParamObject<&R::m_pGeomCellStatic>(u"m_pGeomCellStatic", u"Geometry Cell Static",
                                           CGExpSimpleGeometryR::kClassID),
    EditParamObject<&R::m_pGeomCellOver>(u"m_pGeomCellOver", u"Geometry Cell Over", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&R::m_pGeomCellSelected>(u"m_pGeomCellSelected", u"Geometry Cell Selected",
                                             CGExpSimpleGeometryR::kClassID),
    EditParamArray(u"m_arrRunes", u"Runes array", &kElementListAccess<&R::m_arrRunes>)
        .Hint(u"Array_Geometries"),
    EditParamArray(u"m_arrMarkers", u"Markers array", &kElementListAccess<&R::m_arrMarkers>)
        .Hint(u"Array_Geometries"),
    EditParamFileName<&R::m_strSndFilename>(u"m_strSndFilename", u"Snd Filename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&R::m_strSndFilename, &R::ReloadSounds>),
    EditParamButton<&R::PressCheck>(u"m_btnCheck", u"Check").WithGet(&GetEditorButton),
    EditParamButton<&R::ResetGame>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&R::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameSudoku Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameSudokuLevelObject, &CGLevelObject::s_EditParams);

// ---------------------------------------------------------------- a cell

bool CGGameSudokuLevelObject::CCell::Serialize(CGRecord& r)
{
    // A cell is written as its version word, the static flag, the shown rune, the true rune and
    // the counted list of marks, in that order; the result of the marks block is the cell's
    // result.
    AnyVersionWord(r, kVersion);
    r.Bool8(m_blStatic);
    r.Int32(m_nRune);
    r.Int32(m_nTrueRune);
    return CountedInt32Block(r, m_arrMarks);
}

void CGGameSudokuLevelObject::CCell::ToggleMark(int32_t mark)
{
    // A mark that is present is removed and one that is absent is appended: marks {2, 5} toggled
    // with 5 give {2}, then toggled with 7 give {2, 7}. Through this method a mark never appears
    // twice.
    const auto at = std::find(m_arrMarks.begin(), m_arrMarks.end(), mark);
    if (at != m_arrMarks.end())
        m_arrMarks.erase(at);
    else
        m_arrMarks.push_back(mark);
}

bool CGGameSudokuLevelObject::CCell::HasMark(int32_t mark) const
{
    return std::find(m_arrMarks.begin(), m_arrMarks.end(), mark) != m_arrMarks.end();
}

// ---------------------------------------------------------------- the puzzle

CGGameSudokuLevelObject::CGGameSudokuLevelObject() : CGMiniGameObject(u"sudoku_", {512.0f, 334.0f, -100.0f})
{
    // Defaults: a 1024 by 668 game rectangle, a 540-unit square board centred on m_vPos, and two
    // 180-unit palettes at x from -497 to -317, with runes above markers.
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameSudoku;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_rcGame.Set(-512.0f, -334.0f, 512.0f, 334.0f, 0.0f);
    m_rcMainRect.Set(-270.0f, -270.0f, 270.0f, 270.0f, 0.0f);
    m_rcRunesRect.Set(-497.0f, -210.0f, -317.0f, -30.0f, 0.0f);
    m_rcMarkersRect.Set(-497.0f, 91.0f, -317.0f, 271.0f, 0.0f);
    MakeInto(m_pOnCheckEventsOK);
    MakeInto(m_pOnCheckEventsFAIL);
    // The slots and lists are registered by address, so whatever they hold when resources are
    // visited is what gets handled.
    m_Resources.AddGeometry(&m_pGeomCellStatic);
    m_Resources.AddGeometry(&m_pGeomCellOver);
    m_Resources.AddGeometry(&m_pGeomCellSelected);
    m_Resources.AddGeometries(&m_arrRunes);
    m_Resources.AddGeometries(&m_arrMarkers);
    m_Resources.AddSound(&m_snd);
}

CGGameSudokuLevelObject::~CGGameSudokuLevelObject() { Clear(); }

void CGGameSudokuLevelObject::Clear()
{
    CGLevelObject::Clear();
    // Flags go to the cleared values, not to the constructor's kFlags.
    m_nFlags = kClearedFlags;
    m_nAvailableFlags = kClearedAvailableFlags;
    AssignRef<CGExpSimpleGeometryR>(m_pGeomCellStatic, nullptr);
    AssignRef<CGExpSimpleGeometryR>(m_pGeomCellOver, nullptr);
    AssignRef<CGExpSimpleGeometryR>(m_pGeomCellSelected, nullptr);
    AssignRef<CGEventArray>(m_pOnCheckEventsOK, nullptr);
    AssignRef<CGEventArray>(m_pOnCheckEventsFAIL, nullptr);
    m_snd.Release();
    m_arrRunes.Clear();
    m_arrMarkers.Clear();
}

void CGGameSudokuLevelObject::OnEvent(CGEvent* event)
{
    if (!event)
        return;
    switch (event->GetEventID()) {
    case EGLEID_CmdEvent: {
        // Command events are marked processed even when they ask for nothing this object handles.
        event->SetProcessed(true);
        auto* cmd = dynamic_cast<CGCmdEvent*>(event);
        if (cmd && cmd->m_nCmdID == EGCEC_Skip)
            SkipGame();
        return;
    }
    case EGLEID_CmdStringEvent: {
        event->SetProcessed(true);
        auto* cmd = dynamic_cast<CGCmdStringEvent*>(event);
        if (!cmd)
            return;
        // Read once: a rule the check fires may send this object more events.
        const CGString text(cmd->m_strCmdID);
        if (MatchesAny(text, {u"skip", u"skip_btn", u"btn_skip"}))
            SkipGame();
        if (MatchesAny(text, {u"reset", u"reset_btn", u"btn_reset"}))
            ResetGame();
        if (MatchesAny(text, {u"check_correct"}))
            CheckCorrect();
        return;
    }
    // Every other event goes to the level object base.
    default: CGLevelObject::OnEvent(event); return;
    }
}

CGBoardGrid CGGameSudokuLevelObject::AreaGrid(int32_t area) const
{
    // Any area other than the board or the runes falls to the markers rectangle. Example: the
    // default board rectangle from -270 to 270 centres its grid at (0, 0), with kSide cells each
    // way, each of size m_vCellSize.
    const CGRect* rc = area == kAreaBoard ? &m_rcMainRect : (area == kAreaRunes ? &m_rcRunesRect : &m_rcMarkersRect);
    const int32_t n = area == kAreaBoard ? kSide : kPaletteSide;
    return CGBoardGrid::FromCentre({(rc->left + rc->right) / 2.0f, (rc->top + rc->bottom) / 2.0f}, m_vCellSize.x,
                                   m_vCellSize.y, n, n);
}

int32_t CGGameSudokuLevelObject::AreaFromPoint(float x, float y, int32_t& row, int32_t& column) const
{
    // The point is moved into puzzle coordinates, and the rectangles are tried board first, so a
    // point inside two rectangles counts for the board.
    const CGVector2 p{x - m_vPos.x, y - m_vPos.y};
    row = column = -1;
    int32_t area = kAreaNone;
    if (m_rcMainRect.ContainsPoint(p))
        area = kAreaBoard;
    else if (m_rcRunesRect.ContainsPoint(p))
        area = kAreaRunes;
    else if (m_rcMarkersRect.ContainsPoint(p))
        area = kAreaMarkers;
    if (area == kAreaNone)
        return area;
    const CGBoardGrid grid = AreaGrid(area);
    // The cell comes from the area's grid, which need not fill its rectangle; both callers check
    // row and column for negatives before using them.
    const int32_t cell = grid.CellAt(p.x, p.y);
    row = grid.Row(cell);
    column = grid.Column(cell);
    return area;
}

CGVector2 CGGameSudokuLevelObject::SlotCentre(int32_t area, int32_t row, int32_t column) const
{
    const CGBoardGrid grid = AreaGrid(area);
    // Cells are numbered row by row: with 4 columns, row 1 column 2 is cell 6.
    return grid.CellCentre(row * grid.nColumns + column);
}

bool CGGameSudokuLevelObject::OnMouseLeave(float, float, uint32_t)
{
    ClearHover();
    return true;
}

bool CGGameSudokuLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // Hover is cleared first, so leaving every area, pointing at a given cell or a solved board
    // leaves nothing lit.
    ClearHover();
    if (m_blSolved)
        return true;
    int32_t row = -1, column = -1;
    const int32_t area = AreaFromPoint(x, y, row, column);
    if (area == kAreaNone || row < 0 || column < 0)
        return true;
    // Given board cells take no hover, while palette cells always do.
    if (area == kAreaBoard && Cell(row, column).m_blStatic)
        return true;
    m_nOverArea = area;
    m_nOverRow = row;
    m_nOverCol = column;
    return true;
}

bool CGGameSudokuLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    if (m_blSolved) {
        ClearSelection();
        ClearHover();
        return true;
    }
    int32_t row = -1, column = -1;
    const int32_t area = AreaFromPoint(x, y, row, column);
    if (area == kAreaNone)
        return true;
    // The click sound plays for any point inside an area, before the cell check, even when the
    // point falls outside the grid.
    m_snd.Play();
    if (row < 0 || column < 0)
        return true;
    if (area == kAreaBoard) {
        if (Cell(row, column).m_blStatic)
            return true;
        // Clicking the selected cell again deselects it; any other free cell moves the selection.
        if (row == m_nSelRow && column == m_nSelCol) {
            ClearSelection();
        } else {
            m_nSelRow = row;
            m_nSelCol = column;
        }
        return true;
    }
    if (!HasSelection())
        return true;
    CCell& cell = Cell(m_nSelRow, m_nSelCol);
    // The palette cell's index is the symbol: row times kPaletteSide plus column, the same
    // numbering Draw uses for m_arrRunes and m_arrMarkers.
    const int32_t symbol = row * kPaletteSide + column;
    if (area == kAreaRunes)
        cell.m_nRune = cell.m_nRune == symbol ? -1 : symbol;
    else if (cell.m_nRune < 0)
        cell.ToggleMark(symbol);
    return true;
}

bool CGGameSudokuLevelObject::IsBoardRight() const
{
    // Runes are copied in cell order, with -1 for an empty cell, for the shared board check.
    std::vector<int32_t> runes(kCells);
    for (int32_t i = 0; i < kCells; ++i)
        runes[static_cast<size_t>(i)] = m_arrCells[i].m_nRune;
    return SudokuBoardComplete(kSide, runes);
}

void CGGameSudokuLevelObject::Send(CGEventArray* events)
{
    auto* frame = dynamic_cast<CGLevelFrame*>(GetLevelFrame());
    // The VM pointer from the frame is adopted by the smart pointer; with no frame, no VM or no
    // list, nothing is sent.
    CRefPtr<CGLogicVM> vm = CRefPtr<CGLogicVM>::Adopt(frame ? frame->GetLogicVM() : nullptr);
    if (!vm || !events)
        return;
    // A rule the list fires may clear this object while the list is sent.
    CRefPtr<CGEventArray> keep = CRefPtr<CGEventArray>::Share(events);
    CRefPtr<CGLevelFrame> keepFrame = CRefPtr<CGLevelFrame>::Share(frame);
    events->SendAll(vm.Get(), frame);
}

bool CGGameSudokuLevelObject::CheckCorrect()
{
    // The extra reference keeps this object alive through Send, whose rules may release it.
    CRefPtr<CGLevelObject> self = CRefPtr<CGLevelObject>::Share(this);
    const bool right = IsBoardRight();
    if (right) {
        // The solved state is set before the list is sent, so the rules it fires already see a
        // solved board.
        m_blSolved = true;
        SignalSolved();
        ClearSelection();
        ClearHover();
    }
    Send(right ? m_pOnCheckEventsOK : m_pOnCheckEventsFAIL);
    return right;
}

void CGGameSudokuLevelObject::SkipGame()
{
    // Each cell shows its true rune and loses its marks; static flags, selection and hover stay as
    // they were.
    for (CCell& c : m_arrCells) {
        c.m_nRune = c.m_nTrueRune;
        c.m_arrMarks.clear();
    }
    m_blSolved = true;
    SignalSolved();
}

void CGGameSudokuLevelObject::ResetGame()
{
    m_blSolved = false;
    ClearSolved();
    // Reset keeps every placed rune and makes it a given: any cell with a rune becomes static and
    // can no longer be selected or hovered. No rune is cleared.
    for (CCell& c : m_arrCells)
        if (c.m_nRune != -1)
            c.m_blStatic = true;
    // A cell that became given can no longer be chosen.
    if (HasSelection() && Cell(m_nSelRow, m_nSelCol).m_blStatic)
        ClearSelection();
}

bool CGGameSudokuLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The scope places everything relative to m_vPos for the rest of the method.
    const CGMiniGameDrawScope frame(renderer, this, m_vPos);
    const float alpha = GetWorldAlpha();
    if (m_blDrawRects)
        for (const CGRect* rc : {&m_rcGame, &m_rcMainRect, &m_rcRunesRect, &m_rcMarkersRect})
            renderer->DrawDoubleRect(*rc, 0xFFFFFFFFu, 0xFF000000u);
    auto at = [&](CGExpSimpleGeometryR* g, int32_t area, int32_t row, int32_t column) {
        const CGVector2 c = SlotCentre(area, row, column);
        DrawGeometryAt(renderer, g, {c.x, c.y, 0.0f}, alpha);
    };
    // Hover and selection frames are drawn first, under the runes and marks.
    if (m_nOverArea >= 0 && m_nOverRow >= 0 && m_nOverCol >= 0)
        at(m_pGeomCellOver, m_nOverArea, m_nOverRow, m_nOverCol);
    if (HasSelection())
        at(m_pGeomCellSelected, kAreaBoard, m_nSelRow, m_nSelCol);
    for (int32_t row = 0; row < kPaletteSide; ++row)
        for (int32_t column = 0; column < kPaletteSide; ++column) {
            // The same rune picture fills both palettes at the same slot, so marker k looks like
            // rune k in the palette, while marks on the board are drawn from m_arrMarkers.
            CGExpSimpleGeometryR* rune = m_arrRunes.GetAt(row * kPaletteSide + column);
            at(rune, kAreaRunes, row, column);
            at(rune, kAreaMarkers, row, column);
        }
    for (int32_t row = 0; row < kSide; ++row)
        for (int32_t column = 0; column < kSide; ++column) {
            const CCell& c = Cell(row, column);
            // A given cell gets the static background first, with its content drawn on top.
            if (c.m_blStatic)
                at(m_pGeomCellStatic, kAreaBoard, row, column);
            if (c.m_nRune < 0) {
                // An empty cell shows every stored mark at its centre, in the order the marks were
                // toggled.
                for (int32_t mark : c.m_arrMarks)
                    at(m_arrMarkers.GetAt(mark), kAreaBoard, row, column);
            } else {
                at(m_arrRunes.GetAt(c.m_nRune), kAreaBoard, row, column);
            }
        }
    return true;
}

bool CGGameSudokuLevelObject::Serialize(CGRecord& r)
{
    // The head, with devices first, must succeed before any field is touched.
    if (!SerializeHead(r, kVersion, EGVersionWord::Any, EGHeadDevices::First))
        return false;
    r.String(m_strSndFilename);
    Vector3As12ByteBlock(r, m_vPos);
    for (CGRect* rc : {&m_rcGame, &m_rcMainRect, &m_rcRunesRect, &m_rcMarkersRect})
        RectAs20ByteBlock(r, *rc);
    r.Float(m_vCellSize.x);
    r.Float(m_vCellSize.y);
    r.Bool8(m_blSolved);
    // Each block after the first failure is skipped, so a failed read stops where it broke.
    if (r.Ok())
        PresenceThenRecord(r, m_pOnCheckEventsOK);
    if (r.Ok())
        PresenceThenRecord(r, m_pOnCheckEventsFAIL);
    for (CGExpSimpleGeometryR** slot : {&m_pGeomCellStatic, &m_pGeomCellOver, &m_pGeomCellSelected})
        if (r.Ok())
            SerializeGeometrySlot(r, *slot);
    if (r.Ok())
        SerializeGeometryList(r, m_arrRunes);
    if (r.Ok())
        SerializeGeometryList(r, m_arrMarkers);
    // Cells follow in array order, each through its own Serialize.
    for (CCell& c : m_arrCells)
        if (r.Ok())
            c.Serialize(r);
    if (r.IsReading() && r.Ok()) {
        // A loaded board starts with no hover and no selection, and its sound is loaded from the
        // file name just read.
        ClearHover();
        ClearSelection();
        LoadSounds();
    }
    return r.Ok();
}

} // namespace QX20
