/*
 * Implements the rubbing puzzle object. Pointer events feed RubAt, which lowers the picture's
 * vertex opacity under the pen, and CheckSolved, which turns the mean opacity into the cleaned
 * share and solves once it reaches m_fCompleteValue. Update ticks the two rate limits that gate
 * the bursts and the rubbing sound. Draw puts the picture and bursts at m_vPos and the cursor
 * picture at the pointer. Serialize writes the settings and the solved flag; on reading it reloads
 * the cursor and sounds, then either shows the solved state or restarts the game.
 */
#include "puzzles/memory/vector_cleaning.h"

#include <cmath>

#include "core/edit_params.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "objects/pulse_matrix.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

using V = CGGameVectorCleaningLevelObject;

// The completion share is shown and entered as a percentage.
bool GetCompletePercent(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // The share is stored as a fraction from 0 to 1, so a stored 0.8 reads back in the editor as
    // 80.
    out.SetFloat(static_cast<const V*>(self)->m_fCompleteValue * 100.0f);
    return true;
}

// A value that is not a float is refused and leaves the stored share unchanged; the false tells
// the editor that the set did not happen.
bool SetCompletePercent(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    if (in.m_nType != nEPT_Float)
        return false;
    // An entered 80 becomes 0.8, the fraction form that RubAt and CheckSolved compare against
    // m_fCurValue.
    static_cast<V*>(self)->m_fCompleteValue = in.m_fValue * 0.01f;
    return true;
}

// The current share has no setter in the table below. Only CheckSolved, SkipGame, ShowSolved and
// InitGame change it.
bool GetCurrentPercent(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetFloat(static_cast<const V*>(self)->m_fCurValue * 100.0f);
    return true;
}

} // namespace

// The cursor and sound file entries store the new name and then run ReloadCursor or ReloadSounds,
// so a changed file shows without restarting the game.
constinit const CEditParamDesc CGGameVectorCleaningLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameCleaning Level Object"),
    EditParam<&V::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&V::m_rcGame>(u"m_rcGame", u"Game Rect"),
    EditParamCustom(u"m_fCompleteValue", nEPT_Float, u"Complete %", &GetCompletePercent, &SetCompletePercent),
    EditParamCustom(u"m_fCurValue", nEPT_Float, u"Current %", &GetCurrentPercent, nullptr),
    EditParam<&V::m_vCursorHotPoint>(u"m_vCursorHotPoint", u"Cursor HotPoint"),
    EditParamFileName<&V::m_strCursorFilename>(u"m_strCursorFilename", u"Cursor filename", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&V::m_strCursorFilename, &V::ReloadCursor>),
    EditParamObject<&V::m_pGeom>(u"m_pGeom", u"Geometry", CGExpSimpleGeometryR::kClassID),
    EditParam<&V::m_fPSEffectDelay>(u"m_fPSEffectDelay", u"PS Effect delay"),
    EditParam<&V::m_fSndEffectDelay>(u"m_fSndEffectDelay", u"Sound Effect delay"),
    EditParamFileName<&V::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&V::m_strSndFilename, &V::ReloadSounds>),
    EditParam<&V::m_fPenRadius>(u"m_fPenRadius", u"Pen radius"),
    EditParam<&V::m_fPenAlphaValue>(u"m_fPenAlphaValue", u"Pen alpha"),
    EditParamObject<&V::m_pEffectPS>(u"m_pEffectPS", u"Effect PS", 1),
    EditParamButton<&V::InitGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&V::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameCleaning Level Object"),
};
// The base level object's table is given as the parent of this one.
QX_DEFINE_EDIT_PARAMS(CGGameVectorCleaningLevelObject, &CGLevelObject::s_EditParams);

CGGameVectorCleaningLevelObject::CGGameVectorCleaningLevelObject()
    : CGMiniGameObject(u"game_vector_cleaning_", {100.0f, 100.0f, 100.0f})
{
    TakeDepthFromPosition();
    m_nCLSID = LOTID_GameVectorCleaning;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    // The picture, effect template, placed bursts, cursor texture and sound are registered with
    // m_Resources, which OnCreateResources and CreateDeviceResources forward to.
    m_Resources.AddGeometry(&m_pGeom);
    m_Resources.AddParticleSystem(&m_pEffectPS);
    m_Resources.AddPlacedSystems(&m_arrBursts);
    m_Resources.AddTexture(&m_cursor.texture);
    // This runs before KeepRenderer, so m_pRenderer is still null and BuildCursor returns at once.
    // Here InitGame only zeroes the counters, countdowns and flags.
    InitGame();
    m_Resources.KeepRenderer(&m_pRenderer);
    m_Resources.AddSound(&m_snd);
}

// Clear drops the counted links to the picture, the effect and the renderer held by this object.
CGGameVectorCleaningLevelObject::~CGGameVectorCleaningLevelObject() { Clear(); }

void CGGameVectorCleaningLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    m_cursor.texture.Release();
    ReleaseAndNull(m_pEffectPS);
    ReleaseAndNull(m_pGeom);
    // With the renderer link null, later BuildCursor calls return early until a renderer is held
    // again.
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_snd.Release();
    m_arrBursts.Clear();
    m_strCursorFilename.Free();
    m_cursor.strName.Free();
    m_strName.Free();
    m_vPos = {};
    m_vCursorHotPoint = {};
    // Clear leaves the cleared flag words, not the ones the constructor set.
    m_nFlags = kClearedFlags;
    m_nAvailableFlags = kClearedAvailableFlags;
}

// A press rubs at once, so a click without moving still cleans a spot.
bool CGGameVectorCleaningLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    m_fMouseX = x;
    m_fMouseY = y;
    m_blHover = true;
    return RubAt(x, y);
}

bool CGGameVectorCleaningLevelObject::OnMouseMove(float x, float y, uint32_t flags)
{
    m_fMouseX = x;
    m_fMouseY = y;
    m_blHover = true;
    // Bit 0 of the flags is read as the left button being held. Plain hovering only moves the
    // cursor picture.
    return (flags & 1u) != 0 ? RubAt(x, y) : false;
}

bool CGGameVectorCleaningLevelObject::OnMouseLBtnUp(float x, float y, uint32_t)
{
    m_fMouseX = x;
    m_fMouseY = y;
    m_blHover = true;
    // Each release measures the share. Once the puzzle is solved, releases measure nothing more.
    if (!m_blSolved)
        CheckSolved();
    return true;
}

bool CGGameVectorCleaningLevelObject::OnMouseLeave(float x, float y, uint32_t)
{
    m_fMouseX = x;
    m_fMouseY = y;
    m_blHover = false;
    // Leaving also measures, so a stroke that runs off the game rectangle still counts.
    if (!m_blSolved)
        CheckSolved();
    return true;
}

bool CGGameVectorCleaningLevelObject::RubAt(float x, float y)
{
    // The share changes only at a check, so a stroke goes on rubbing past the
    // completion share until the button is released.
    if (!(m_fCompleteValue > m_fCurValue))
        return false;
    // The pen point is made relative to m_vPos, the translation Draw gives the picture.
    const float lx = x - m_vPos.x;
    const float ly = y - m_vPos.y;
    if (m_pGeom) {
        m_pGeom->LowerAlpha(lx, ly, m_fPenRadius, m_fPenAlphaValue);
        // The geometry reports whether it has anything to rub, not how much went.
        const TVFG* faces = m_pGeom->GetFaces();
        if (faces && faces->GetFaceCount() > 0)
            m_fRubCounter += 1.0f;
    }
    // The delay is read on every rub, so an edited delay applies from the next rub. A burst needs
    // the countdown to allow it, a template, and at least one counted rub since the last burst.
    m_burstLimit.fInterval = m_fPSEffectDelay;
    if (m_burstLimit.Allow() && m_pEffectPS && m_fRubCounter > 0.0f) {
        AddBurst(m_arrBursts, m_pEffectPS, {lx, ly, 0.0f});
        // The counter is reset after each burst, so the next burst needs a new rub over a picture
        // that has faces.
        m_fRubCounter = 0.0f;
    }
    m_sndLimit.fInterval = m_fSndEffectDelay;
    if (m_sndLimit.Allow())
        m_snd.Play();
    return true;
}

void CGGameVectorCleaningLevelObject::CheckSolved()
{
    // Without a picture the share keeps its last value. For example, a mean vertex alpha of 0.15
    // gives 0.85, which meets a completion share of 0.8 and solves.
    if (m_pGeom)
        m_fCurValue = 1.0f - m_pGeom->GetAverageVertexAlpha();
    if (m_fCompleteValue <= m_fCurValue) {
        m_blSolved = true;
        // SkipGame clears what is left of the picture, sets the share to 1 and sends the solved
        // signal.
        SkipGame();
    }
}

void CGGameVectorCleaningLevelObject::SkipGame()
{
    if (m_pGeom)
        m_pGeom->SetVertexAlpha(0.0f);
    m_fCurValue = 1.0f;
    SignalSolved();
    m_blSolved = true;
}

// Gives the same visible state as SkipGame but without SignalSolved. Serialize uses it for a
// record read as solved.
void CGGameVectorCleaningLevelObject::ShowSolved()
{
    m_blSolved = true;
    m_fCurValue = 1.0f;
    if (m_pGeom)
        m_pGeom->SetVertexAlpha(0.0f);
}

void CGGameVectorCleaningLevelObject::InitGame()
{
    // The countdowns are zeroed so a wait left from before does not hold back the first rub.
    m_burstLimit.fWait = 0.0f;
    m_sndLimit.fWait = 0.0f;
    m_blSolved = false;
    m_blHover = false;
    m_fCurValue = 0.0f;
    m_fRubCounter = 0.0f;
    // BuildCursor keeps a texture it already holds. ReloadCursor and Serialize release the texture
    // first so that a new file is picked up.
    BuildCursor();
    if (m_pGeom)
        m_pGeom->SetVertexAlpha(1.0f);
}

void CGGameVectorCleaningLevelObject::ReloadCursor()
{
    m_cursor.texture.Release();
    BuildCursor();
}

void CGGameVectorCleaningLevelObject::BuildCursor()
{
    // Nothing can be loaded without a renderer. OnCreateResources, CreateDeviceResources and
    // Serialize call this again later.
    if (!m_pRenderer)
        return;
    // The texture loads only when none is held, and the name is copied from m_strCursorFilename
    // just before loading.
    if (!m_cursor.texture.Peek()) {
        m_cursor.strName.Assign(m_strCursorFilename.c_str());
        m_cursor.texture.Load(m_pRenderer);
    }
    m_cursor.SizeFromTexture();
}

int CGGameVectorCleaningLevelObject::Update(int32_t stamp, float dt)
{
    // A nonzero base result is passed straight back, and the bursts and countdowns are not
    // advanced that frame.
    const int base = CGLevelObject::Update(stamp, dt);
    if (base != 0)
        return base;
    m_arrBursts.Update(dt);
    m_burstLimit.Update(dt);
    m_sndLimit.Update(dt);
    return 0;
}

bool CGGameVectorCleaningLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The picture is scaled by m_fCurScale in x and y, translated to m_vPos, and then shaken by
    // the vibration.
    const float s = m_fCurScale;
    CGMatrix m;
    m.SetScaling(s, s, 1.0f);
    m.m[3][0] = m_vPos.x;
    m.m[3][1] = m_vPos.y;
    m.m[3][2] = m_vPos.z;
    ApplyVibration(this, m);
    renderer->PushTransform();
    renderer->MultWorldTransform(m);
    renderer->ApplyTransforms();
    const float a = GetWorldAlpha();
    if (m_pGeom) {
        // The world alpha is set on the picture every frame, so fades of the object reach it.
        m_pGeom->SetAlpha(a);
        m_pGeom->Draw(renderer);
    }
    m_arrBursts.Draw(renderer, 1.0f);
    if (m_blHover && m_cursor.texture.Peek()) {
        // The cursor replaces the world: it stands where the pointer is.
        CGMatrix identity;
        identity.SetIdentity();
        // With an identity world, the cursor rectangle is placed in the same coordinates as the
        // pointer.
        renderer->SetWorldTransform(identity);
        renderer->ApplyTransforms();
        // The world alpha is clamped to 0..1 and put into the top byte of a white colour. For
        // example, 0.5 gives 127.5, which truncates to 127, so the colour is 0x7FFFFFFF.
        const auto alpha = static_cast<uint32_t>(255.0f * std::fmin(std::fmax(a, 0.0f), 1.0f));
        CGRect rc = m_cursor.RectFor(m_fMouseX, m_fMouseY, -m_vCursorHotPoint.z);
        CGRect uv;
        // The UV rectangle spans only the part of the texture the image uses, as given by the
        // texture's scale factors.
        uv.Set(0.0f, 0.0f, m_cursor.texture.UVScaleU(), m_cursor.texture.UVScaleV());
        renderer->DrawTexturedRect(m_cursor.texture.Peek()->GetD3DTexture(), rc, (alpha << 24) | 0x00FFFFFFu, uv);
    }
    // The pop restores the transform pushed above, undoing both the picture's matrix and the
    // cursor's identity.
    renderer->PopTransform();
    renderer->ApplyTransforms();
    return true;
}

void CGGameVectorCleaningLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    m_Resources.OnCreateResources(renderer, type);
    // The cursor load is retried after the resources are handled. It does nothing while no
    // renderer is held.
    BuildCursor();
}

void CGGameVectorCleaningLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager*)
{
    // A picture read without its resources has no material yet: its buffers
    // are rebuilt with a new one, not only refilled.
    m_Resources.CreateDeviceResources(renderer);
    BuildCursor();
}

bool CGGameVectorCleaningLevelObject::Serialize(CGRecord& r)
{
    // Serialize stops at once when the head cannot be read or written.
    if (!SerializeHead(r, kVersion, EGVersionWord::Any))
        return false;
    SerializeFrame(r);
    // The field order is the record layout, and reading and writing share this one path.
    r.Float(m_fSndEffectDelay);
    r.Float(m_fPSEffectDelay);
    r.String(m_strSndFilename);
    r.Float(m_fCompleteValue);
    r.Float(m_fPenRadius);
    r.Float(m_fPenAlphaValue);
    // An Ok check comes before each block of variable size, so a broken record stops before
    // anything further is read.
    if (!r.Ok() || !SerializePresentParticleSystem(r, m_pEffectPS))
        return r.Fail();
    Vector3As12ByteBlock(r, m_vCursorHotPoint);
    r.String(m_strCursorFilename);
    bool present = false;
    if (!r.Ok() || !SerializePresentGeometry(r, m_pGeom, present))
        return r.Fail();
    // The flag goes through a local so that, on reading, it takes effect through ShowSolved or
    // InitGame below.
    bool solved = m_blSolved;
    r.Bool32(solved);
    if (!r.Ok())
        return false;
    // After a read, the effect is reset, the devices are attached, and the cursor and sounds are
    // reloaded. An unsolved record then restarts with share 0 and an opaque picture, so earlier
    // rubbing is not kept.
    if (r.IsReading()) {
        if (m_pEffectPS)
            m_pEffectPS->Reset();
        SetDevices(r.Renderer(), r.SoundManager());
        // The texture is released first, because BuildCursor keeps a texture it already holds.
        m_cursor.texture.Release();
        BuildCursor();
        LoadSounds();
        if (solved)
            ShowSolved();
        else
            InitGame();
    }
    return r.Ok();
}

} // namespace QX20
