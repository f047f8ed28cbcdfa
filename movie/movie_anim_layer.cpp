/*
 * A movie layer that shows one owned sprite animation. The editor and controllers change the
 * animation's flags and send it playback commands. Drawing sets the layer's alpha on the animation
 * and wraps it in the shared media draw setup. The record stores the base layer, a version, the
 * transform, the animation, and from version 2 on a filtering byte.
 */
#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "effects/sprite_anim.h"
#include "movie/movie_media_layers.h"
#include "objects/mini_game_records.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// The three editor flag names, matched by position to the animation's flag bits.
constexpr const char16_t* kAnimFlagNames[] = {u"Paused", u"PlayReversed", u"PlayLooping"};
constexpr int32_t kAnimFlagValues[] = {SpriteAnim_Paused, SpriteAnim_PlayReversed, SpriteAnim_PlayLooping};
constexpr CEditEnumTable kAnimFlagTable = {kAnimFlagNames, kAnimFlagValues, 3};

CGAnimMovieLayer* AsAnimLayer(CEditParams* self) { return static_cast<CGAnimMovieLayer*>(self); }

bool SetAnimCommand(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    return AsAnimLayer(self)->RunCommand(in.m_nValue);
}

// The flag word lives in the animation.
bool GetAnimFlags(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    // With no animation the flags cannot be read, so the editor gets false.
    const CGSpriteAnimation* anim = static_cast<const CGAnimMovieLayer*>(self)->PeekAnimation();
    if (!anim)
        return false;
    out.SetInt(anim->GetFlags());
    return true;
}

bool SetAnimFlags(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    CGSpriteAnimation* anim = AsAnimLayer(self)->PeekAnimation();
    if (!anim)
        return false;
    anim->SetFlags(in.m_nValue);
    return true;
}

bool SetFiltered(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    AsAnimLayer(self)->SetDrawFiltered(in.m_blValue);
    return true;
}

} // namespace

constinit const CEditParamDesc CGAnimMovieLayer::s_arrEditParams[] = {
    EditParamGroup(u"Anim Movie Layer"),
    QX_MOVIE_TRANSFORM_PARAMS(CGAnimMovieLayer),
    EditParamCustom(u"m_nAnimFlags", nEPT_Flags, u"Animation flags", &GetAnimFlags, &SetAnimFlags)
        .EnumTable(&kAnimFlagTable),
    EditParam<&CGAnimMovieLayer::m_blDrawFiltered>(u"m_blDrawFiltered", u"Draw filtered").WithSet(&SetFiltered),
    EditParamEnum<&CGAnimMovieLayer::m_nCmdCtrlInput>(u"cmdCtrlInput", u"Ctrl command", &kMovieLayerCmdTable)
        .WithSet(&SetAnimCommand)
        .Controllable(),
    QX_EDIT_GROUP_END(u"Anim Movie Layer"),
};
QX_DEFINE_EDIT_PARAMS(CGAnimMovieLayer, &CGMovieLayer::s_EditParams);

CGAnimMovieLayer::~CGAnimMovieLayer() { ReleaseAndNull(m_pAnim); }

void CGAnimMovieLayer::SetAnimation(CGSpriteAnimation* animation) { AssignRef(m_pAnim, animation); }

void CGAnimMovieLayer::SetDrawFiltered(bool filtered)
{
    m_blDrawFiltered = filtered;
    if (m_pAnim)
        m_pAnim->SetDrawFiltered(filtered);
}

// The command is stored even when there is no animation, but the answer is then false. Unknown
// commands change nothing and still answer true.
bool CGAnimMovieLayer::RunCommand(int32_t cmd)
{
    m_nCmdCtrlInput = cmd;
    if (!m_pAnim)
        return false;
    const int32_t flags = m_pAnim->GetFlags();
    switch (cmd) {
    case nMLC_Play:
        m_pAnim->SetFlags(flags & ~SpriteAnim_Paused);
        break;
    // Stop restarts the animation and leaves it paused. Pause only sets the pause bit and keeps
    // the current position.
    case nMLC_Stop:
        m_pAnim->Restart();
        m_pAnim->SetFlags(m_pAnim->GetFlags() | SpriteAnim_Paused);
        break;
    case nMLC_Pause:
        m_pAnim->SetFlags(flags | SpriteAnim_Paused);
        break;
    case nMLC_Reverse:
        m_pAnim->SetFlags(flags | SpriteAnim_PlayReversed);
        break;
    case nMLC_Forward:
        m_pAnim->SetFlags(flags & ~SpriteAnim_PlayReversed);
        break;
    case nMLC_Reset:
        m_pAnim->Restart();
        break;
    default:
        break;
    }
    return true;
}

void CGAnimMovieLayer::Clear()
{
    ReleaseAndNull(m_pAnim);
    CGMovieLayer::Clear();
}

CGAnimMovieLayer* CGAnimMovieLayer::Clone() const
{
    auto* copy = NewTransformClone<CGAnimMovieLayer>(*this);
    if (!copy)
        return nullptr;
    // The transform comes from NewTransformClone. The copy owns its own clone of the animation
    // rather than sharing this one.
    copy->m_nCmdCtrlInput = m_nCmdCtrlInput;
    copy->m_blDrawFiltered = m_blDrawFiltered;
    if (m_pAnim)
        copy->m_pAnim = m_pAnim->Clone();
    return copy;
}

void CGAnimMovieLayer::SetAlpha(float alpha)
{
    if (m_pAnim)
        m_pAnim->SetAlpha(alpha);
}

void CGAnimMovieLayer::SetColor(uint32_t argb)
{
    if (m_pAnim)
        m_pAnim->SetColor(argb);
}

void CGAnimMovieLayer::Update(float dt)
{
    if (m_pAnim)
        m_pAnim->Update(dt, nullptr, nullptr);
}

bool CGAnimMovieLayer::DrawContentIn(CQXRenderer* renderer, const CGRect* rect)
{
    const float alpha = GetAlpha();
    // Draws nothing and answers false when the layer is hidden, has no animation, or its alpha is
    // below kMovieMinAlpha.
    if (!renderer || m_nVisible == 0 || !m_pAnim || alpha < kMovieMinAlpha)
        return false;
    BeginMediaDraw(renderer, GetLocalMatrix(), m_blViewportSpace, rect);
    // The layer's alpha is pushed to the animation on every draw, so it overrides any alpha set
    // earlier through SetAlpha.
    m_pAnim->SetAlpha(alpha);
    const bool drawn = m_pAnim->Draw(renderer);
    EndMediaDraw(renderer, rect);
    return drawn;
}

bool CGAnimMovieLayer::Draw(CQXRenderer* renderer) { return DrawContentIn(renderer, nullptr); }

bool CGAnimMovieLayer::DrawInRect(CQXRenderer* renderer, const CGRect& rect) { return DrawContentIn(renderer, &rect); }

bool CGAnimMovieLayer::Serialize(CGRecord& r)
{
    if (!CGMovieLayer::Serialize(r))
        return false;
    // Any stored version reads; a missing word would leave 1.
    int32_t version = r.IsWriting() ? kVersion : 1;
    if (!r.Int32(version) || !SerializeTransform(r))
        return false;
    if (!SerializePresentAnimation(r, m_pAnim))
        return r.Fail();
    // Here the byte follows the animation (the particle layer has it before).
    if (version > 1) {
        bool filtered = m_blDrawFiltered;
        if (!r.Bool8(filtered))
            return false;
        // SetDrawFiltered is used on read so that the value also reaches the animation loaded just
        // before.
        if (r.IsReading())
            SetDrawFiltered(filtered);
    }
    return r.Ok();
}

bool CGAnimMovieLayer::HitTest(float x, float y, float* depth)
{
    if (!m_pAnim)
        return false;
    CGMatrix move;
    // Only the layer position is applied here. GetBoundingRect uses the full world transform
    // instead.
    move.SetTranslationVec(m_vPos);
    return m_pAnim->HitTest(x, y, depth, move);
}

bool CGAnimMovieLayer::GetBoundingRect(CGRect& out) const
{
    if (!m_pAnim)
        return false;
    CGMatrix world;
    GetWorldTransform(world);
    return m_pAnim->GetBoundingRectTransformed(out, world);
}

bool CGAnimMovieLayer::CreateDeviceResources(CQXRenderer* renderer)
{
    if (!m_pAnim)
        return false;
    // Both resource kinds are created and then the animation is restarted. CreateDeviceResources
    // answers false without an animation.
    m_pAnim->CreateDeviceResources(renderer);
    m_pAnim->OnCreateResources(renderer, nEDXRT_Pure);
    m_pAnim->OnCreateResources(renderer, nEDXRT_Managed);
    m_pAnim->Restart();
    return true;
}

void CGAnimMovieLayer::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    if (m_pAnim)
        m_pAnim->OnCreateResources(renderer, kind);
}

void CGAnimMovieLayer::OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind)
{
    if (m_pAnim)
        m_pAnim->OnReleaseResources(renderer, kind);
}

} // namespace QX20
