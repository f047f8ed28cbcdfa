/*
 * Runs the colouring puzzle: areas that fade between colours, paints with three pot geometries and
 * a brush cursor, and the puzzle object that owns both lists. Pointer events are turned into game
 * space (m_vPos plus the game rect's top-left corner), which lights the paint under the pointer; a
 * press then paints an area or picks a paint. PaintElement keeps m_nWrongElementsCount in step
 * with each painting, and SignalSolved fires when the count reaches 0. Update advances every fade
 * and the bursts, and Draw draws areas, then pots by state, then bursts, then the brush. Brush
 * pictures reload on parameter changes, resource creation and record reads.
 */
#include "puzzles/placement/painting_puzzle.h"

#include <new>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

using P = CGGamePaintingLevelObject;
using E = CGPaintingElement;
using D = CGPaintData;

// Help text for the editor, shown through the str_object_help parameter.
constexpr char16_t kPaintingHelp[] =
    u"Каждой краске нужны три геометрии: обычная, при наведении и выбранная.\r\n"
    u"Области рисуются геометриями с белой текстурой, курсоры кистей - png текстуры.\r\n"
    u"Имена: \"<имя_краски>\" - обычная геометрия, \"<имя_краски>_over\" - при наведении, "
    u"\"<имя_краски>_sel\" - выбранная, \"<имя_краски>_elem_0\", \"<имя_краски>_elem_1\" ... - области, "
    u"которые красятся этой краской.";

// A geometry slot behind its presence word; a geometry that reads but cannot
// be made drawable leaves the slot empty, as a missing one does.
bool GeometrySlot(CGRecord& r, CGExpSimpleGeometryR*& slot)
{
    // Whether the slot was present is not used here; the result only says whether the record step
    // succeeded.
    bool present = false;
    return SerializePresentGeometry(r, slot, present);
}

} // namespace

// ---- an area

constinit const CEditParamDesc CGPaintingElement::s_arrEditParams[] = {
    EditParam<&E::m_nPaintIndex>(u"m_nPaintIndex", u"True Paint Index"),
    EditParamObject<&E::m_pGeometry>(u"m_pGeometry", u"Normal Geometry", CGExpSimpleGeometryR::kClassID),
};
QX_DEFINE_EDIT_PARAMS(CGPaintingElement, nullptr);

// Drops the area's counted link to its geometry.
CGPaintingElement::~CGPaintingElement() { AssignRef<CGExpSimpleGeometryR>(m_pGeometry, nullptr); }

// Both the start and the shown colour jump to the old target, not to the colour shown mid-fade.
// For example, halfway through a white-to-red fade, SetColor(blue) shows red at once and then
// fades from red to blue.
void CGPaintingElement::SetColor(uint32_t c)
{
    m_dwPrevColor = m_dwTargetColor;
    m_dwShownColor = m_dwTargetColor;
    m_fFadeTime = kFadeTime;
    m_dwTargetColor = c;
}

void CGPaintingElement::UpdateFade(float dt)
{
    // A time of 0 or less (the -1 marker) means no fade, so the shown colour is left alone.
    if (m_fFadeTime <= 0.0f)
        return;
    m_fFadeTime -= dt;
    // When the time runs out the target is shown exactly and the fade is marked finished with -1.
    if (m_fFadeTime <= 0.0f) {
        m_dwShownColor = m_dwTargetColor;
        m_fFadeTime = -1.0f;
        return;
    }
    // t runs from 1 down to 0 over the fade: all the previous colour at its start.
    const float t = m_fFadeTime / kFadeTime;
    CGColor c;
    c.Lerp(UnpackARGB(m_dwPrevColor), UnpackARGB(m_dwTargetColor), t);
    m_dwShownColor = PackARGB(c);
}

bool CGPaintingElement::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!r.Version(version, kVersion))
        return false;
    // The order here (geometry, right paint, current paint, target colour) is the record layout
    // and must match on reading and writing.
    if (!GeometrySlot(r, m_pGeometry))
        return false;
    r.Int32(m_nPaintIndex);
    r.Int32(m_nCurPaintIndex);
    r.UInt32(m_dwTargetColor);
    // A read area carries no fade over: it shows its stored target colour at once.
    if (r.IsReading()) {
        m_dwShownColor = m_dwPrevColor = m_dwTargetColor;
        m_fFadeTime = -1.0f;
    }
    return r.Ok();
}

// ---- a paint

constinit const CEditParamDesc CGPaintData::s_arrEditParams[] = {
    EditParam<&D::m_nPaintIndex>(u"m_nPaintIndex", u"Paint Index"),
    EditParamColorWord<&D::m_dwColor>(u"m_dwColor", u"Color"),
    // Only the name is stored: the picture comes with the puzzle's next
    // change of parameters, resources or record.
    EditParamFileName<&D::m_strCursorFilename>(u"m_strCursorFilename", u"Cursor Filename", &kEditFilterPuzzleImage),
    EditParam<&D::m_vCursorHotPoint>(u"m_vCursorHotPoint", u"Cursor HotPoint"),
    EditParamObject<&D::m_pCursorGeometry>(u"m_pCursorGeometry", u"Cursor Geometry", CGExpSimpleGeometryR::kClassID),
    EditParamObject<&D::m_pPaintNormalGeometry>(u"m_pPaintNormalGeometry", u"Normal Geometry",
                                                CGExpSimpleGeometryR::kClassID),
    EditParamObject<&D::m_pPaintOverGeometry>(u"m_pPaintOverGeometry", u"Over Geometry",
                                              CGExpSimpleGeometryR::kClassID),
    EditParamObject<&D::m_pPaintSelectGeometry>(u"m_pPaintSelectGeometry", u"Select Geometry",
                                                CGExpSimpleGeometryR::kClassID),
};
QX_DEFINE_EDIT_PARAMS(CGPaintData, nullptr);

CGPaintData::~CGPaintData()
{
    // Releases all four counted geometries, then the brush picture's texture.
    for (CGExpSimpleGeometryR** g :
         {&m_pPaintNormalGeometry, &m_pPaintOverGeometry, &m_pPaintSelectGeometry, &m_pCursorGeometry})
        AssignRef<CGExpSimpleGeometryR>(*g, nullptr);
    m_cursor.texture.Release();
}

void CGPaintData::LoadCursor(CQXRenderer* renderer)
{
    // The old texture goes before any early return, so an empty name or a missing renderer leaves
    // the paint with no brush picture.
    m_cursor.texture.Release();
    m_cursor.strName = m_strCursorFilename;
    m_cursor.vHotPoint = {m_vCursorHotPoint.x, m_vCursorHotPoint.y};
    // On an early return vSize keeps the value from the last successful load.
    if (!renderer || m_cursor.strName.GetLength() == 0 || !m_cursor.texture.Load(renderer))
        return;
    // The picture's own size in whole halves, so its middle falls on a texel.
    const auto halfW = static_cast<int32_t>(m_cursor.texture.SurfaceWidth() * m_cursor.texture.UVScaleU()) / 2;
    const auto halfH = static_cast<int32_t>(m_cursor.texture.SurfaceHeight() * m_cursor.texture.UVScaleV()) / 2;
    m_cursor.vSize = {2.0f * static_cast<float>(halfW), 2.0f * static_cast<float>(halfH)};
}

bool CGPaintData::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!r.Version(version, kVersion))
        return false;
    // The pot geometries are stored in the order normal, over, select.
    if (!GeometrySlot(r, m_pPaintNormalGeometry) || !GeometrySlot(r, m_pPaintOverGeometry) ||
        !GeometrySlot(r, m_pPaintSelectGeometry))
        return false;
    r.String(m_strCursorFilename);
    r.UInt32(m_dwColor);
    // The hot point is stored as one 12-byte block.
    Vector3As12ByteBlock(r, m_vCursorHotPoint);
    r.Int32(m_nPaintIndex);
    // Only version 2 records hold a cursor geometry; a version 1 record leaves that slot as it
    // was.
    if (version >= 2 && !GeometrySlot(r, m_pCursorGeometry))
        return false;
    // After a good read the hover and press bits are cleared and the brush reloads through the
    // record's renderer.
    if (r.IsReading() && r.Ok()) {
        m_nState = 0;
        LoadCursor(r.Renderer());
    }
    return r.Ok();
}

// ---- the puzzle

constinit const CEditParamDesc CGGamePaintingLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Painting Game"),
    EditParam<&P::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&P::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParamColorWord<&P::m_dwDefaultColor>(u"m_dwDefaultColor", u"Default Color"),
    EditParamArray(u"m_arrElements", u"Elements", &kElementListAccess<&P::m_arrElements>),
    EditParamArray(u"m_arrPaints", u"Paints", &kElementListAccess<&P::m_arrPaints>),
    EditParamObject<&P::m_pPSEffect>(u"m_pPSEffect", u"PS Effect", 1),
    EditParamFileName<&P::m_strSndFilename>(u"m_strSndFilename", u"Sound Effect", &kEditFilterSound)
        .WithSet(&SetMemberThen<&P::m_strSndFilename, &P::ReloadSounds>),
    EditParamButton<&P::ResetGame>(u"m_btnInit", u"Init").WithGet(&GetEditorButton),
    EditParamButton<&P::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    EditParam<&P::m_nWrongElementsCount>(u"m_nWrongElementsCount", u"Wrong Elements[Read Only]").ReadOnly(),
    EditParamHelp(u"str_object_help", u"Minigame Help", kPaintingHelp),
    QX_EDIT_GROUP_END(u"Painting Game"),
};
// The puzzle's parameter table is chained after the level object's base table.
QX_DEFINE_EDIT_PARAMS(CGGamePaintingLevelObject, &CGLevelObject::s_EditParams);

CGGamePaintingLevelObject::CGGamePaintingLevelObject() : CGMiniGameObject(u"game_painting_", {})
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GamePainting;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // The kept renderer is a counted link that Clear drops. It lets brush pictures reload later
    // without a renderer being passed in.
    m_Resources.KeepRenderer(&m_pRenderer);
    m_Resources.AddSound(&m_snd);
    m_Resources.AddParticleSystem(&m_pPSEffect);
    m_Resources.AddPlacedSystems(&m_arrBursts);
    // The walk visits every area geometry and four geometries per paint. Empty slots are passed to
    // visit as null.
    m_Resources.AddWalk([this](const CGResourceVisit& visit) {
        for (int32_t i = 0; i < ElementCount(); ++i)
            visit(ElementAtIndex(i)->m_pGeometry);
        for (int32_t i = 0; i < PaintCount(); ++i) {
            const CGPaintData* p = PaintAtIndex(i);
            for (CGExpSimpleGeometryR* g :
                 {p->m_pPaintNormalGeometry, p->m_pPaintOverGeometry, p->m_pPaintSelectGeometry, p->m_pCursorGeometry})
                visit(g);
        }
    });
}

CGGamePaintingLevelObject::~CGGamePaintingLevelObject() { Clear(); }

void CGGamePaintingLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    // The hover link is dropped before the paint list is cleared. The selection goes back to none,
    // with white as its colour.
    AssignRef<CGPaintData>(m_pHovered, nullptr);
    m_arrElements.Clear();
    m_arrPaints.Clear();
    AssignRef<CParticleSystem>(m_pPSEffect, nullptr);
    m_arrBursts.Clear();
    m_snd.Release();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_nSelectedSlot = m_nSelectedPaint = -1;
    m_dwSelectedColor = 0xFFFFFFFFu;
    m_blCursorOver = false;
}

void CGGamePaintingLevelObject::LoadCursors()
{
    for (int32_t i = 0; i < PaintCount(); ++i)
        PaintAtIndex(i)->LoadCursor(m_pRenderer);
}

// This reload is what makes an edited cursor file name take effect.
void CGGamePaintingLevelObject::OnParamsChanged() { LoadCursors(); }

CGVector2 CGGamePaintingLevelObject::ToGame(float x, float y) const
{
    // Example: with m_vPos (100, 50) and a game rect whose top-left is (10, 20), the screen point
    // (150, 90) becomes the game point (40, 20).
    return {x - m_vPos.x - m_rcGame.left, y - m_vPos.y - m_rcGame.top};
}

bool CGGamePaintingLevelObject::HitTest(float x, float y, float* outZ)
{
    // The hit area is the game rect placed at the position; on a hit the depth reported is the
    // position's z.
    if (!MiniGameHitTest({m_vPos.x, m_vPos.y, 0.0f}, {m_rcGame.left, m_rcGame.top, m_rcGame.right, m_rcGame.bottom, 0.0f},
                         x, y, nullptr))
        return false;
    if (outZ)
        *outZ = m_vPos.z;
    return true;
}

int32_t CGGamePaintingLevelObject::ElementAt(float gx, float gy) const
{
    // The search runs from last to first, so where areas overlap, the one later in the list wins.
    for (int32_t i = ElementCount() - 1; i >= 0; --i) {
        float z = 0.0f;
        const CGExpSimpleGeometryR* g = ElementAtIndex(i)->m_pGeometry;
        if (g && g->HitTest(gx, gy, &z))
            return i;
    }
    return -1;
}

int32_t CGGamePaintingLevelObject::PaintAt(float gx, float gy) const
{
    for (int32_t i = PaintCount() - 1; i >= 0; --i) {
        float z = 0.0f;
        // Pots are tested by their normal geometry, even while the over or select geometry is the
        // one drawn.
        const CGExpSimpleGeometryR* g = PaintAtIndex(i)->m_pPaintNormalGeometry;
        if (g && g->HitTest(gx, gy, &z))
            return i;
    }
    return -1;
}

void CGGamePaintingLevelObject::Unhover()
{
    // Clears the whole state word, so a pot still pressed when the pointer leaves it loses its
    // pressed look.
    if (m_pHovered)
        m_pHovered->m_nState = 0;
    AssignRef<CGPaintData>(m_pHovered, nullptr);
}

bool CGGamePaintingLevelObject::OnMouseMove(float x, float y, uint32_t)
{
    m_blCursorOver = true;
    const CGVector2 g = ToGame(x, y);
    // Off every paint the last one stays lit.
    if (CGPaintData* p = PaintAtIndex(PaintAt(g.x, g.y)); p && p != m_pHovered) {
        Unhover();
        AssignRef(m_pHovered, p);
        p->m_nState |= CGPaintData::kHovered;
    }
    m_vCursor = g;
    return true;
}

bool CGGamePaintingLevelObject::OnMouseLeave(float, float, uint32_t)
{
    // The brush is drawn only while this flag is set.
    m_blCursorOver = false;
    Unhover();
    return true;
}

void CGGamePaintingLevelObject::SelectPaint(int32_t slot)
{
    const CGPaintData* p = PaintAtIndex(slot);
    // A slot with no paint leaves the current choice unchanged. The paint's index and colour are
    // copied, so edits to the paint reach the choice only when it is picked again.
    if (!p)
        return;
    m_nSelectedSlot = slot;
    m_nSelectedPaint = p->m_nPaintIndex;
    m_dwSelectedColor = p->m_dwColor;
}

bool CGGamePaintingLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    // A solved puzzle, or one with no areas after a reset, ignores clicks and lets them pass on.
    if (m_nWrongElementsCount == 0)
        return false;
    const CGVector2 g = ToGame(x, y);
    const int32_t area = ElementAt(g.x, g.y);
    // Areas are tested before paints, so a click where an area overlaps a pot paints the area.
    if (area >= 0) {
        PaintElement(area);
        if (m_nWrongElementsCount == 0)
            SignalSolved();
        return true;
    }
    const int32_t slot = PaintAt(g.x, g.y);
    if (slot >= 0) {
        SelectPaint(slot);
        // The pressed bit goes to the paint lit by the last move, which is normally the one just
        // clicked. A paint click still reports false.
        if (m_pHovered)
            m_pHovered->m_nState |= CGPaintData::kPressed;
    }
    return false;
}

void CGGamePaintingLevelObject::PaintElement(int32_t i)
{
    CGPaintingElement* e = ElementAtIndex(i);
    // Repainting with the same paint returns early, so nothing is counted twice.
    if (!e || e->m_nCurPaintIndex == m_nSelectedPaint)
        return;
    // Example with right paint 2: repainting from 2 to 3 adds one wrong area, and from 3 to 2
    // removes one. An unpainted area (-1) painted 3 changes nothing, because the reset already
    // counted it as wrong.
    if (e->m_nCurPaintIndex == e->m_nPaintIndex)
        ++m_nWrongElementsCount;
    else if (m_nSelectedPaint == e->m_nPaintIndex)
        --m_nWrongElementsCount;
    e->m_nCurPaintIndex = m_nSelectedPaint;
    e->SetColor(m_dwSelectedColor);
    m_snd.Play();
    const CGColor tint = UnpackARGB(m_dwSelectedColor);
    // The burst appears at the pointer in game space, at depth -m_vPos.z.
    AddBurst(m_arrBursts, m_pPSEffect, {m_vCursor.x, m_vCursor.y, -m_vPos.z}, 1.0f, &tint);
}

bool CGGamePaintingLevelObject::OnMouseLBtnUp(float, float, uint32_t)
{
    if (!m_pHovered)
        return false;
    // Only the paint lit now loses its pressed bit.
    m_pHovered->m_nState &= ~CGPaintData::kPressed;
    return true;
}

void CGGamePaintingLevelObject::SkipGame()
{
    for (int32_t i = 0; i < ElementCount(); ++i) {
        CGPaintingElement* e = ElementAtIndex(i);
        for (int32_t k = 0; k < PaintCount(); ++k) {
            // The first paint whose index matches is used; an area with no matching paint keeps
            // its colour.
            if (PaintAtIndex(k)->m_nPaintIndex == e->m_nPaintIndex) {
                e->SetColor(PaintAtIndex(k)->m_dwColor);
                break;
            }
        }
    }
    m_nWrongElementsCount = 0;
    SignalSolved();
}

void CGGamePaintingLevelObject::ResetGame()
{
    for (int32_t i = 0; i < ElementCount(); ++i) {
        CGPaintingElement* e = ElementAtIndex(i);
        // A running fade keeps its time and ends on the default colour.
        e->m_dwTargetColor = e->m_dwShownColor = m_dwDefaultColor;
        e->m_nCurPaintIndex = -1;
    }
    // With no paints this does nothing and the previous choice stays.
    SelectPaint(0);
    // Every area is unpainted now, so every area is counted wrong.
    m_nWrongElementsCount = ElementCount();
}

int CGGamePaintingLevelObject::Update(int32_t stamp, float dt)
{
    // When the base update fails, fades and bursts do not advance this frame.
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    for (int32_t i = 0; i < ElementCount(); ++i)
        ElementAtIndex(i)->UpdateFade(dt);
    m_arrBursts.Update(dt);
    return 0;
}

bool CGGamePaintingLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The draw origin is the game rect's top-left corner, so geometries draw in the same game
    // space that ToGame produces.
    const CGMiniGameDrawScope scope(renderer, this, {m_vPos.x + m_rcGame.left, m_vPos.y + m_rcGame.top, m_vPos.z},
                                    EGDrawPulse::XY);
    const float alpha = GetWorldAlpha();
    for (int32_t i = 0; i < ElementCount(); ++i) {
        const CGPaintingElement* e = ElementAtIndex(i);
        if (!e->m_pGeometry)
            continue;
        e->m_pGeometry->SetAlpha(alpha);
        e->m_pGeometry->SetColor(e->m_dwShownColor);
        e->m_pGeometry->Draw(renderer);
    }
    for (int32_t i = 0; i < PaintCount(); ++i) {
        const CGPaintData* p = PaintAtIndex(i);
        // Pressed wins over hovered, and hovered wins over normal.
        CGExpSimpleGeometryR* g = (p->m_nState & CGPaintData::kPressed)   ? p->m_pPaintSelectGeometry
                                  : (p->m_nState & CGPaintData::kHovered) ? p->m_pPaintOverGeometry
                                                                          : p->m_pPaintNormalGeometry;
        if (!g)
            continue;
        g->SetAlpha(alpha);
        g->Draw(renderer);
    }
    m_arrBursts.Draw(renderer, 1.0f);
    // A brush needs the pointer over the puzzle and a picked slot that holds a paint.
    const CGPaintData* brush = m_blCursorOver ? PaintAtIndex(m_nSelectedSlot) : nullptr;
    if (!brush)
        return true;
    // With both a picture and a geometry the picture is the brush.
    if (brush->m_cursor.texture.Peek()) {
        renderer->ApplyTransforms();
        // The picture is placed using the hot point copied in LoadCursor, in white scaled by the
        // object's alpha.
        brush->m_cursor.Draw(renderer, m_vCursor.x, m_vCursor.y,
                             ScaleColorAlpha(0xFFFFFFFFu, alpha));
    } else if (brush->m_pCursorGeometry) {
        CGMatrix at;
        // The translation puts the hot point under the pointer. The pop and the second
        // ApplyTransforms restore the transform that was in force before.
        at.SetTranslation(m_vCursor.x - brush->m_vCursorHotPoint.x, m_vCursor.y - brush->m_vCursorHotPoint.y,
                          -brush->m_vCursorHotPoint.z);
        renderer->PushTransform();
        renderer->MultWorldTransform(at);
        renderer->ApplyTransforms();
        brush->m_pCursorGeometry->SetAlpha(alpha);
        brush->m_pCursorGeometry->Draw(renderer);
        renderer->PopTransform();
        renderer->ApplyTransforms();
    }
    return true;
}

void CGGamePaintingLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    CGMiniGameObject::OnCreateResources(renderer, type);
    // The cursors come back with every event, through the kept renderer where there is one.
    for (int32_t i = 0; i < PaintCount(); ++i)
        PaintAtIndex(i)->LoadCursor(m_pRenderer ? m_pRenderer : renderer);
}

void CGGamePaintingLevelObject::OnReleaseResources(CQXRenderer* renderer, EDXResourceType type)
{
    CGMiniGameObject::OnReleaseResources(renderer, type);
    // Each brush texture gets the release event of the same type.
    for (int32_t i = 0; i < PaintCount(); ++i)
        PaintAtIndex(i)->m_cursor.texture.OnReleaseResources(type);
}

bool CGGamePaintingLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    SerializeFrame(r);
    r.UInt32(m_dwDefaultColor);
    // The wrong count is stored as it stands rather than being recounted from the areas.
    r.Int32(m_nWrongElementsCount);
    if (!SerializePresentParticleSystem(r, m_pPSEffect))
        return false;
    r.String(m_strSndFilename);
    // An area is at least its version, a presence word, two indexes and a colour.
    if (!SerializeElementList(r, m_arrElements, 20u))
        return false;
    // A paint is at least its version, three presence words, a name's length,
    // a colour, a hot point and an index.
    if (!SerializeElementList(r, m_arrPaints, 40u))
        return false;
    // A count play cannot give would never come back to 0.
    if (r.IsReading() && r.Ok() && (m_nWrongElementsCount < 0 || m_nWrongElementsCount > ElementCount()))
        return r.Fail();
    // After a good read the object takes its devices from the record and reloads its sounds. Hover
    // and selection are cleared, then the first paint is picked.
    if (r.IsReading() && r.Ok()) {
        SetDevices(r.Renderer(), r.SoundManager());
        LoadSounds();
        AssignRef<CGPaintData>(m_pHovered, nullptr);
        m_blCursorOver = false;
        m_nSelectedSlot = m_nSelectedPaint = -1;
        m_dwSelectedColor = 0xFFFFFFFFu;
        SelectPaint(0);
    }
    return r.Ok();
}

} // namespace QX20
