/*
 * Runs the construction mini game over a CGRefList of pieces, each with six optional geometry
 * forms and either an at-source or a placed state. A press on a source piece's collision area
 * makes m_carried hold its index. OnMouseMove then shifts the piece's m_vPosition by the pointer's
 * steps and keeps kOverSlot set while its carried form overlaps its slot. The next press, or the
 * release of a press that dragged, calls PutDown, which places the piece only when that flag is
 * set. Placing lowers m_nRemaining, plays the sound, adds a burst and signals solved at 0.
 */
#include "puzzles/placement/construct_puzzle.h"

#include "core/edit_params.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "level/logic_vm.h"
#include "objects/mini_game_records.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using C = CGGameConstructLevelObject;
using E = CGGameConstructLevelObject::CGConstructElement;

// Row 3 of the matrix holds the translation, so this returns the point the form is placed at. A
// missing form counts as the origin.
CGVector3 Origin(const CGExpSimpleGeometryR* g)
{
    if (!g)
        return {};
    const CGMatrix& m = g->GetMatrix();
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

CGMatrix Translation(const CGVector3& v)
{
    CGMatrix m;
    m.SetIdentity();
    m.SetTranslationVec(v);
    return m;
}

// The alpha is set on the geometry itself right before each draw, so each draw uses the alpha
// passed in.
void DrawForm(CGExpSimpleGeometryR* g, CQXRenderer* renderer, float alpha)
{
    if (!g)
        return;
    g->SetAlpha(alpha);
    g->Draw(renderer);
}

} // namespace

// ---- a piece

constinit const CEditParamDesc E::s_arrEditParams[] = {
    EditParamObject<&E::m_pSourceGeometry>(u"m_pSourceGeometry", u"Source Geometry", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&E::m_pCollisSourceGeometry>(u"m_pCollisSourceGeometry", u"Collis Source Geometry",
                                                 CGExpSimpleGeometryR::kClassID),
    EditParamObject<&E::m_pOverSourceGeometry>(u"m_pOverSourceGeometry", u"Over Geometry",
                                               CGExpSimpleGeometryR::kClassID),
    EditParamObject<&E::m_pCursorGeometry>(u"m_pCursorGeometry", u"Cursor Geometry", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&E::m_pSlotGeometry>(u"m_pSlotGeometry", u"Slot Geometry", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&E::m_pDestGeometry>(u"m_pDestGeometry", u"Dest Geometry", CGExpSimpleGeometryR::kClassID),
};
QX_DEFINE_EDIT_PARAMS(CGGameConstructLevelObject::CGConstructElement, nullptr);

E::~CGConstructElement()
{
    for (CGExpSimpleGeometryR** g : {&m_pSourceGeometry, &m_pCollisSourceGeometry, &m_pOverSourceGeometry,
                                     &m_pCursorGeometry, &m_pSlotGeometry, &m_pDestGeometry})
        AssignRef<CGExpSimpleGeometryR>(*g, nullptr);
}

CGExpSimpleGeometryR* E::CarriedForm() const
{
    return m_pCursorGeometry ? m_pCursorGeometry : (m_pDestGeometry ? m_pDestGeometry : m_pSourceGeometry);
}

CGVector3 E::Anchor() const
{
    // With neither a cursor nor a destination form, the anchor is the bare position. Unlike
    // CarriedForm, the source form is not consulted here.
    const CGExpSimpleGeometryR* g = m_pCursorGeometry ? m_pCursorGeometry : m_pDestGeometry;
    return m_vPosition + Origin(g);
}

bool E::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!r.Version(version, kVersion))
        return false;
    // Each of the six slots goes through with a presence marker, so empty slots survive a round
    // trip, and any failure ends the call.
    for (CGExpSimpleGeometryR** g : {&m_pSourceGeometry, &m_pCollisSourceGeometry, &m_pOverSourceGeometry,
                                     &m_pCursorGeometry, &m_pSlotGeometry, &m_pDestGeometry}) {
        bool present = false;
        if (!SerializePresentGeometry(r, *g, present))
            return false;
    }
    r.Int32(m_nState);
    // The hover, held and over-slot flags are pointer state and are not saved, so a loaded piece
    // starts with none of them.
    if (r.IsReading())
        m_nPieceFlags = 0;
    return r.Ok();
}

// ---- the puzzle

constinit const CEditParamDesc CGGameConstructLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Game Construct Level Object"),
    EditParam<&C::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&C::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParam<&C::m_fPlaceEpsilon>(u"m_fPlaceEpsilon", u"Place Epsilon"),
    EditParam<&C::m_blShowSlot>(u"m_blShowSlot", u"Show Slot"),
    EditParamFileName<&C::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&C::m_strSndFilename, &C::ReloadSounds>),
    EditParam<&C::m_strDragTileCursor>(u"m_strDragTileCursor", u"Drag Tile Cursor"),
    EditParamObject<&C::m_pPSEffect>(u"m_pPSEffect", u"PS Effect", 1),
    EditParamArray(u"m_arrPuzzle", u"Construct Elements", &kElementListAccess<&C::m_arrPuzzle>),
    EditParamButton<&C::ResetGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&C::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParamHelp(u"str_object_help", u"Minigame Help", u"Тут будут правила создания миниигры и все ее команды"),
    QX_EDIT_GROUP_END(u"Game Construct Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameConstructLevelObject, &CGLevelObject::s_EditParams);

CGGameConstructLevelObject::CGGameConstructLevelObject() : CGMiniGameObject(u"construct_", {})
{
    m_nCLSID = LOTID_GameConstruct;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_Resources.AddSound(&m_snd);
    m_Resources.AddParticleSystem(&m_pPSEffect);
    m_Resources.AddPlacedSystems(&m_arrEffects);
    // The walk reads the piece list each time it runs, so pieces added later are covered. It
    // visits all six slots of each piece, null ones included.
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        for (int32_t i = 0; i < PieceCount(); ++i) {
            const E* e = PieceAtIndex(i);
            for (CGExpSimpleGeometryR* g : {e->m_pSourceGeometry, e->m_pCollisSourceGeometry, e->m_pOverSourceGeometry,
                                            e->m_pCursorGeometry, e->m_pSlotGeometry, e->m_pDestGeometry})
                visit(g);
        }
    });
}

CGGameConstructLevelObject::~CGGameConstructLevelObject() { Clear(); }

void CGGameConstructLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    // Pointer state is reset together with the list, so no held or hovered index outlives the
    // pieces it names.
    m_carried.Drop();
    m_nHovered = -1;
    m_blPointerBusy = false;
    AssignRef<CParticleSystem>(m_pPSEffect, nullptr);
    m_snd.Release();
    m_arrEffects.Clear();
    m_arrPuzzle.Clear();
}

bool CGGameConstructLevelObject::UpdateMouseCursor(float x, float y, uint32_t flags)
{
    // The drag cursor is used only while the pointer is busy and a cursor name is set. If the
    // frame is not a CGLevelFrame, no cursor is set but true is still returned.
    if (!m_blPointerBusy || m_strDragTileCursor.GetLength() == 0)
        return CGLevelObject::UpdateMouseCursor(x, y, flags);
    if (auto* frame = dynamic_cast<CGLevelFrame*>(GetLevelFrame()))
        frame->SetMouseCursor(m_strDragTileCursor.c_str());
    return true;
}

int32_t CGGameConstructLevelObject::PieceAt(float px, float py) const
{
    // Only pieces still at their source that have a collision form can be hit. The depth lets
    // NearestPieceAt rank overlapping hits.
    return NearestPieceAt(PieceCount(), [&](int32_t i, float* depth) {
        const E* e = PieceAtIndex(i);
        return e->m_nState == E::kAtSource && e->m_pCollisSourceGeometry &&
               e->m_pCollisSourceGeometry->HitTest(px, py, depth);
    });
}

void CGGameConstructLevelObject::Unhover()
{
    if (E* e = PieceAtIndex(m_nHovered))
        e->m_nPieceFlags &= ~E::kHovered;
    m_nHovered = -1;
}

void CGGameConstructLevelObject::LetGo()
{
    // Drop returns the index that was held. All of that piece's flags are cleared, so it no longer
    // counts as held or over its slot.
    if (E* e = PieceAtIndex(m_carried.Drop()))
        e->m_nPieceFlags = 0;
}

bool CGGameConstructLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    // The press tracker sees every move, carrying or not, so a release can tell a drag from a
    // click.
    m_drag.Move(x, y);
    E* held = PieceAtIndex(m_carried.nIndex);
    if (held) {
        CGRect bounds;
        GetBoundingRect(bounds, true);
        const CGVector3 step = m_carried.Follow(x, y);
        held->m_vPosition = held->m_vPosition + step;
        // The anchor is in puzzle points and the rectangle in the level's:
        // the two agree for a puzzle whose corner is the level's origin.
        const CGVector3 a = held->Anchor();
        // When the anchor would leave the bounding rectangle, the whole step is undone rather than
        // clamped. Example: with a right edge of 800, an anchor at x 798 and a step of +5, the
        // anchor would reach 803, so the piece stays at 798 for this move.
        if (!(bounds.left <= a.x && a.x <= bounds.right && bounds.top <= a.y && a.y <= bounds.bottom))
            held->m_vPosition = held->m_vPosition - step;
        const CGExpSimpleGeometryR* form = held->CarriedForm();
        CGMatrix identity;
        identity.SetIdentity();
        // The slot form is tested where it lies, and the carried form is moved by the same
        // translation Draw gives it.
        const bool over = held->m_pSlotGeometry && form &&
                          held->m_pSlotGeometry->IntersectsObjectTransformed(identity, form,
                                                                             Translation(held->m_vPosition));
        held->m_nPieceFlags = over ? (held->m_nPieceFlags | E::kOverSlot) : (held->m_nPieceFlags & ~E::kOverSlot);
        m_blPointerBusy = true;
        return true;
    }
    // Hit testing works in puzzle points, because the forms are placed relative to the puzzle's
    // corner.
    const CGVector2 p = ToPuzzle(x, y);
    const int32_t i = PieceAt(p.x, p.y);
    if (i >= 0) {
        if (i != m_nHovered) {
            Unhover();
            m_nHovered = i;
            PieceAtIndex(i)->m_nPieceFlags |= E::kHovered;
        }
        m_blPointerBusy = true;
    } else {
        Unhover();
        m_blPointerBusy = false;
    }
    m_carried.See(x, y);
    return true;
}

void CGGameConstructLevelObject::Place(E* e)
{
    // A piece the skip placed already is let go without counting again, so
    // the count never goes below 0.
    if (e->m_nState == E::kPlaced)
        return;
    e->m_nState = E::kPlaced;
    --m_nRemaining;
    AddBurst(m_arrEffects, m_pPSEffect, Origin(e->m_pDestGeometry));
    m_snd.Play();
    // Only the placement that brings the count to 0 signals solved.
    if (m_nRemaining == 0)
        SignalSolved();
}

void CGGameConstructLevelObject::PutDown(E* held)
{
    // Without the over-slot flag the piece is only let go. It is still at its source, so Draw
    // shows it there again.
    if (held->m_nPieceFlags & E::kOverSlot)
        Place(held);
    LetGo();
}

bool CGGameConstructLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    m_drag.Cancel();
    // While a piece is carried, this press counts as the second click and only puts the piece
    // down.
    if (E* held = PieceAtIndex(m_carried.nIndex)) {
        PutDown(held);
        return false;
    }
    // With nothing left to place, presses pick nothing up.
    if (m_nRemaining == 0)
        return false;
    m_carried.See(x, y);
    const CGVector2 p = ToPuzzle(x, y);
    const int32_t i = PieceAt(p.x, p.y);
    E* e = PieceAtIndex(i);
    if (!e)
        return false;
    // Any leftover held or hover flags are cleared before the new piece is taken.
    LetGo();
    Unhover();
    // The piece follows the pointer's steps; no grab offset is kept.
    m_carried.Take(i, {x, y}, {x, y});
    const CGVector3 at = Origin(e->m_pCollisSourceGeometry ? e->m_pCollisSourceGeometry : e->m_pSourceGeometry);
    // The position is zeroed first so that Anchor returns just the form's origin, and the
    // subtraction then puts the anchor on the source's origin. Example: a collision origin of
    // (100, 50) and a cursor origin of (10, 10) give position (90, 40) and anchor (100, 50).
    e->m_vPosition = {};
    e->m_vPosition = at - e->Anchor();
    e->m_nPieceFlags = E::kHeld;
    m_drag.Press(x, y);
    return true;
}

bool CGGameConstructLevelObject::OnMouseLBtnUp(float x, float y, uint32_t)
{
    // A piece dragged off its press goes down as a second click would put
    // it; one taken by a click stays on the pointer.
    E* held = PieceAtIndex(m_carried.nIndex);
    // Release tells whether the press moved. After a plain click the piece stays on the pointer
    // for a later press to put down.
    if (m_drag.Release(x, y) && held)
        PutDown(held);
    return false;
}

void CGGameConstructLevelObject::ResetGame()
{
    for (int32_t i = 0; i < PieceCount(); ++i)
        PieceAtIndex(i)->m_nState = E::kAtSource;
    m_nRemaining = PieceCount();
}

void CGGameConstructLevelObject::SkipGame()
{
    // A piece being carried at this moment is also marked placed, so Place later lets it go
    // without lowering the count.
    for (int32_t i = 0; i < PieceCount(); ++i)
        PieceAtIndex(i)->m_nState = E::kPlaced;
    EndSkip(m_snd, m_nRemaining);
}

int CGGameConstructLevelObject::Update(int32_t stamp, float dt)
{
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    m_arrEffects.Update(dt);
    return 0;
}

bool CGGameConstructLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    {
        // Inside this scope the origin is the puzzle's corner, m_vPos plus the rectangle's
        // top-left, the same corner ToPuzzle subtracts.
        const CGMiniGameDrawScope scope(renderer, this,
                                        {m_vPos.x + m_rcGame.left, m_vPos.y + m_rcGame.top, m_vPos.z});
        const float alpha = GetWorldAlpha();
        const auto vm = CRefPtr<CGLogicVM>::Adopt(GetLogicVM());
        const bool advanced = vm && vm->IsAdvancedMode();
        for (int32_t i = 0; i < PieceCount(); ++i) {
            const E* e = PieceAtIndex(i);
            // The carried piece is skipped here and drawn last. In its place only the slot form
            // may appear: when the piece is over its slot, Show Slot is on, and the logic VM is
            // not in advanced mode.
            if (i == m_carried.nIndex) {
                if ((e->m_nPieceFlags & E::kOverSlot) && m_blShowSlot && !advanced)
                    DrawForm(e->m_pSlotGeometry, renderer, alpha);
            } else if (e->m_nState == E::kAtSource) {
                const bool over = (e->m_nPieceFlags & E::kHovered) && e->m_pOverSourceGeometry;
                DrawForm(over ? e->m_pOverSourceGeometry : e->m_pSourceGeometry, renderer, alpha);
            } else {
                DrawForm(e->m_pDestGeometry, renderer, alpha);
            }
        }
        if (const E* held = PieceAtIndex(m_carried.nIndex)) {
            // The carried form is drawn after every resting piece, shifted by the piece's
            // position, so it lies on top. ApplyTransforms follows both the push and the pop so
            // the renderer uses the changed stack each time.
            DrawCarriedMarks(renderer, held->CarriedForm(), held->m_vPosition, alpha);
            renderer->PushTransform();
            renderer->MultWorldTransform(Translation(held->m_vPosition));
            renderer->ApplyTransforms();
            DrawForm(held->CarriedForm(), renderer, alpha);
            renderer->PopTransform();
            renderer->ApplyTransforms();
        }
    }
    // The bursts stand at screen points.
    m_arrEffects.Draw(renderer, 1.0f);
    return true;
}

bool CGGameConstructLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    SerializeFrame(r);
    r.String(m_strSndFilename);
    // Version 2 added the drag cursor name and version 3 the slot flag. Older records leave those
    // members as they were.
    if (version >= 2)
        r.String(m_strDragTileCursor);
    if (version >= 3)
        r.Bool8(m_blShowSlot);
    r.Float(m_fPlaceEpsilon);
    r.Int32(m_nRemaining);
    if (!SerializePresentParticleSystem(r, m_pPSEffect))
        return false;
    // A piece is at least its version, six presence words and its state.
    if (!SerializeElementList(r, m_arrPuzzle, 32u))
        return false;
    // A count play cannot give would never come back to 0.
    if (r.IsReading() && r.Ok() && (m_nRemaining < 0 || m_nRemaining > PieceCount()))
        return r.Fail();
    // After a good read the pointer state starts empty, since no carry or hover index is saved.
    // The sounds are then loaded with the record's renderer and sound manager.
    if (r.IsReading() && r.Ok()) {
        m_carried.Drop();
        m_drag.Cancel();
        m_nHovered = -1;
        m_blPointerBusy = false;
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
    }
    return r.Ok();
}

} // namespace QX20
