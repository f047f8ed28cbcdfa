// What the effect reader loads: the misclick effect "click_penalty.gef" and a
// small animated tree "demo.gef", both in Common/data, written with the
// effect classes' own writers.
//
// click_penalty.gef ("R" root, "CLICK" namespace, "R.CLICK.c_click" placed by
// the application at each misclick):
//   root (ns R): sound palette with the chime; "OnReset" plays it
//   └ click (ns CLICK)
//     └ c_click: hidden until reset; "OnReset" shows it, starts its emitter
//       │ again and clones the puff template; a timered variable lets a rule
//       │ hide it (with a fade) after a while; "OnVisibleOff" sends
//       │ "Complete" to the host
//       ├ pic: a red "no" mark, wobbling through a time function
//       ├ sparks: an emitter whose particles live once; immortal, so it stays
//       └ puff_tpl: a template emitter; its clones die and are removed
// demo.gef: a looping animation whose "step" markers clone a dust puff at
// the marker's place.

#include <cmath>
#include <initializer_list>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "effects/effect_anim.h"
#include "effects/effect_container.h"
#include "effects/effect_dyn_param_proc.h"
#include "effects/effect_event.h"
#include "effects/effect_event_handler.h"
#include "effects/effect_letter.h"
#include "effects/effect_logic_variable.h"
#include "effects/effect_particle.h"
#include "effects/effect_predicate.h"
#include "effects/effect_static.h"
#include "effects/particle_systems.h"
#include "effects/sprite_anim.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/material.h"
#include "render/renderer.h"
#include "render/sound/sound_palette.h"
#include "puzzle_showcase.h"
#include "sample_data.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

template <class T>
T* AddNode(CGEffect* parent, const char16_t* id, const char16_t* ns = nullptr)
{
    auto fx = CRefPtr<T>::Adopt(new T);
    fx->SetID(id);
    if (ns)
        fx->SetNamespaceID(ns);
    return parent->AddChild(fx.Get()) ? fx.Get() : nullptr;
}

CGEffectEventHandler* Handler(CGEffect* fx, const char16_t* name)
{
    auto h = CRefPtr<CGEffectEventHandler>::Adopt(fx->GetOrCreateHandler(name));
    if (h)
        h->m_nFieldMask |= CGEffectEventHandler::kSendEvents;
    return h.Get();
}

// An event sent to the listed full IDs, or to the sender without IDs.
CGCmdEffectEvent* Command(int32_t cmd, std::initializer_list<const char16_t*> ids = {})
{
    auto* e = new CGCmdEffectEvent;
    e->m_nCmdID = cmd;
    for (const char16_t* id : ids)
        e->AddAddrID(id);
    return e;
}

// The drawables and materials are made on a renderer without a device, which
// only holds them for writing.
CQXRenderer* g_pHolder = nullptr;

// An emitter of `count` glowing particles that each live once for `life` seconds.
CRefPtr<CParticleSystem> Burst(int count, float life, float size)
{
    auto ps = CRefPtr<CGeneralParticleSystem>::Adopt(new CGeneralParticleSystem(g_pHolder));
    ps->m_nParticlesCount = count;
    ps->m_vLifeTime = {life * 0.7f, life};
    ps->m_nMaxLifeCycles = 1;
    ps->m_vStartSize = {size * 0.6f, size};
    ps->m_vMaxSize = {size * 2.0f, size * 2.0f};
    auto description = CRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(nEMK_Particle));
    if (description) {
        static_cast<CGParticleExpMaterial*>(description.Get())->m_pTexDiffuse.Assign(u"glow.png");
        auto material = CRefPtr<CQXRMaterial>::Adopt(CreateRendererMaterial(description.Get(), g_pHolder, false));
        ps->SetMaterial(material.Get());
    }
    return CRefPtr<CParticleSystem>::Adopt(ps.Detach());
}

bool WriteTree(CGEffect* root, const char16_t* name)
{
    root->UpdateFullID();
    CGFile file;
    const bool written = file.Create(name) && WriteRecord(*root, file);
    file.Close();
    root->Clear();
    return written;
}

// The drawable of a square.
CRefPtr<CGExpSimpleGeometryR> EffectTreePicture(const char16_t* name, float half, const char16_t* texture,
                                      const char16_t* alpha)
{
    return CRefPtr<CGExpSimpleGeometryR>::Adopt(
        CreateRenderableGeometry(SquarePicture(name, half, texture, alpha).Get(), g_pHolder, false));
}

constexpr const char16_t* kPenaltyMark = u"penalty_mark.png";

// A red ring crossed by a slash, clear elsewhere.
uint32_t PenaltyMarkShade(int x, int y)
{
    const float dx = static_cast<float>(x) - 63.5f, dy = static_cast<float>(y) - 63.5f;
    const float ring = std::fabs(std::sqrt(dx * dx + dy * dy) - 50.0f);
    const float slash = std::fabs(dx - dy) * 0.70710678f;
    const bool inside = dx * dx + dy * dy < 50.0f * 50.0f;
    if (ring < 9.0f || (inside && slash < 8.0f))
        return 0xFFE02020u;
    if (ring < 11.0f || (inside && slash < 10.0f))
        return 0xFFFFFFFFu;
    return 0;
}

bool WriteClickPenalty()
{
    auto root = CRefPtr<CGEffectContainer>::Adopt(new CGEffectContainer);
    root->SetID(u"root");
    root->SetNamespaceID(u"R");
    root->SetDeathMethod(CGEffectContainer::kDeathByCommand);
    root->EnableSoundPalette(true);
    auto chime = CRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI);
    chime->m_strID.Assign(u"chime");
    chime->m_strFilename.Assign(u"chime");
    root->GetSoundPalette()->AddSound(chime.Get());
    auto* play = new CGSoundEffectEvent;
    play->m_strSoundID.Assign(u"chime");
    Handler(root.Get(), u"OnReset")->GetEvents()->Add(play);

    auto* click = AddNode<CGEffectContainer>(root.Get(), u"click", u"CLICK");
    click->SetDeathMethod(CGEffectContainer::kDeathByCommand);

    auto* box = AddNode<CGEffectContainer>(click, u"c_click");
    box->SetDeathMethod(CGEffectContainer::kDeathByCommand);
    box->SetFlags(CGEffect::kFlagAlphaFadeOut);
    box->m_fFadeOutSpeed = 2.0f;
    CGEffectEventArray* onReset = Handler(box, u"OnReset")->GetEvents();
    onReset->Add(Command(CGCmdEffectEvent::kCmdShow));
    onReset->Add(Command(CGCmdEffectEvent::kCmdPlay, {u"R.CLICK.sparks"}));
    auto* clone = new CGCloneEffectEvent;
    clone->m_nAddrType = CGEffectEvent::kAddrToSelf;
    clone->m_strTemplateSrcID.Assign(u"R.CLICK.puff_tpl");
    clone->m_nPosSrc = CGCloneEffectEvent::kPosCoords;
    onReset->Add(clone);
    auto* complete = Command(CGCmdEffectEvent::kCmdComplete);
    complete->m_nEventHandler = CGEffectEvent::kToExternalHandler;
    Handler(box, u"OnVisibleOff")->GetEvents()->Add(complete);
    // After a while the rule hides the picture; the fade-out ends in "Complete".
    auto* settle = new CGTimeredEffectLogicVariable;
    settle->SetName(u"settle");
    settle->SetInitValue(true);
    settle->SetDelay(1.5f, 1.5f);
    settle->SetValue(false, nullptr, nullptr);
    box->GetVariables().Add(settle);
    auto* rule = new CGEffectLogicPredicate;
    auto* when = new CGSimpleEffectLetter;
    when->SetName(u"settle");
    rule->AddCondition(when);
    rule->AddEvent(Command(CGCmdEffectEvent::kCmdHide));
    box->GetPredicates().Add(rule);

    // A red "no" mark the player cannot miss, where the last click landed.
    auto* pic = AddNode<CGStaticEffect>(box, u"pic");
    pic->AddGeometry(EffectTreePicture(u"penalty_mark", 48.0f, kPenaltyMark, nullptr).Get());
    if (auto* wobble = static_cast<CGEffectDynParamProcTimeFunc*>(CreateDynParamProc(0))) {
        wobble->SetID(u"wobble");
        wobble->SetResultFieldID(CGEffectDynParamProc::kFieldAngleZ);
        wobble->m_fB = 0.25f;
        wobble->m_fC = 9.0f;
        pic->GetDynProcs().Add(static_cast<CRefCounter*>(wobble));
    }

    auto* sparks = AddNode<CGParticleEffect>(box, u"sparks");
    sparks->SetFlags(CGEffect::kFlagVisible | CGEffect::kFlagImmortal | CGEffect::kFlagPaused);
    sparks->SetSystem(Burst(24, 0.6f, 12.0f).Get());

    auto* puff = AddNode<CGParticleEffect>(box, u"puff_tpl");
    puff->SetFlags(CGEffect::kFlagVisible | CGEffect::kFlagTemplate);
    puff->SetSystem(Burst(8, 0.35f, 24.0f).Get());
    return WriteTree(root.Get(), u"click_penalty.gef");
}

bool WriteDemo()
{
    auto root = CRefPtr<CGEffectContainer>::Adopt(new CGEffectContainer);
    root->SetID(u"demo");
    root->SetNamespaceID(u"D");
    root->SetDeathMethod(CGEffectContainer::kDeathByCommand);

    auto animation = CRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    animation->SetID(u"walker");
    auto body = EffectTreePicture(u"body", 24.0f, u"glow.png", nullptr);
    animation->AddGeometry(body.Get());
    for (int i = 0; i < 4; ++i) {
        auto frame = CRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
        frame->m_fDelay = 0.25f;
        frame->m_vPos = {static_cast<float>(i % 2 == 0 ? -8 : 8), static_cast<float>(i < 2 ? 0 : -6), 0.0f};
        if (i % 2 == 1) {
            frame->SetMarkerID(u"step");
            frame->m_vMarkerPos = {0.0f, 20.0f, 0.0f};
        }
        auto layer = CRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer);
        layer->SetGeometry(body.Get());
        frame->AddLayer(layer.Get());
        animation->AddFrame(frame.Get());
    }
    animation->SetFlags(SpriteAnim_PlayLooping);

    auto* walker = AddNode<CGAnimEffect>(root.Get(), u"walker");
    walker->SetAnimation(animation.Get());
    auto* dust = new CGCloneEffectEvent;
    dust->m_nAddrType = CGEffectEvent::kAddrToParent;
    dust->m_strTemplateSrcID.Assign(u"D.dust_tpl");
    dust->m_nPosSrc = CGCloneEffectEvent::kPosFromContext;
    Handler(walker, u"OnFrameMarker.step")->GetEvents()->Add(dust);

    auto* tpl = AddNode<CGParticleEffect>(root.Get(), u"dust_tpl");
    tpl->SetFlags(CGEffect::kFlagVisible | CGEffect::kFlagTemplate);
    tpl->SetSystem(Burst(6, 0.4f, 10.0f).Get());
    return WriteTree(root.Get(), u"demo.gef");
}

} // namespace

bool WriteEffectTreeData()
{
    if (!MakeFolder(u"Common\\data") || !WritePicture(kPenaltyMark, 128, 128, PenaltyMarkShade) ||
        !QX20::SetCurrentFolder(u"Common\\data", false))
        return false;
    auto holder = CRefPtr<CQXRenderer>::Adopt(new CQXRenderer);
    g_pHolder = holder.Get();
    const bool written = WriteClickPenalty() && WriteDemo();
    g_pHolder = nullptr;
    return written;
}

} // namespace sampledata
