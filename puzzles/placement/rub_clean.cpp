/*
 * Runs a rubbing mini-game. Holding the left button stamps a pen image, or a fixed square, into an
 * 8-bit coverage image. Each changed rectangle is copied into a system-memory staging texture and
 * then uploaded to the mask material's mask texture. RebuildResources lazily makes the material,
 * coverage, pen, cursor and staging texture, and sizes the game rect and coverage to the bottom
 * texture; it runs again after each change of names, devices or record. Completion is measured
 * only on button release or pointer leave, and the dust bursts and sound are paced by two interval
 * limits advanced in Update.
 */
#include "puzzles/placement/rub_clean.h"

#include <cmath>
#include <new>

#include "core/edit_params.h"
#include "core/record.h"
#include "core/record_fields.h"
#include "core/ref_counter.h"
#include "effects/particle_system.h"
#include "level/level_object_factory.h"
#include "objects/mini_game_records.h"
#include "render/exp_material.h"
#include "render/img.h"
#include "render/material.h"
#include "render/material_kinds.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

namespace {

using RubObject = CGGameCleaningLevelObject;

// The two shares are kept as fractions and shown in percent.
template <auto M>
bool GetRubPercent(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // Example: a stored 0.75 shows as 75.
    out.SetFloat(static_cast<const RubObject*>(self)->*M * 100.0f);
    return true;
}

bool SetRubCompletePercent(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // Only float values are taken; any other type leaves the share unchanged.
    if (in.m_nType != nEPT_Float)
        return false;
    auto* p = static_cast<RubObject*>(self);
    // Example: 75 entered is stored as 0.75.
    p->m_fCompleteValue = in.m_fValue * 0.01f;
    p->RebuildResources();
    return true;
}

// The presence word and the material's description (its kind and record).
// Reading keeps the description whatever its kind, and makes the material
// when the record has a renderer; without one the description alone comes
// back on writing, so no byte is lost.
bool SerializeRubMaterial(CGRecord& r, CQXRMaterial*& material, CGExpMaterial*& description)
{
    if (r.IsWriting()) {
        // A live material or a kept description both count as present.
        int32_t present = (material || description) ? 1 : 0;
        r.Int32(present);
        if (!present)
            return r.Ok();
        // A live material writes its own description; a failed write marks the record failed.
        if (material)
            return material->WriteExpMaterial(r) || r.Fail();
        // Without a renderer material, the description kept from reading is written back.
        return SerializeExpMaterial(r, description);
    }
    int32_t present = 0;
    if (!r.Int32(present))
        return false;
    // Both links are dropped before the read, so a record with no material leaves none behind.
    AssignRef<CQXRMaterial>(material, nullptr);
    AssignRef<CGExpMaterial>(description, nullptr);
    if (!present)
        return true;
    if (!SerializeExpMaterial(r, description))
        return false;
    // Without a renderer only the description is kept, and the writing branch above uses it.
    if (r.Renderer())
        material = CreateRendererMaterial(description, r.Renderer(), true);
    return true;
}

// A mask column or row for a level coordinate; a point from damaged data
// (not finite, or absurdly far) lands well off any mask instead of
// overflowing the conversion.
int32_t RubMaskIndex(float v)
{
    constexpr float kFar = 1073741824.0f;  // 2^30: room left for the pen's half
    // The negated test also catches NaN, because every comparison with NaN is false.
    if (!(std::fabs(v) < kFar))
        return -static_cast<int32_t>(kFar);
    // Truncation goes toward zero, so both -0.5 and 0.5 map to column 0.
    return static_cast<int32_t>(std::trunc(v));
}

} // namespace

// Game Rect is read-only because RebuildResources sets it from the bottom texture. Current % has
// no setter.
constinit const CEditParamDesc CGGameCleaningLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"GameCleaning Level Object"),
    EditParam<&RubObject::m_vPos>(u"m_vPos", u"Position"),
    EditParam<&RubObject::m_rcGame>(u"m_rcGame", u"Game Rect (Read Only)").ReadOnly(),
    EditParamCustom(u"m_fCompleteValue", nEPT_Float, u"Complete %", &GetRubPercent<&RubObject::m_fCompleteValue>,
                    &SetRubCompletePercent),
    EditParamCustom(u"m_fCurValue", nEPT_Float, u"Current %", &GetRubPercent<&RubObject::m_fCurValue>, nullptr),
    EditParam<&RubObject::m_vCursorHotPoint>(u"m_vCursorHotPoint", u"Cursor HotPoint"),
    EditParamFileName<&RubObject::m_strCursorFilename>(u"m_strCursorFilename", u"Cursor filename",
                                                        &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&RubObject::m_strCursorFilename, &RubObject::OnCursorChanged>),
    EditParamObject<&RubObject::m_pMaterial>(u"m_pMaterial", u"Material", 0).ReadOnly(),
    EditParam<&RubObject::m_fPSEffectDelay>(u"m_fPSEffectDelay", u"PS Effect delay")
        .WithSet(&SetMemberThen<&RubObject::m_fPSEffectDelay, &RubObject::RebuildResources>),
    EditParam<&RubObject::m_fSndEffectDelay>(u"m_fSndEffectDelay", u"Sound Effect delay")
        .WithSet(&SetMemberThen<&RubObject::m_fSndEffectDelay, &RubObject::RebuildResources>),
    EditParamFileName<&RubObject::m_strSndFilename>(u"m_strSndFilename", u"Effect sound", &kEditFilterSound)
        .WithSet(&SetMemberThen<&RubObject::m_strSndFilename, &RubObject::ReloadSounds>),
    EditParamFileName<&RubObject::m_strPenFilename>(u"m_strPenFilename", u"Pen image", &kEditFilterPuzzleImage)
        .WithSet(&SetMemberThen<&RubObject::m_strPenFilename, &RubObject::OnPenChanged>),
    EditParamObject<&RubObject::m_pEffectPS>(u"m_pEffectPS", u"Effect PS", 1),
    EditParamButton<&RubObject::ResetGame>(u"m_btnInit", u"Init Game").WithGet(&GetEditorButton),
    EditParamButton<&RubObject::SkipGame>(u"m_btnSkip", u"Skip").WithGet(&GetEditorButton),
    QX_EDIT_GROUP_END(u"GameCleaning Level Object"),
};
QX_DEFINE_EDIT_PARAMS(CGGameCleaningLevelObject, &CGLevelObject::s_EditParams);

CGGameCleaningLevelObject::CGGameCleaningLevelObject() : CGMiniGameObject(u"game_cleaning_", {100.0f, 100.0f, 100.0f})
{
    m_nCLSID = LOTID_GameCleaning;
    m_nFlags = kFlags;
    m_nAvailableFlags = kAvailableFlags;
    m_cursor.vSize = {};
    // ResetGame zeroes the play state here; its texture work needs both a mask material and a
    // renderer.
    ResetGame();
    m_Resources.KeepRenderer(&m_pRenderer);
    m_Resources.AddSound(&m_snd);
}

CGGameCleaningLevelObject::~CGGameCleaningLevelObject() { Clear(); }

void CGGameCleaningLevelObject::Clear()
{
    // The base's Clear drops the counted links to the frame and parent.
    CGLevelObject::Clear();
    // Clear sets its own flag values, not the ones the constructor sets.
    m_nFlags = kClearedFlags;
    m_nAvailableFlags = kClearedAvailableFlags;
    m_strCursorFilename.Free();
    m_blCursorShown = true;
    m_vCursorHotPoint = {};
    ReleaseMaskCopy();
    DropCursor();
    AssignRef<CQXRMaterial>(m_pMaterial, nullptr);
    AssignRef<CGExpMaterial>(m_pMaterialDesc, nullptr);
    AssignRef<CParticleSystem>(m_pEffectPS, nullptr);
    m_arrDust.Clear();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    m_snd.Release();
    // The coverage and the pen go as well, so RebuildResources makes fresh ones.
    AssignRef<CGImg8>(m_pCoverage, nullptr);
    DropPen();
    m_strName.Free();
    m_vPos = {};
}

CQXRMaskMaterial* CGGameCleaningLevelObject::PeekMaskMaterial() const
{
    // Null when there is no material or it is of another kind; each mask step below checks for
    // this.
    return dynamic_cast<CQXRMaskMaterial*>(m_pMaterial);
}

void CGGameCleaningLevelObject::ReleaseMaskCopy() { AssignRef<CQXRTexture>(m_pMaskCopy, nullptr); }

void CGGameCleaningLevelObject::DropPen() { AssignRef<CGImg8>(m_pPen, nullptr); }

void CGGameCleaningLevelObject::OnPenChanged()
{
    DropPen();
    RebuildResources();
}

void CGGameCleaningLevelObject::OnCursorChanged()
{
    DropCursor();
    RebuildResources();
}

void CGGameCleaningLevelObject::LoadCursor()
{
    m_cursor.strName = m_strCursorFilename;
    m_cursor.texture.Load(m_pRenderer);
}

void CGGameCleaningLevelObject::CopyCoverageToStaging(const CGImgRect* rect)
{
    // A null rect copies the whole coverage. If any of the three objects is missing, nothing is
    // copied.
    if (m_pRenderer && m_pCoverage && m_pMaskCopy)
        m_pRenderer->CopyMaskToTexture(m_pCoverage, rect, m_pMaskCopy, rect);
}

void CGGameCleaningLevelObject::RebuildResources()
{
    // Nothing can be made without a renderer; later calls from device setup or Serialize finish
    // the work.
    if (!m_pRenderer)
        return;
    if (!m_pMaterial) {
        // A record without a material, or a new puzzle: an empty mask material.
        if (!m_pMaterialDesc)
            m_pMaterialDesc = CreateExpMaterial(nEMK_Mask);
        m_pMaterial = CreateRendererMaterial(m_pMaterialDesc, m_pRenderer, true);
    }
    // With nothrow, a failed allocation leaves m_pCoverage null, and every user of the coverage
    // checks for that.
    if (!m_pCoverage)
        m_pCoverage = new (std::nothrow) CGImg8;
    // The pen loads once per name; OnPenChanged drops it so that a new name loads here.
    if (!m_pPen && m_strPenFilename.HasText()) {
        m_pRenderer->SetDataFolder();
        m_pPen = m_pRenderer->CreateMaskFromFile(m_strPenFilename.c_str());
    }
    if (!m_cursor.texture.Peek() && m_strCursorFilename.HasText())
        LoadCursor();
    // The hot point is copied on every call, so an edit takes effect on the next rebuild.
    m_cursor.vHotPoint = {m_vCursorHotPoint.x, m_vCursorHotPoint.y};
    m_cursor.SizeFromTexture();
    CQXRMaskMaterial* mask = PeekMaskMaterial();
    if (!mask)
        return;
    if (auto bottom = CRefPtr<CQXRTexture>::Adopt(mask->GetBottomTexture())) {
        bottom->GetUVScale(&m_fPictureU, &m_fPictureV);
        const auto w = static_cast<int32_t>(bottom->GetImageWidth());
        const auto h = static_cast<int32_t>(bottom->GetImageHeight());
        // The game rect is centred on the origin with half extents w/2 and h/2: a 512 by 256
        // picture spans -256..256 across and -128..128 down.
        m_rcGame.SetCentered({0.0f, 0.0f}, static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f, 0.0f);
        // The coverage is remade only when its size differs, so its contents survive other
        // rebuilds.
        if (m_pCoverage && (m_pCoverage->GetWidth() != w || m_pCoverage->GetHeight() != h))
            m_pCoverage->Create(w, h);
    }
    auto maskTexture = CRefPtr<CQXRTexture>::Adopt(mask->GetMaskTexture());
    CQXRTextureDesc desc;
    if (!maskTexture || maskTexture->GetDesc(&desc) < 0)
        return;
    if (m_pMaskCopy) {
        CQXRTextureDesc held;
        // A staging copy of another size is dropped and made again below.
        if (m_pMaskCopy->GetDesc(&held) < 0 || held.Width != desc.Width || held.Height != desc.Height)
            ReleaseMaskCopy();
    }
    if (!m_pMaskCopy && desc.Width > 0 && desc.Height > 0) {
        const auto w = static_cast<uint32_t>(desc.Width), h = static_cast<uint32_t>(desc.Height);
        m_pMaskCopy = m_pRenderer->CreateTexture(w, h, qxplat::D3DUSAGE_DYNAMIC, qxplat::D3DFMT_A8,
                                                 qxplat::D3DPOOL_SYSTEMMEM);
        // A new staging texture is filled from the coverage at once, so it starts in step with it.
        CopyCoverageToStaging(nullptr);
    }
}

void CGGameCleaningLevelObject::ResetGame()
{
    m_soundLimit.fWait = 0.0f;
    m_dustLimit.fWait = 0.0f;
    m_blSolved = false;
    m_fCurValue = 0.0f;
    m_blCursorShown = false;
    m_fRubAmount = 0.0f;
    RebuildResources();
    CQXRMaskMaterial* mask = PeekMaskMaterial();
    if (!mask || !m_pRenderer)
        return;
    // Without its mask blend the picture could never be rubbed. The flag
    // speaks only once a device has loaded the effect: a renderer without
    // one (a data builder's) draws nothing and must not solve the puzzle.
    if (mask->UsesFallbackTechnique() && m_pRenderer->GetDevice()) {
        SkipGame();
        return;
    }
    auto maskTexture = CRefPtr<CQXRTexture>::Adopt(mask->GetMaskTexture());
    // The mask and the coverage both go to 0, the unrubbed state, and the staging copy follows.
    m_pRenderer->FillTexture(maskTexture.Get(), 0);
    if (m_pCoverage)
        m_pCoverage->FillRect(nullptr, 0, nullptr);
    CopyCoverageToStaging(nullptr);
}

void CGGameCleaningLevelObject::StartClean()
{
    CQXRMaskMaterial* mask = PeekMaskMaterial();
    if (mask && m_pRenderer) {
        auto maskTexture = CRefPtr<CQXRTexture>::Adopt(mask->GetMaskTexture());
        // Everything goes to 255, the fully rubbed state, and m_fCurValue becomes 1.
        m_pRenderer->FillTexture(maskTexture.Get(), 0xFFFFFFFFu);
        if (m_pCoverage)
            m_pCoverage->FillRect(nullptr, 255, nullptr);
        CopyCoverageToStaging(nullptr);
    }
    m_fCurValue = 1.0f;
    m_blSolved = true;
}

void CGGameCleaningLevelObject::SkipGame()
{
    // StartClean runs first, so the state is already solved when SignalSolved runs.
    StartClean();
    SignalSolved();
}

bool CGGameCleaningLevelObject::RubAt(float x, float y)
{
    // Once the share has reached the target, no more rubbing is taken and the call returns false.
    if (m_fCurValue >= m_fCompleteValue)
        return false;
    // The point is taken relative to the game rect's top-left corner. Example: with m_vPos.x 100
    // and left -256, x = 100 maps to column 256.
    const int32_t ix = RubMaskIndex(x - m_vPos.x - m_rcGame.left);
    const int32_t iy = RubMaskIndex(y - m_vPos.y - m_rcGame.top);
    CQXRMaskMaterial* mask = PeekMaskMaterial();
    auto maskTexture = CRefPtr<CQXRTexture>::Adopt(mask ? mask->GetMaskTexture() : nullptr);
    if (m_pRenderer && m_pCoverage && maskTexture) {
        CGImgRect changed;
        bool touched = false;
        if (m_pPen) {
            // The pen is centred on the point, and each stamp's gain adds up for the dust share.
            const float gain = m_pCoverage->Stamp(ix - m_pPen->GetWidth() / 2, iy - m_pPen->GetHeight() / 2, m_pPen,
                                                  &changed);
            if (gain > 0.0f)
                m_fRubAmount += gain;
            touched = changed.m_nWidth > 0 && changed.m_nHeight > 0;
        } else {
            const CGImgRect square{ix - kSquareSide / 2, iy - kSquareSide / 2, kSquareSide, kSquareSide};
            // Without a pen, a fixed square is filled with 255, and the rub amount is set to
            // kSquareGain rather than added.
            touched = m_pCoverage->FillRect(&square, 255, &changed);
            m_fRubAmount = kSquareGain;
        }
        if (touched) {
            // Only the changed rectangle is marked, copied to staging and uploaded.
            MarkTextureRectDirty(changed, maskTexture.Get());
            CopyCoverageToStaging(&changed);
            m_pRenderer->UpdateTexture(maskTexture.Get(), m_pMaskCopy);
        }
    }
    // The intervals are read again on each call, so edits to the delays apply at once.
    m_dustLimit.fInterval = m_fPSEffectDelay;
    if (m_dustLimit.Allow()) {
        if (m_pEffectPS && m_fRubAmount > 0.0f) {
            // A small gain still shows a little dust.
            const float share = m_fRubAmount < 1.0f ? std::fmax(m_fRubAmount, kLeastDustShare) : 1.0f;
            AddBurst(m_arrDust, m_pEffectPS, {x - m_vPos.x, y - m_vPos.y, 0.0f}, share);
        }
        // The amount is reset only when a burst is allowed, so gains made between bursts add up.
        m_fRubAmount = 0.0f;
    }
    m_soundLimit.fInterval = m_fSndEffectDelay;
    // The sound keeps its own interval and plays even when nothing was touched.
    if (m_soundLimit.Allow())
        m_snd.Play();
    return true;
}

void CGGameCleaningLevelObject::CheckCompletion()
{
    if (m_blSolved)
        return;
    // Without a coverage image the share reads 0, so the puzzle cannot solve by rubbing.
    m_fCurValue = m_pCoverage ? m_pCoverage->GetCoverage() : 0.0f;
    if (m_fCompleteValue <= m_fCurValue) {
        // The flag is set before SkipGame, so a nested call returns at once. SkipGame then fills
        // the rest and signals.
        m_blSolved = true;
        SkipGame();
    }
}

bool CGGameCleaningLevelObject::OnMouseMove(float x, float y, uint32_t flags)
{
    m_vLastMouse = {x, y};
    m_blCursorShown = true;
    // Bit 0 of flags is taken as the held left button; a move without it only moves the cursor.
    return (flags & 1u) ? RubAt(x, y) : false;
}

bool CGGameCleaningLevelObject::OnMouseLBtnDown(float x, float y, uint32_t)
{
    m_vLastMouse = {x, y};
    m_blCursorShown = true;
    return RubAt(x, y);
}

bool CGGameCleaningLevelObject::OnMouseLBtnUp(float x, float y, uint32_t)
{
    m_vLastMouse = {x, y};
    m_blCursorShown = true;
    CheckCompletion();
    return true;
}

bool CGGameCleaningLevelObject::OnMouseLeave(float x, float y, uint32_t)
{
    m_vLastMouse = {x, y};
    // Leaving hides the cursor and counts as the end of a stroke for the completion check.
    m_blCursorShown = false;
    CheckCompletion();
    return true;
}

int CGGameCleaningLevelObject::Update(int32_t stamp, float dt)
{
    // If the base update fails, the dust and both limits stay unadvanced for this frame.
    if (!RunBaseUpdate(stamp, dt))
        return 1;
    m_arrDust.Update(dt);
    m_dustLimit.Update(dt);
    m_soundLimit.Update(dt);
    return 0;
}

bool CGGameCleaningLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    // The pulse stretches the picture across only.
    const CGMiniGameDrawScope scope(renderer, this, m_vPos, EGDrawPulse::X);
    // The picture takes the world alpha; the cursor takes its colour through WorldColor.
    const float alpha = GetWorldAlpha();
    if (m_pMaterial) {
        CGRect uv;
        uv.Set(0.0f, 0.0f, m_fPictureU, m_fPictureV);
        renderer->DrawMaterialRect(m_pMaterial, m_rcGame, PackARGB(CGColor{1.0f, 1.0f, 1.0f, alpha}), uv);
    }
    m_arrDust.Draw(renderer, 1.0f);
    if (m_blCursorShown && m_cursor.texture.Peek()) {
        // The cursor sits on the screen point, whatever the picture's place.
        CGMatrix at;
        // Only the hot point's z goes into the transform; x and y reach the cursor through
        // m_cursor.vHotPoint.
        at.SetTranslation(0.0f, 0.0f, -m_vCursorHotPoint.z);
        renderer->SetWorldTransform(at);
        renderer->ApplyTransforms();
        m_cursor.Draw(renderer, m_vLastMouse.x, m_vLastMouse.y, WorldColor(0xFFFFFFFFu));
    }
    return true;
}

void CGGameCleaningLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    if (m_pEffectPS)
        m_pEffectPS->OnCreateResources(type);
    m_arrDust.OnCreateResources(type);
    if (type == nEDXRT_Managed && !m_cursor.texture.Peek() && m_strCursorFilename.HasText()) {
        m_cursor.strName = m_strCursorFilename;
        // Falls back to the renderer passed in when the object keeps none.
        m_cursor.texture.Load(m_pRenderer ? m_pRenderer : renderer);
    }
    if (m_pMaterial)
        m_pMaterial->OnCreateResources(type);
    if (CQXRMaskMaterial* mask = PeekMaskMaterial(); mask && m_pRenderer && m_pCoverage) {
        auto maskTexture = CRefPtr<CQXRTexture>::Adopt(mask->GetMaskTexture());
        // The whole coverage is written into the new mask texture, so rubbed areas survive the
        // device loss.
        m_pRenderer->CopyMaskToTexture(m_pCoverage, nullptr, maskTexture.Get(), nullptr);
        // After a release the staging copy is gone and this does nothing; RebuildResources below
        // makes it again and fills it.
        CopyCoverageToStaging(nullptr);
    }
    RebuildResources();
}

void CGGameCleaningLevelObject::OnReleaseResources(CQXRenderer*, EDXResourceType type)
{
    if (m_pEffectPS)
        m_pEffectPS->OnReleaseResources(type);
    m_arrDust.OnReleaseResources(type);
    if (m_pMaterial)
        m_pMaterial->OnReleaseResources(type);
    if (type == nEDXRT_Managed)
        DropCursor();
    // Staging is released for every resource type, and RebuildResources makes it again.
    ReleaseMaskCopy();
}

void CGGameCleaningLevelObject::CreateDeviceResources(CQXRenderer*, CGSndManager*)
{
    if (m_pEffectPS)
        m_pEffectPS->CreateDeviceResources();
    m_arrDust.CreateDeviceResources();
    // A frame that loads on demand comes back through here after a device
    // reset: the material makes again what the reset released (its effect
    // and mask texture); what it still holds stays.
    if (m_pMaterial) {
        m_pMaterial->OnCreateResources(nEDXRT_Pure);
        m_pMaterial->OnCreateResources(nEDXRT_Managed);
    }
    // Rebuilt before the copy, so the staging copy exists when the coverage reaches it.
    RebuildResources();
    if (CQXRMaskMaterial* mask = PeekMaskMaterial(); mask && m_pRenderer && m_pCoverage) {
        auto maskTexture = CRefPtr<CQXRTexture>::Adopt(mask->GetMaskTexture());
        m_pRenderer->CopyMaskToTexture(m_pCoverage, nullptr, maskTexture.Get(), nullptr);
        CopyCoverageToStaging(nullptr);
    }
}

bool CGGameCleaningLevelObject::Serialize(CGRecord& r)
{
    int32_t version = kVersion;
    // On reading, version holds the record's version, and each later field below is read only when
    // the version is new enough.
    if (!SerializeHead(r, kVersion, EGVersionWord::Checked, EGHeadDevices::Later, &version))
        return false;
    Vector3As12ByteBlock(r, m_vPos);
    if (version >= 7)
        r.Float(m_fSndEffectDelay);
    r.Float(m_fPSEffectDelay);
    r.String(m_strSndFilename);
    if (version >= 2)
        r.String(m_strPenFilename);
    if (version >= 3)
        r.Float(m_fCompleteValue);
    if (!r.Ok() || !SerializePresentParticleSystem(r, m_pEffectPS))
        return false;
    // A particle system just read is reset before use.
    if (r.IsReading() && m_pEffectPS)
        m_pEffectPS->Reset();
    if (!SerializeRubMaterial(r, m_pMaterial, m_pMaterialDesc))
        return false;
    if (version >= 4) {
        Vector3As12ByteBlock(r, m_vCursorHotPoint);
        r.String(m_strCursorFilename);
    }
    // The flag goes through a local, so reading does not set m_blSolved before StartClean or
    // ResetGame runs. Records older than version 5 keep the current flag.
    bool solved = m_blSolved;
    if (version >= 5)
        r.Bool32(solved);
    // Writing, and any failed read, end here.
    if (!r.IsReading() || !r.Ok())
        return r.Ok();
    // What the old record named is made again from the names just read.
    DropPen();
    DropCursor();
    ReleaseMaskCopy();
    // The devices come from the record, so RebuildResources can make the renderer parts.
    SetDevices(r.Renderer(), r.SoundManager());
    RebuildResources();
    LoadSounds();
    // Rub progress is not stored: a solved record comes back fully rubbed, and an unsolved one
    // comes back at 0.
    if (solved)
        StartClean();
    else
        ResetGame();
    return true;
}

} // namespace QX20
