// The moving part of the media showcase: a video object on a clip encoded
// here, a path mover taking an object round a circle with a marker handler,
// the frame variables they report to, and the "appear_default" template.

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/file.h"
#include "core/ref_counter.h"
#include "core/scalar_function.h"
#include "core/vector_function.h"
#include "level/event.h"
#include "level/event_array.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object_factory.h"
#include "level/logic_variable.h"
#include "objects/appear_effect_object.h"
#include "objects/path_object.h"
#include "objects/static_object.h"
#include "objects/video_object.h"
#include "platform/video/video_encode.h"
#include "sample_data.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

// Beside the level and its pictures, where the program looks for data files.
constexpr const char16_t* kClipName = u"showcase_clip.ogv";
constexpr const char16_t* kClipFile = u"Common\\data\\showcase_clip.ogv";
constexpr int kClipW = 64, kClipH = 48, kClipFrames = 24;  // one second at 24 frames

// A ball of light crossing a dark field from left to right.
bool WriteShowcaseClip()
{
    qxplat::VideoEncodeSettings s;
    s.width = kClipW;
    s.height = kClipH;
    s.fpsNumerator = 24;
    std::vector<uint8_t> bytes;
    const bool encoded = qxplat::EncodeTheoraClip(s, kClipFrames, [](int index, uint8_t* rgb) {
        const float cx = 8.0f + 48.0f * static_cast<float>(index) / (kClipFrames - 1);
        for (int y = 0; y < kClipH; ++y)
            for (int x = 0; x < kClipW; ++x) {
                const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - kClipH / 2.0f;
                const bool lit = dx * dx + dy * dy < 64.0f;
                uint8_t* p = rgb + (y * kClipW + x) * 3;
                p[0] = lit ? 250 : 20;
                p[1] = lit ? 220 : 30;
                p[2] = lit ? 120 : 60;
            }
    }, &bytes);
    CGFile file;
    return encoded && MakeFolder(u"Common\\data") && file.Create(kClipFile) &&
           file.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool AddMotionVariable(CGLevelFrame* frame, const char16_t* name)
{
    auto variable = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(EGLVK_Plain));
    if (!variable)
        return false;
    variable->SetName(name);
    variable->SetValue(false);
    return frame->AddVariable(variable.Get());
}

bool AddVideo(CGLevelFrame* frame)
{
    auto video = CRefPtr<CGVideoLevelObject>::Adopt(new CGVideoLevelObject());
    video->SetName(u"showcase_video");
    video->m_strVideoFile.Assign(kClipName);
    video->m_blLooped = false;
    video->m_vPos = {800.0f, 250.0f, 5.0f};
    video->m_rcOutput.Set(-kClipW * 1.5f, -kClipH * 1.5f, kClipW * 1.5f, kClipH * 1.5f);
    video->m_rcFrameRGB[2] = kClipW;
    video->m_rcFrameRGB[3] = kClipH;
    return frame->AddChild(video.Get()) && AddMotionVariable(frame, u"showcase_video.OnVideoEnd");
}

// The moved object: a picture, so that its way round the circle is seen.
CRefPtr<CGLevelObject> MovedObject(CQXRenderer* holder)
{
    auto object = CRefPtr<CGStaticLevelObject>::Adopt(new CGStaticLevelObject());
    // A picture's name is its geometry's.
    object->SetGeometry(DrawableSquarePicture(holder, u"showcase_orbiter", 20.0f, u"badge.png").Get());
    object->m_nFlags |= kFlagVisible;
    return CRefPtr<CGLevelObject>::Share(object.Get());
}

bool AddPath(CGLevelFrame* frame, CQXRenderer* holder)
{
    auto path = CRefPtr<CGPathLevelObject>::Adopt(new CGPathLevelObject());
    path->SetName(u"showcase_path");
    path->m_vPos = {800.0f, 470.0f, 6.0f};
    auto circle = CRefPtr<CGCircleVectorFinction>::Adopt(new CGCircleVectorFinction());
    circle->SetRadius(80.0f);
    circle->AddMarker(u"half", circle->GetLength() / 2.0f);
    path->SetPathFunction(circle.Get());
    // Once round in four seconds, whatever the radius.
    auto speed = CRefPtr<CGLinearScalarFinction>::Adopt(new CGLinearScalarFinction());
    speed->SetXRange(0.0f, 4.0f);
    speed->SetKB(0.0f, 1.0f);
    path->SetVelocityFunction(speed.Get());
    path->m_blCorrectVelocityByPath = true;

    CRefPtr<CGLevelObject> orbiter = MovedObject(holder);
    if (!path->AddChild(orbiter.Get()))
        return false;
    // Half way round the handler sets the frame's marker variable.
    CGPathLevelObject::CGPathEventHandler* handler = path->AddHandler();
    auto set = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_LogicVarEvent));
    if (!handler || !set)
        return false;
    handler->m_strMarkerID.Assign(u"half");
    set->m_strLOID.Assign(u"showcase_path.half");
    handler->m_pEventArray->AddEvent(set.Get());
    path->InitObjects();
    const bool added = frame->AddChild(path.Get()) && AddMotionVariable(frame, u"showcase_path.half");
    if (!added)
        path->Clear();
    return added;
}

bool AddAppearTemplate(CGLevelFrame* templates)
{
    auto appear = CRefPtr<CGAppearEffectLevelObject>::Adopt(new CGAppearEffectLevelObject());
    appear->SetName(u"appear_default");
    // The appearing object pulses once as it shows.
    auto pulse = CRefPtr<CGLevelEvent>::Adopt(CreateLevelEvent(EGLEID_LogicEvent));
    if (!pulse)
        return false;
    pulse->m_blLOIDVariable = true;
    pulse->m_strLOID.Assign(u"var_appear_obj");
    if (auto* logic = dynamic_cast<CGLogicEvent*>(pulse.Get()))
        logic->m_nOn = static_cast<int32_t>(kFlagScaleFadeIn);
    appear->m_arrOnAppearEvents.Add(pulse.Get());
    return templates->AddChild(appear.Get());
}

} // namespace

bool AddMotionShowcaseObjects(CGLevelFrame* frame, CQXRenderer* holder)
{
    if (!frame || !WriteShowcaseClip() || !AddVideo(frame) || !AddPath(frame, holder))
        return false;
    // The template goes to the level's templates when the frame is in a level already.
    CGLevel* level = frame->PeekLevel();
    CGLevelFrame* templates = level ? level->PeekTemplatesFrame() : nullptr;
    return !templates || AddAppearTemplate(templates);
}

} // namespace sampledata
