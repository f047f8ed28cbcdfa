/*
 * Plays a particle system as a movie layer. A command from the editor or a controller passes
 * through SetPSCommand into RunCommand. RunCommand sets the halted flag, and Update checks that
 * flag before it moves the emitter and steps the system. Drawing goes through DrawContentIn, which
 * wraps the particle draw between BeginMediaDraw and EndMediaDraw; these two must be paired with
 * the same rect argument because both push and pop renderer state keyed on it. When
 * m_blMoveEmitterPos is set, Update places the emitter at the layer position and DrawMatrix drops
 * its translation, so the offset is applied once. Serialize and CreateDeviceResources reset the
 * system so it starts from its first frame.
 */
#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "effects/particle_system.h"
#include "movie/movie_media_layers.h"
#include "objects/mini_game_records.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// Parallel to kCmdValues: the name at index i labels the value at index i, and kMovieLayerCmdTable
// gives the count as 6, so both arrays must grow together.
constexpr const char16_t* kCmdNames[] = {u"Cmd_Play",    u"Cmd_Stop",    u"Cmd_Pause",
                                         u"Cmd_Reverse", u"Cmd_Forward", u"Cmd_Reset"};
constexpr int32_t kCmdValues[] = {nMLC_Play, nMLC_Stop, nMLC_Pause, nMLC_Reverse, nMLC_Forward, nMLC_Reset};

// Parallel to kEmitterKindNames; kEmitterKinds states the count of 3 by hand.
constexpr int32_t kEmitterKindIDs[] = {nEPSK_General, nEPSK_3State, nEPSK_Ext};
constexpr const char16_t* kEmitterKindNames[] = {u"General particle system", u"3-State particle system",
                                                 u"Extended particle system"};
constexpr CEditKindTable kEmitterKinds{kEmitterKindIDs, kEmitterKindNames, 3, nullptr};

// Editor setter for the command parameter. It casts self straight to CGPSMovieLayer, so it may
// only sit in that class's descriptor table. It returns whatever RunCommand reports.
bool SetPSCommand(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    return static_cast<CGPSMovieLayer*>(self)->RunCommand(in.m_nValue);
}

} // namespace

// Outside the anonymous namespace so that other movie layers can refer to the same command table.
constinit const CEditEnumTable kMovieLayerCmdTable = {kCmdNames, kCmdValues, 6};

// There are three cases. With no rect, it pushes the transform and multiplies the world matrix.
// With a rect in scene space, it also pushes the projection and then multiplies. With a rect in
// viewport space, it replaces view-projection with an orthographic box centred on the rect and
// sets, rather than multiplies, the world matrix. For example, an 800x600 rect gives an ortho
// volume from (-400,-300) to (400,300) with depth -1000..1000.
void BeginMediaDraw(CQXRenderer* renderer, const CGMatrix& m, bool viewportSpace, const CGRect* rect)
{
    renderer->PushTransform();
    if (!rect) {
        renderer->MultWorldTransform(m);
        return;
    }
    // This is pushed for every non-null rect, even when viewportSpace is false, so that
    // EndMediaDraw can decide its pop on rect alone.
    renderer->PushProjectionMatrix();
    if (!viewportSpace) {
        renderer->MultWorldTransform(m);
        return;
    }
    // Placed from the rectangle's centre in its own units: the camera does not move it.
    const float hw = rect->Width() / 2.0f, hh = rect->Height() / 2.0f;
    CGMatrix projection;
    projection.SetOrthoOffCenter(-hw, -hh, hw, hh, -1000.0f, 1000.0f);
    renderer->SetViewProjTransform(projection);
    renderer->SetWorldTransform(m);
}

// Pops in reverse order of BeginMediaDraw. The rect passed here must be null exactly when it was
// null there, or the projection stack goes out of balance.
void EndMediaDraw(CQXRenderer* renderer, const CGRect* rect)
{
    if (rect)
        renderer->PopProjectionMatrix();
    renderer->PopTransform();
}

// ---------------------------------------------------------------- particle layer

constinit const CEditParamDesc CGPSMovieLayer::s_arrEditParams[] = {
    EditParamGroup(u"PS Movie Layer"),
    QX_MOVIE_TRANSFORM_PARAMS(CGPSMovieLayer),
    EditParam<&CGPSMovieLayer::m_blMoveEmitterPos>(u"m_blMoveEmitterPos", u"Move Emitter Position"),
    EditParamEnum<&CGPSMovieLayer::m_nCmdCtrlInput>(u"cmdCtrlInput", u"Ctrl input", &kMovieLayerCmdTable)
        .WithSet(&SetPSCommand)
        .Controllable(),
    EditParamObject<&CGPSMovieLayer::m_pPS>(u"m_pPS", u"Emitter params", 0, &kEmitterKinds),
    QX_EDIT_GROUP_END(u"PS Movie Layer"),
};
// Chains this table to the base movie layer's parameters.
QX_DEFINE_EDIT_PARAMS(CGPSMovieLayer, &CGMovieLayer::s_EditParams);

CGPSMovieLayer::~CGPSMovieLayer() { ReleaseAndNull(m_pPS); }

void CGPSMovieLayer::SetParticleSystem(CParticleSystem* system) { AssignRef(m_pPS, system); }

// Only the name "m_pPS" is handled here; every other name, and a null name, goes to the transform
// layer. The old system is released before the renderer is checked, so with no renderer the layer
// is left without a system and returns false.
bool CGPSMovieLayer::CreateParamObject(const char16_t* name, int kind)
{
    if (!name || !CGString(u"m_pPS").Equals(name))
        return CGTransformMovieLayer::CreateParamObject(name, kind);
    ReleaseAndNull(m_pPS);
    const CRefPtr<CQXRenderer> renderer = CRefPtr<CQXRenderer>::Adopt(GetMovieRenderer());
    if (!renderer)
        return false;
    m_pPS = CreateParticleSystem(kind, renderer.Get());
    return m_pPS != nullptr;
}

// The command is always recorded in m_nCmdCtrlInput, including Reverse, Forward and unknown
// values, which change nothing else; the result is always true. Stop resets the system and halts
// it. Pause halts without a reset, so a later Play resumes from the same frame. Reset rewinds the
// system and keeps it running.
bool CGPSMovieLayer::RunCommand(int32_t cmd)
{
    m_nCmdCtrlInput = cmd;
    switch (cmd) {
    case nMLC_Play:
        m_blHalted = false;
        break;
    case nMLC_Stop:
        if (m_pPS)
            m_pPS->Reset();
        m_blHalted = true;
        break;
    case nMLC_Pause:
        m_blHalted = true;
        break;
    case nMLC_Reset:
        if (m_pPS)
            m_pPS->Reset();
        m_blHalted = false;
        break;
    default:
        break;
    }
    return true;
}

void CGPSMovieLayer::Clear()
{
    ReleaseAndNull(m_pPS);
    CGMovieLayer::Clear();
}

// The copy gets its system from m_pPS->Clone() rather than by sharing the pointer, so the two
// layers step their particles separately.
CGPSMovieLayer* CGPSMovieLayer::Clone() const
{
    auto* copy = NewTransformClone<CGPSMovieLayer>(*this);
    if (!copy)
        return nullptr;
    copy->m_nCmdCtrlInput = m_nCmdCtrlInput;
    copy->m_blHalted = m_blHalted;
    copy->m_blMoveEmitterPos = m_blMoveEmitterPos;
    if (m_pPS)
        copy->m_pPS = m_pPS->Clone();
    return copy;
}

// No alpha is stored on the layer. DrawContentIn overwrites the system's alpha with GetAlpha() on
// every draw.
void CGPSMovieLayer::SetAlpha(float alpha)
{
    if (m_pPS)
        m_pPS->SetAlpha(alpha);
}

// While halted, the particles neither move nor age. The emitter sits at the layer position, or at
// the origin when it does not follow the layer, and only then is the system stepped by dt.
void CGPSMovieLayer::Update(float dt)
{
    if (!m_pPS || m_blHalted)
        return;
    m_pPS->SetEmitterPos(m_blMoveEmitterPos ? GetPosition() : CGVector3{});
    m_pPS->Update(dt, nullptr, nullptr);
}

CGMatrix CGPSMovieLayer::DrawMatrix() const
{
    CGMatrix m = GetLocalMatrix();
    // The emitter already stands at the layer's place (Update): particles born
    // earlier stay where they were born while the layer moves on.
    if (m_blMoveEmitterPos)
        m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
    return m;
}

// Returns false without touching renderer state when there is no renderer, the layer is invisible,
// there is no system, or alpha is below kMovieMinAlpha. Otherwise the result is the system's own
// Draw result.
bool CGPSMovieLayer::DrawContentIn(CQXRenderer* renderer, const CGRect* rect)
{
    const float alpha = GetAlpha();
    if (!renderer || m_nVisible == 0 || !m_pPS || alpha < kMovieMinAlpha)
        return false;
    BeginMediaDraw(renderer, DrawMatrix(), m_blViewportSpace, rect);
    m_pPS->SetAlpha(alpha);
    const bool drawn = m_pPS->Draw();
    EndMediaDraw(renderer, rect);
    return drawn;
}

bool CGPSMovieLayer::Draw(CQXRenderer* renderer) { return DrawContentIn(renderer, nullptr); }

bool CGPSMovieLayer::DrawInRect(CQXRenderer* renderer, const CGRect& rect) { return DrawContentIn(renderer, &rect); }

// The base layer is read or written first, then a version word, then the transform. When writing,
// kVersion is stored.
bool CGPSMovieLayer::Serialize(CGRecord& r)
{
    if (!CGMovieLayer::Serialize(r))
        return false;
    // Any stored version reads; a missing word would leave 1.
    int32_t version = r.IsWriting() ? kVersion : 1;
    if (!r.Int32(version) || !SerializeTransform(r))
        return false;
    // Only versions above 1 carry the move-emitter flag. A version-1 record leaves
    // m_blMoveEmitterPos unchanged.
    if (version > 1 && !r.Bool8(m_blMoveEmitterPos))
        return false;
    // A failure here marks the whole record failed through r.Fail(), not just returning false.
    if (!SerializePresentParticleSystem(r, m_pPS))
        return r.Fail();
    // After reading, the system is rewound and unhalted, so a loaded layer plays from its start.
    if (r.IsReading()) {
        if (m_pPS)
            m_pPS->Reset();
        m_blHalted = false;
    }
    return r.Ok();
}

// Only m_vPos translates the born area here; rotation and scale are not applied. Edges count as
// hits. For example, an area spanning x 0..10 with m_vPos.x = 5 hits for x from 5 to 15. The depth
// is the layer z plus the area z.
bool CGPSMovieLayer::HitTest(float x, float y, float* depth)
{
    CGRect area;
    if (!m_pPS || !m_pPS->GetBornArea(area))
        return false;
    CGMatrix move;
    move.SetTranslationVec(m_vPos);
    area.Transform(move);
    if (x < area.left || x > area.right || y < area.top || y > area.bottom)
        return false;
    if (depth)
        *depth = m_vPos.z + area.z;
    return true;
}

// Unlike HitTest, this method maps the born area through the full world transform. The result is
// whether the system reported a born area.
bool CGPSMovieLayer::GetBoundingRect(CGRect& out) const
{
    if (!m_pPS)
        return false;
    const bool got = m_pPS->GetBornArea(out);
    CGMatrix world;
    GetWorldTransform(world);
    out.Transform(world);
    return got;
}

// Creates both resource kinds and then resets, so particles restart against the new device
// objects. It returns false only when there is no system.
bool CGPSMovieLayer::CreateDeviceResources(CQXRenderer*)
{
    if (!m_pPS)
        return false;
    m_pPS->OnCreateResources(nEDXRT_Pure);
    m_pPS->OnCreateResources(nEDXRT_Managed);
    m_pPS->Reset();
    return true;
}

void CGPSMovieLayer::OnCreateResources(CQXRenderer*, EDXResourceType kind)
{
    if (m_pPS)
        m_pPS->OnCreateResources(kind);
}

void CGPSMovieLayer::OnReleaseResources(CQXRenderer*, EDXResourceType kind)
{
    if (m_pPS)
        m_pPS->OnReleaseResources(kind);
}

} // namespace QX20
