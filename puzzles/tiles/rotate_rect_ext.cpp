/*
 * Runs the rotating-groups puzzle: sixteen slots of piece indices, four per group, drawn at the
 * corners of four small buttons set diagonally around a centre button. A press finds the button
 * under the pointer and changes the slots at once through RotateGroup. It then checks for a solve
 * and starts a countdown in m_fRotTime, which Update runs down and GetElementPos reads to slide
 * pieces into place. Button places follow from m_rcCenter and m_rcSmall through RebuildButtons and
 * LayoutButtons, and Serialize runs both again on reading. Reset mixes the solved order with
 * random turns.
 */
#include "puzzles/tiles/rotate_rect_ext.h"

#include <algorithm>
#include <new>

#include "core/crt.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "level/level_object_factory.h"
#include "objects/button_object.h"
#include "objects/mini_game_records.h"
#include "puzzles/kit/cycle_cells.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using G = CGGameRotateRectExtLevelObject;

// The order TL, TR, BR, BL runs clockwise on this y-down screen, since top is the smaller y; the
// values index kCorners, CornerOf and the step tables in GetElementPos.
enum ECorner : int32_t { kTL = 0, kTR = 1, kBR = 2, kBL = 3 };

// The corner of its button where position k of group g lies: position 0
// touches the centre button, and k runs clockwise.
constexpr ECorner kCorners[4][4] = {
    {kBR, kBL, kTL, kTR},
    {kBL, kTL, kTR, kBR},
    {kTL, kTR, kBR, kBL},
    {kTR, kBR, kBL, kTL},
};

// Any value other than the first three gives the bottom-left point.
CGVector2 CornerOf(const CGRect& rc, ECorner corner)
{
    switch (corner) {
    case kTL: return {rc.left, rc.top};
    case kTR: return {rc.right, rc.top};
    case kBR: return {rc.right, rc.bottom};
    default: return {rc.left, rc.bottom};
    }
}

// The presence word, then the button as a stream entry: its type id and its
// own record. An entry of any other type would be read as a button's
// record, so it fails the read.
bool SerializeButtonEntry(CGRecord& r, CGButtonLevelObject*& slot)
{
    // On writing the word says whether a button follows; on reading it is overwritten with the
    // stored word.
    int32_t present = slot ? 1 : 0;
    if (!r.Int32(present))
        return false;
    if (r.IsWriting())
        return !slot || WriteLevelObject(r, *slot) || r.Fail();
    // A stored empty slot leaves whatever the slot already held.
    if (!present)
        return true;
    int32_t id = 0;
    if (!r.Int32(id))
        return false;
    if (id != LOTID_Button)
        return r.Fail();
    // The new button is held by made until it has read in full, so a failed read drops it and the
    // slot keeps its old content.
    auto made = CRefPtr<CGButtonLevelObject>::Adopt(new (std::nothrow) CGButtonLevelObject());
    if (!made || !made->Serialize(r) || !r.Ok())
        return r.Fail();
    AssignRef(slot, made.Get());
    return true;
}

} // namespace

// Changing either rectangle lays the buttons out again, a new sound name reloads the sounds, and
// changing a group id resets the slots to the solved order for the new ids.
constinit const CEditParamDesc CGGameRotateRectExtLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameRotateRectExt Level Object"),
    EditParam<&G::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&G::m_rcCenter>(u"m_rcCenter", u"Center Rect").WithSet(&SetMemberThen<&G::m_rcCenter, &G::LayoutButtons>),
    EditParam<&G::m_rcSmall>(u"m_rcSmall", u"Small Rect").WithSet(&SetMemberThen<&G::m_rcSmall, &G::LayoutButtons>),
    // The editor edits both buttons in place; they are never replaced.
    EditParamObject<&G::m_pCenterBtn>(u"m_pCenterBtn", u"Center Btn", 0).ReadOnly(),
    EditParamObject<&G::m_pSmallBtn>(u"m_pSmallBtn", u"Small Btn", 0).ReadOnly(),
    EditParamArray(u"m_arrElements", u"Elements", &kElementListAccess<&G::m_arrElements>),
    EditParamFileName<&G::m_strSndFilename>(u"m_strSndFilename", u"Snd Filename", &kEditFilterSound)
        .WithSet(&SetMemberThen<&G::m_strSndFilename, &G::ReloadSounds>),
    EditParam<&G::m_nGenerateTurnCount>(u"m_nGenerateTurnCount", u"GenerateTurnCount"),
    EditParam<&G::m_nLTGroupId>(u"m_nLTGroupId", u"LTGroupId").WithSet(&SetMemberThen<&G::m_nLTGroupId, &G::InitSlots>),
    EditParam<&G::m_nRTGroupId>(u"m_nRTGroupId", u"RTGroupId").WithSet(&SetMemberThen<&G::m_nRTGroupId, &G::InitSlots>),
    EditParam<&G::m_nRBGroupId>(u"m_nRBGroupId", u"RBGroupId").WithSet(&SetMemberThen<&G::m_nRBGroupId, &G::InitSlots>),
    EditParam<&G::m_nLBGroupId>(u"m_nLBGroupId", u"LBGroupId").WithSet(&SetMemberThen<&G::m_nLBGroupId, &G::InitSlots>),
    EditParamButton<&G::InitGame>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&G::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameRotateRectExt Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameRotateRectExtLevelObject, &CGLevelObject::s_EditParams);

CGGameRotateRectExtLevelObject::CGGameRotateRectExtLevelObject() : CGMiniGameObject(u"rotaterectext_", {})
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameRotateRectExt;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_rcCenter.Set(-100.0f, -100.0f, 100.0f, 100.0f, 0.0f);
    m_rcSmall.Set(-50.0f, -50.0f, 50.0f, 50.0f, 0.0f);
    // With std::nothrow either template pointer may stay null.
    m_pCenterBtn = new (std::nothrow) CGButtonLevelObject();
    m_pSmallBtn = new (std::nothrow) CGButtonLevelObject();
    m_Resources.AddGeometries(&m_arrElements);
    // With the default ids 0-3 this puts piece i in slot i.
    InitSlots();
    m_Resources.AddSound(&m_snd);
    // The walk covers both templates and the four clones; m_pButtons[kCentre] is not listed, as
    // RebuildButtons makes it the same object as m_pCenterBtn.
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        for (CGButtonLevelObject* b :
             {m_pCenterBtn, m_pSmallBtn, m_pButtons[0], m_pButtons[1], m_pButtons[2], m_pButtons[3]})
            visit(b);
    });
}

CGGameRotateRectExtLevelObject::~CGGameRotateRectExtLevelObject()
{
    m_snd.Release();
    // The five built buttons go first, then the two templates.
    ReleaseButtons();
    AssignRef<CGButtonLevelObject>(m_pCenterBtn, nullptr);
    AssignRef<CGButtonLevelObject>(m_pSmallBtn, nullptr);
}

void CGGameRotateRectExtLevelObject::ReleaseButtons()
{
    for (auto*& b : m_pButtons)
        AssignRef<CGButtonLevelObject>(b, nullptr);
}

void CGGameRotateRectExtLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    m_nFlags = kFlags;
    m_nAvailableFlags = kClearedAvailableFlags;
    m_strName.Clear();
    m_vPos = {};
    m_arrElements.Clear();
    // The centre template is only dropped here; after RebuildButtons the same object is still held
    // in m_pButtons[kCentre] and gets its Clear in the loop below.
    AssignRef<CGButtonLevelObject>(m_pCenterBtn, nullptr);
    if (m_pSmallBtn)
        m_pSmallBtn->Clear();
    AssignRef<CGButtonLevelObject>(m_pSmallBtn, nullptr);
    for (CGButtonLevelObject* b : m_pButtons)
        if (b)
            b->Clear();
    ReleaseButtons();
    m_snd.Release();
    // -1 means no hovered button and no turn; with m_fRotTime zero no piece is offset.
    m_nOverBtn = m_nRotBtn = -1;
    m_fRotTime = 0.0f;
}

// ---------------------------------------------------------------- groups

int32_t CGGameRotateRectExtLevelObject::GroupId(int32_t group) const
{
    // Group order follows the buttons: top-left, top-right, bottom-right, bottom-left.
    const int32_t ids[kGroupCount] = {m_nLTGroupId, m_nRTGroupId, m_nRBGroupId, m_nLBGroupId};
    // Any other group gives -1.
    return group >= 0 && group < kGroupCount ? ids[group] : -1;
}

void CGGameRotateRectExtLevelObject::InitSlots()
{
    for (int32_t g = 0; g < kGroupCount; ++g)
        for (int32_t k = 0; k < 4; ++k) {
            // Wraps rather than overflows for an id no author gives.
            const uint32_t piece = static_cast<uint32_t>(GroupId(g)) * 4u + static_cast<uint32_t>(k);
            // Example: with m_nLTGroupId 2, slots 0-3 hold pieces 8-11.
            m_arrSlots[static_cast<size_t>(g * 4 + k)] = static_cast<int32_t>(piece);
        }
}

bool CGGameRotateRectExtLevelObject::SetSlots(const std::vector<int32_t>& slots)
{
    // The list must keep sixteen entries, since the other methods index it up to 15 without
    // checks.
    if (slots.size() != static_cast<size_t>(kSlotCount))
        return false;
    m_arrSlots = slots;
    return true;
}

void CGGameRotateRectExtLevelObject::RotateGroup(int32_t button)
{
    // Buttons 0-3 cycle their own group's slots g*4 to g*4+3.
    if (button >= 0 && button < kGroupCount) {
        const int32_t b = button * 4;
        const int32_t cells[4] = {b, b + 1, b + 2, b + 3};
        CycleCells(m_arrSlots, cells, ECycleWay::Forward);
    } else if (button == kCentre) {
        // The centre cycles position 0 of every group, the four slots that touch the centre
        // rectangle.
        const int32_t cells[4] = {0, 4, 8, 12};
        CycleCells(m_arrSlots, cells, ECycleWay::Forward);
    }
}

bool CGGameRotateRectExtLevelObject::CheckSolved() const
{
    for (int32_t g = 0; g < kGroupCount; ++g) {
        // 64 bits keep id * 4 + 3 from overflowing for a large id.
        const int64_t first = static_cast<int64_t>(GroupId(g)) * 4;
        for (int32_t k = 0; k < 4; ++k) {
            const int64_t piece = m_arrSlots[static_cast<size_t>(g * 4 + k)];
            // Any order within a group counts; example: group 1 with id 1 accepts pieces 4-7 in
            // its four slots.
            if (piece < first || piece > first + 3)
                return false;
        }
    }
    return true;
}

void CGGameRotateRectExtLevelObject::Reset()
{
    // With no pieces loaded the slots are left as they are.
    if (m_arrElements.GetCount() > 0) {
        InitSlots();
        RotateGroup(kCentre);
        // The centre comes up twice as often as each small button.
        RunShuffleTurns(m_nGenerateTurnCount, [this] {
            // Values 0-3 pick a small button; 4 and 5 both fall to kCentre.
            const int32_t r = Random() % 6;
            RotateGroup(r < kGroupCount ? r : kCentre);
        });
        // With distinct ids one centre turn moves a piece into each neighbouring group, so a
        // shuffle never ends solved.
        if (CheckSolved())
            RotateGroup(kCentre);
    }
    // m_blSolved clears even when nothing was shuffled.
    m_blSolved = false;
}

void CGGameRotateRectExtLevelObject::InitGame()
{
    RebuildButtons();
    Reset();
}

void CGGameRotateRectExtLevelObject::SkipGame()
{
    // The slots go to the solved order so the drawing matches the signal.
    InitSlots();
    SignalSolved();
    m_blSolved = true;
}

// ---------------------------------------------------------------- buttons

void CGGameRotateRectExtLevelObject::RebuildButtons()
{
    ReleaseButtons();
    // The centre slot shares the template itself rather than a clone.
    AssignRef(m_pButtons[kCentre], m_pCenterBtn);
    m_rcButtons[kCentre] = m_rcCenter;
    if (m_pSmallBtn) {
        for (int32_t i = 0; i < kGroupCount; ++i) {
            // Each clone is a separate object, so hover and press on one small button do not show
            // on the others.
            CGLevelObject* clone = m_pSmallBtn->Clone();
            m_pButtons[i] = dynamic_cast<CGButtonLevelObject*>(clone);
            // A clone of some other type is released and its slot stays null; ButtonAt and Draw
            // skip null slots.
            if (!m_pButtons[i] && clone)
                clone->Release();
            m_rcButtons[i] = m_rcSmall;
        }
    }
    LayoutButtons();
}

void CGGameRotateRectExtLevelObject::LayoutButtons()
{
    const CGRect& c = m_rcCenter;
    const float cx = (c.left + c.right) / 2.0f, cy = (c.top + c.bottom) / 2.0f;
    const float hw = (c.right - c.left) / 2.0f, hh = (c.bottom - c.top) / 2.0f;
    // Only the size of m_rcSmall matters here, not its place.
    const float w = (m_rcSmall.right - m_rcSmall.left) / 2.0f, h = (m_rcSmall.bottom - m_rcSmall.top) / 2.0f;
    // Each small button touches the centre rectangle with one corner.
    const CGVector2 centres[kGroupCount] = {
        {cx - hw - w, cy - hh - h}, {cx + hw + w, cy - hh - h}, {cx + hw + w, cy + hh + h}, {cx - hw - w, cy + hh + h}};
    // Example with the defaults: centre (-100,-100)-(100,100) and small half size 50 put the
    // top-left button at (-200,-200)-(-100,-100), meeting the centre at (-100,-100).
    for (int32_t i = 0; i < kGroupCount; ++i)
        m_rcButtons[i].SetCentered(centres[i], w, h, 0.0f);
    m_rcButtons[kCentre] = m_rcCenter;
    // m_rcBounds gathers all five rectangles through UniteRect, with any starting false; the
    // defaults give (-200,-200)-(200,200) for HitTest and GetBoundingRect.
    bool any = false;
    for (int32_t i = 0; i < kButtonCount; ++i) {
        const CGRect& rc = m_rcButtons[i];
        UniteRect(m_rcBounds, any, rc);
        // Buttons sit at their rectangles' centres in coordinates relative to m_vPos, the space
        // ButtonAt tests in.
        if (m_pButtons[i])
            m_pButtons[i]->SetPosition((rc.left + rc.right) / 2.0f, (rc.top + rc.bottom) / 2.0f, 0.0f);
    }
}

int32_t CGGameRotateRectExtLevelObject::ButtonAt(float lx, float ly) const
{
    // Small buttons are tested before the centre.
    for (int32_t i = 0; i < kButtonCount; ++i)
        if (m_pButtons[i] && m_pButtons[i]->HitTest(lx, ly, nullptr))
            return i;
    return -1;
}

CGVector2 CGGameRotateRectExtLevelObject::GetElementPos(int32_t group, int32_t position) const
{
    // Out-of-range input gives the origin.
    if (group < 0 || group >= kGroupCount || position < 0 || position >= 4)
        return {};
    const CGRect& rc = m_rcButtons[group];
    const ECorner corner = kCorners[group][position];
    CGVector2 at = CornerOf(rc, corner);
    if (m_fRotTime == 0.0f)
        return at;
    CGVector2 step;
    // Pieces of the turned group, or position-0 pieces after a centre turn, are drawn back along a
    // step; all others keep a zero step and stay on their corners.
    if (m_nRotBtn == group) {
        // Along the small rectangle's edge into this corner.
        const float w = rc.right - rc.left, h = rc.bottom - rc.top;
        const CGVector2 steps[4] = {{0.0f, -h}, {w, 0.0f}, {0.0f, h}, {-w, 0.0f}};
        // The step is indexed by corner: a piece now at TR is offset by (w,0), so it starts at TL
        // and slides clockwise into place.
        step = steps[corner];
    } else if (m_nRotBtn == kCentre && position == 0) {
        // Along the centre rectangle's edge from the group before.
        const float w = m_rcCenter.right - m_rcCenter.left, h = m_rcCenter.bottom - m_rcCenter.top;
        const CGVector2 steps[4] = {{0.0f, -h}, {w, 0.0f}, {0.0f, h}, {-w, 0.0f}};
        // The step is indexed by group: group 1's piece on the centre's top-right corner starts at
        // its top-left, where group 0 touches.
        step = steps[group];
    }
    // m_fRotTime counts down from kTurnTime 0.5, so back runs from 1 to 0; at 0.25 the piece is
    // half a step from its corner.
    const float back = 2.0f * m_fRotTime;
    return {at.x - back * step.x, at.y - back * step.y};
}

// ---------------------------------------------------------------- mouse

bool CGGameRotateRectExtLevelObject::OnMouseLBtnDown(float x, float y, uint32_t flags)
{
    // Turns never overlap: a press waits until the last one is shown.
    if (m_blSolved || m_fRotTime != 0.0f)
        return false;
    // Buttons are tested relative to m_vPos.
    const float lx = x - m_vPos.x, ly = y - m_vPos.y;
    const int32_t b = ButtonAt(lx, ly);
    if (b < 0)
        return false;
    // The pressed button also counts as hovered, and GetElementPos animates its group.
    m_nOverBtn = m_nRotBtn = b;
    m_pButtons[b]->OnMouseLBtnDown(lx, ly, flags);
    m_blPressed = true;
    // The slots change at once; the countdown only offsets where pieces are drawn.
    RotateGroup(b);
    m_fRotTime = kTurnTime;
    m_snd.Play();
    if (CheckSolved()) {
        m_blSolved = true;
        SignalSolved();
    }
    return true;
}

bool CGGameRotateRectExtLevelObject::OnMouseMove(float x, float y, uint32_t flags)
{
    if (m_blSolved)
        return false;
    const float lx = x - m_vPos.x, ly = y - m_vPos.y;
    const int32_t b = ButtonAt(lx, ly);
    // Still over the same button: no leave or move is passed on.
    if (b >= 0 && b == m_nOverBtn)
        return true;
    // The old button gets a leave before the new one gets a move; leaving every button ends with
    // false.
    if (CGButtonLevelObject* old = PeekButton(m_nOverBtn))
        old->OnMouseLeave(lx, ly, flags);
    m_nOverBtn = b;
    if (b < 0)
        return false;
    m_pButtons[b]->OnMouseMove(lx, ly, flags);
    return true;
}

bool CGGameRotateRectExtLevelObject::OnMouseLeave(float x, float y, uint32_t flags)
{
    CGButtonLevelObject* over = PeekButton(m_nOverBtn);
    m_nOverBtn = -1;
    if (!over)
        return false;
    over->OnMouseLeave(x - m_vPos.x, y - m_vPos.y, flags);
    return true;
}

bool CGGameRotateRectExtLevelObject::OnMouseLBtnUp(float x, float y, uint32_t flags)
{
    CGButtonLevelObject* over = PeekButton(m_nOverBtn);
    // The release goes to the button under the pointer now, which may differ from the one pressed.
    if (!over || !m_blPressed)
        return false;
    return over->OnMouseLBtnUp(x - m_vPos.x, y - m_vPos.y, flags);
}

// ---------------------------------------------------------------- frame

int CGGameRotateRectExtLevelObject::Update(int32_t stamp, float dt)
{
    // A nonzero result means the base handled the frame, and the turn countdown waits.
    const int handled = CGLevelObject::Update(stamp, dt);
    if (handled)
        return handled;
    if (m_fRotTime > 0.0f) {
        m_fRotTime -= dt;
        // Clamped to exactly zero, which GetElementPos and OnMouseLBtnDown test for; example: 0.5
        // with steps of 0.3 goes 0.2, then 0.
        if (m_fRotTime <= 0.0f)
            m_fRotTime = 0.0f;
    }
    return 0;
}

bool CGGameRotateRectExtLevelObject::HitTest(float x, float y, float* outZ)
{
    if (!MiniGameHitTest(m_vPos, m_rcBounds, x, y, nullptr))
        return false;
    if (outZ)
        *outZ = m_vPos.z;
    return true;
}

bool CGGameRotateRectExtLevelObject::GetBoundingRect(CGRect& rect, bool worldSpace)
{
    // The local bounds are moved by the world position or by m_vPos.
    rect = MiniGameRectAt(m_rcBounds, worldSpace ? GetWorldPos() : m_vPos);
    return true;
}

bool CGGameRotateRectExtLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    CGMiniGameDrawScope scope(renderer, this, m_vPos);
    // Buttons first, so pieces are drawn over them.
    for (CGButtonLevelObject* b : m_pButtons)
        if (b)
            b->Draw(renderer);
    for (int32_t g = 0; g < kGroupCount; ++g) {
        for (int32_t k = 0; k < 4; ++k) {
            // The slot value indexes m_arrElements; a null result skips the piece.
            CGExpSimpleGeometryR* piece = m_arrElements.GetAt(m_arrSlots[static_cast<size_t>(g * 4 + k)]);
            if (!piece)
                continue;
            const CGVector2 at = GetElementPos(g, k);
            CGMatrix m;
            m.SetTranslation(at.x, at.y, 0.0f);
            // Each piece gets its own pushed transform, so translations do not pile up.
            renderer->PushTransform();
            renderer->MultWorldTransform(m);
            piece->Draw(renderer);
            renderer->PopTransform();
        }
    }
    return true;
}

// ---------------------------------------------------------------- record

bool CGGameRotateRectExtLevelObject::SerializePieces(CGRecord& r)
{
    // Geometry records one after another, without presence words.
    int32_t n = m_arrElements.GetCount();
    // On reading n takes the stored count.
    if (!r.Count(n, sizeof(int32_t)))
        return false;
    if (r.IsWriting()) {
        for (int i = 0; i < m_arrElements.GetCount(); ++i)
            if (!m_arrElements.GetAt(i)->SerializeAsGeometry(r))
                return r.Fail();
        return r.Ok();
    }
    // Reading replaces the whole list.
    m_arrElements.Clear();
    for (int32_t i = 0; i < n; ++i) {
        // The list can end up shorter than the stored count.
        auto geometry = CRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(r));
        if (!geometry)
            return r.Fail();
        // A piece that cannot be drawn is left out; the stream stays in step.
        if (CGExpSimpleGeometryR* drawable = CreateRenderableGeometry(geometry.Get(), r.Renderer(), r.LoadNow()))
            m_arrElements.Adopt(drawable);
    }
    return r.Ok();
}

bool CGGameRotateRectExtLevelObject::Serialize(CGRecord& r)
{
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    // The position is three floats, and each rectangle five: left, top, right, bottom, z.
    Vector3As12ByteBlock(r, m_vPos);
    RectAs20ByteBlock(r, m_rcCenter);
    RectAs20ByteBlock(r, m_rcSmall);
    // The order is fixed: pieces, centre template, small template.
    if (!r.Ok() || !SerializePieces(r) || !SerializeButtonEntry(r, m_pCenterBtn) ||
        !SerializeButtonEntry(r, m_pSmallBtn))
        return r.Fail();
    // The four ids go through one 16-byte block; the same lines write the current values or read
    // new ones back into the members.
    int32_t ids[kGroupCount] = {m_nLTGroupId, m_nRTGroupId, m_nRBGroupId, m_nLBGroupId};
    r.Bytes(ids, sizeof ids);
    m_nLTGroupId = ids[0];
    m_nRTGroupId = ids[1];
    m_nRBGroupId = ids[2];
    m_nLBGroupId = ids[3];
    // The five button rectangles, 100 bytes, stay in the stream though reading lays them out again
    // below.
    float rects[kButtonCount][5];
    for (int32_t i = 0; i < kButtonCount; ++i) {
        const CGRect& rc = m_rcButtons[i];
        const float v[5] = {rc.left, rc.top, rc.right, rc.bottom, rc.z};
        std::copy(v, v + 5, rects[i]);
    }
    r.Bytes(rects, sizeof rects);
    for (int32_t i = 0; i < kButtonCount; ++i)
        m_rcButtons[i].Set(rects[i][0], rects[i][1], rects[i][2], rects[i][3], rects[i][4]);
    // All sixteen slots as raw int32 values, 64 bytes, which m_arrSlots always has room for.
    r.Bytes(m_arrSlots.data(), kSlotCount * sizeof(int32_t));
    r.String(m_strSndFilename);
    // Sounds load right after the name is read, using the record's devices.
    if (r.IsReading() && r.Ok()) {
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
    }
    r.Int32(m_nGenerateTurnCount);
    r.Bool8(m_blSolved);
    if (r.IsReading() && r.Ok()) {
        // The buttons' places follow from the two rectangles, whatever was stored.
        RebuildButtons();
        // A loaded puzzle starts with no hover, no press and no turn shown.
        m_nOverBtn = m_nRotBtn = -1;
        m_fRotTime = 0.0f;
        m_blPressed = false;
    }
    return r.Ok();
}

} // namespace QX20
