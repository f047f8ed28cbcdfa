/*
 * A level object that plays a video clip as a textured rectangle. OpenVideo opens the file through
 * the video system using the renderer stored by SetDevices or by a record read, so the devices
 * must be set first; it then makes a system-memory frame texture and a default-pool draw texture.
 * Each Update takes the next decoded frame and copies it into the frame texture, rebuilding alpha
 * from a twin region when the clip carries it separately. It then uploads that texture into the
 * draw texture and pops the frame. Draw maps the draw texture through m_rcTexture onto m_rcOutput;
 * animation commands drive the clip, and a finished clip sets a report variable.
 */
#include "objects/video_object.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/log.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event_kinds.h"
#include "level/level_object_factory.h"
#include "core/record_fields.h"
#include "objects/object_events.h"
#include "objects/pulse_matrix.h"
#include "objects/report_variable.h"
#include "render/renderer.h"
#include "render/sound/snd_manager.h"
#include "render/texture.h"

namespace QX20 {

namespace {

using Self = CGVideoLevelObject;

// Visible, enabled and update-wanting; the constructor both sets these flags and offers them as
// available.
constexpr uint32_t kVideoFlags = kFlagVisible | kFlagEnable | kFlagWantTU;

// Property callbacks receive the object as CEditParams, and these helpers cast it back.
Self* AsVideo(CEditParams* self) { return static_cast<Self*>(self); }
const Self* AsVideo(const CEditParams* self) { return static_cast<const Self*>(self); }

// A member set as usual, then the clip opened again with it.
template <auto M>
bool SetAndReopen(CEditParams* self, const CEditParamDesc& d, const CEditParamValue& in)
{
    // The value is stored first, so a value that fails to store does not reopen the clip.
    if (!editparam_detail::SetMember<M>(self, d, in))
        return false;
    // These settings change how frames are read and how large the picture is, so the clip is
    // opened again.
    AsVideo(self)->OpenVideo();
    return true;
}

template <auto M>
bool SetAndApply(CEditParams* self, const CEditParamDesc& d, const CEditParamValue& in)
{
    if (!editparam_detail::SetMember<M>(self, d, in))
        return false;
    // Loop and speed go to the open clip without reopening it.
    AsVideo(self)->ApplyClipSettings();
    return true;
}

bool SetSpeed(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // The sign is dropped, so -2 is stored as 2; this setter always answers true.
    AsVideo(self)->m_fPlaybackSpeed = in.m_fValue < 0.0f ? -in.m_fValue : in.m_fValue;
    AsVideo(self)->ApplyClipSettings();
    return true;
}

// An edge a file gives as origin and extent, saturated: the sum may pass int's range.
int32_t FarEdge(int32_t origin, int32_t extent)
{
    // An origin of 2,000,000,000 with an extent of 500,000,000 exceeds int32 and comes back as
    // INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{origin} + extent, INT32_MIN, INT32_MAX));
}

bool GetFrameRect(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    const int32_t* r = AsVideo(self)->m_rcFrameRGB;
    // The region is stored as origin and size but shown as edges: {10, 20, 100, 50} reads as left
    // 10, top 20, right 110, bottom 70.
    out.SetIntRect({r[0], r[1], FarEdge(r[0], r[2]), FarEdge(r[1], r[3])});
    return true;
}

bool SetFrameRect(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    CEditIntRect rc;
    in.GetIntRect(rc);
    int32_t* r = AsVideo(self)->m_rcFrameRGB;
    r[0] = rc.left;
    r[1] = rc.top;
    // This is the inverse of GetFrameRect: right 110 and left 10 store a width of 100, and a right
    // edge left of the left edge stores a negative size.
    r[2] = static_cast<int32_t>(std::clamp<int64_t>(int64_t{rc.right} - rc.left, INT32_MIN, INT32_MAX));
    r[3] = static_cast<int32_t>(std::clamp<int64_t>(int64_t{rc.bottom} - rc.top, INT32_MIN, INT32_MAX));
    // The region decides the separate-alpha copy and the texture coordinates, so the clip reopens.
    AsVideo(self)->OpenVideo();
    return true;
}

bool SetVideoFile(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
{
    // Only a file-name value is accepted.
    if (in.m_nType != nEPT_FileName)
        return false;
    if (!editparam_detail::SetFileName<&Self::m_strVideoFile>(self, CEditParamDesc{}, in))
        return false;
    // A new file name closes the old clip and opens the new one.
    AsVideo(self)->OpenVideo();
    return true;
}

bool GetVideoSize(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    const VideoClipInfo& info = AsVideo(self)->GetClipInfo();
    CGString text;
    text.AppendInt(info.nWidth);
    text.Append(u" x ");
    text.AppendInt(info.nHeight);
    // A 640 x 480 clip shows "640 x 480;   {320 x 240}".
    text.Append(u";   {");
    text.AppendInt(info.nWidth / 2);
    text.Append(u" x ");
    text.AppendInt(info.nHeight / 2);
    text.Append(u"}");
    out.SetString(text.c_str());
    return true;
}

bool GetFrameCount(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetInt(AsVideo(self)->GetClipInfo().nFrames);
    return true;
}

bool GetDuration(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetFloat(AsVideo(self)->GetClipInfo().fDuration);
    return true;
}

bool GetFps(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
{
    out.SetInt(AsVideo(self)->GetClipInfo().nFrameRate);
    return true;
}

bool PressPlay(CEditParams* self, const CEditParamDesc&, const CEditParamValue&)
{
    // This acts on the clip directly, outside the command path, so m_blEndReported is left as it
    // is.
    return VideoClipPlay(AsVideo(self)->GetClip());
}

bool PressPause(CEditParams* self, const CEditParamDesc&, const CEditParamValue&)
{
    return VideoClipPause(AsVideo(self)->GetClip());
}

} // namespace

// Entries with a null setter are read-only, and entries with a null getter are buttons.
constinit const CEditParamDesc CGVideoLevelObject::s_arrEditParams[] = {
    EditParamGroup(u"Video Object"),
    PositionRow(),
    ScaleRow(),
    AngleRow(u"Rotation Angle Z"),
    EditParamColorWord<&Self::m_dwColor>(u"m_dwColor", u"Color"),
    EditParamCustom(u"m_blSeparateAlpha", nEPT_Bool, u"Separate Alpha",
                    &editparam_detail::GetMember<&Self::m_blSeparateAlpha>, &SetAndReopen<&Self::m_blSeparateAlpha>),
    EditParamCustom(u"m_blBottomAlphaPlace", nEPT_Bool, u"Bottom Alpha Place",
                    &editparam_detail::GetMember<&Self::m_blBottomAlphaPlace>,
                    &SetAndReopen<&Self::m_blBottomAlphaPlace>),
    EditParamCustom(u"m_rcFrameRGB", nEPT_IntRect, u"Frame RGB Rect", &GetFrameRect, &SetFrameRect),
    EditParamCustom(u"m_blVideoAlpha", nEPT_Bool, u"Video Alpha", &editparam_detail::GetMember<&Self::m_blVideoAlpha>,
                    &SetAndReopen<&Self::m_blVideoAlpha>),
    EditParamCustom(u"m_blLooped", nEPT_Bool, u"Loop", &editparam_detail::GetMember<&Self::m_blLooped>,
                    &SetAndApply<&Self::m_blLooped>),
    EditParamCustom(u"m_fPlaybackSpeed", nEPT_Float, u"Playback Speed",
                    &editparam_detail::GetMember<&Self::m_fPlaybackSpeed>, &SetSpeed),
    EditParam<&Self::m_rcOutput>(u"m_rcOutput", u"Output Rect"),
    EditParamCustom(u"m_strVideoFile", nEPT_FileName, u"Video File",
                    &editparam_detail::GetFileName<&Self::m_strVideoFile>, &SetVideoFile),
    EditParamCustom(u"m_strVideoFile_size", nEPT_String, u"Video size [Read Only]", &GetVideoSize, nullptr),
    EditParamCustom(u"m_nFramesCount", nEPT_Int, u"Frames Count [Read Only]", &GetFrameCount, nullptr),
    EditParamCustom(u"m_fDuration", nEPT_Float, u"Duration [Read Only]", &GetDuration, nullptr),
    EditParamCustom(u"m_nFPS", nEPT_Int, u"FPS [Read Only]", &GetFps, nullptr),
    EditParamCustom(u"cmpPlay", nEPT_Button, u"Play", nullptr, &PressPlay),
    EditParamCustom(u"cmpPause", nEPT_Button, u"Pause", nullptr, &PressPause),
    QX_EDIT_GROUP_END(u"Video Object"),
};
// This class's table links to the base object's parameters.
QX_DEFINE_EDIT_PARAMS(CGVideoLevelObject, &CGLevelObject::s_EditParams);

CGVideoLevelObject::CGVideoLevelObject() : CGPlacedLevelObject(u"video_", PulseAxes::XY)
{
    m_nCLSID = LOTID_Video;
    m_nFlags |= kVideoFlags;
    m_nAvailableFlags |= kVideoFlags;
    // Each video object holds a reference to the video system, which the destructor releases.
    VideoSystemAddRef();
}

CGVideoLevelObject::~CGVideoLevelObject()
{
    // The call is qualified so that this class's Clear closes the clip and drops the devices
    // before the video system reference is released.
    CGVideoLevelObject::Clear();
    VideoSystemRelease();
}

bool CGVideoLevelObject::IsClipPaused() const
{
    // The handle is checked for validity before it is asked anything.
    return m_Info.clip && VideoClipIsValid(m_Info.clip) && m_Info.clip->IsPaused();
}

// ---------------------------------------------------------------- the clip

void CGVideoLevelObject::PictureSize(uint32_t& width, uint32_t& height) const
{
    int32_t w = m_Info.nWidth, h = m_Info.nHeight;
    // Side by side, the picture is the left half; stacked, it is the top half. A 1280 x 720
    // side-by-side frame gives a 640 x 720 picture.
    if (m_blSeparateAlpha) {
        if (m_blBottomAlphaPlace)
            h /= 2;
        else
            w /= 2;
    }
    // A negative or zero size becomes 0.
    width = w > 0 ? static_cast<uint32_t>(w) : 0;
    height = h > 0 ? static_cast<uint32_t>(h) : 0;
}

bool CGVideoLevelObject::MakeDrawTexture(CQXRenderer* renderer)
{
    uint32_t width = 0, height = 0;
    PictureSize(width, height);
    CQXRTexture* made = renderer->CreateTexture(width, height, qxplat::D3DUSAGE_DYNAMIC, qxplat::D3DFMT_A8R8G8B8,
                                                qxplat::D3DPOOL_DEFAULT);
    // AssignRef takes its own reference, and the Release after it drops the creation reference, so
    // the slot's reference is the only one kept here.
    AssignRef(m_pDrawTexture, made);
    if (made)
        made->Release();
    if (!m_pDrawTexture)
        return false;
    CQXRTextureDesc desc;
    // The texture coordinates reach the far edge of the RGB region: a region at x 0 with width 600
    // on a 640-wide texture gives right 0.9375. If the description fails, the old coordinates
    // stay.
    if (SUCCEEDED(m_pDrawTexture->GetDesc(&desc)) && desc.Width > 0 && desc.Height > 0) {
        m_rcTexture.left = 0.0f;
        m_rcTexture.top = 0.0f;
        m_rcTexture.right = static_cast<float>(int64_t{m_rcFrameRGB[0]} + m_rcFrameRGB[2]) / static_cast<float>(desc.Width);
        m_rcTexture.bottom = static_cast<float>(int64_t{m_rcFrameRGB[1]} + m_rcFrameRGB[3]) / static_cast<float>(desc.Height);
    }
    // The new texture is zeroed so it shows no leftover memory before the first frame.
    renderer->FillTexture(m_pDrawTexture, 0);
    return true;
}

void CGVideoLevelObject::CloseVideo()
{
    // The textures are released before the clip is closed, and the end flag is reset so a reopened
    // clip can report again.
    m_rcTexture = CGRect{};
    AssignRef<CQXRTexture>(m_pFrameTexture, nullptr);
    AssignRef<CQXRTexture>(m_pDrawTexture, nullptr);
    if (m_Info.clip && VideoClipIsValid(m_Info.clip))
        VideoClipClose(m_Info.clip);
    m_Info = VideoClipInfo{};
    m_blEndReported = false;
}

void CGVideoLevelObject::ApplyClipSettings()
{
    // Without an open clip there is nothing to set; OpenVideo calls this again once a clip is
    // open.
    if (!m_Info.clip || !VideoClipIsValid(m_Info.clip))
        return;
    m_Info.clip->SetAutoRestart(m_blLooped);
    m_Info.clip->SetPlaybackSpeed(m_fPlaybackSpeed);
}

bool CGVideoLevelObject::OpenVideo()
{
    // Closing first means any failure below leaves the object with no clip and no textures.
    CloseVideo();
    // The clip cannot open without a renderer, so SetDevices or a read record must come first.
    if (!m_pRenderer || !m_strVideoFile.HasText())
        return false;
    // The renderer's data folder is made current before the file name is handed to the video
    // system.
    m_pRenderer->SetDataFolder();
    if (!VideoClipOpen(&m_Info, m_strVideoFile.c_str(), m_blVideoAlpha)) {
        // The object then shows its bare rectangle: say why.
        WriteLogLine(nullptr, u"The video <%s> could not be opened", m_strVideoFile.c_str());
        return false;
    }
    // A clip always opens paused; loading or a command starts it.
    VideoClipPause(m_Info.clip);
    uint32_t width = 0, height = 0;
    PictureSize(width, height);
    // Decoded pixels are written into this system-memory frame texture; the default-pool draw
    // texture is what gets drawn, and UpdateTexture fills it from this one.
    CQXRTexture* frame = m_pRenderer->CreateTexture(width, height, qxplat::D3DUSAGE_DYNAMIC,
                                                    qxplat::D3DFMT_A8R8G8B8, qxplat::D3DPOOL_SYSTEMMEM);
    AssignRef(m_pFrameTexture, frame);
    if (frame)
        frame->Release();
    // Texture creation failures are not reported: OpenVideo still answers true, and Update skips
    // frames while a texture is missing.
    MakeDrawTexture(m_pRenderer);
    ApplyClipSettings();
    return true;
}

// ---------------------------------------------------------------- tick

int CGVideoLevelObject::Update(int32_t stamp, float dt)
{
    const int handled = CGLevelObject::Update(stamp, dt);
    // A nonzero answer from the base update ends the tick here, and no frame is taken.
    if (handled || !m_pFrameTexture || !m_pDrawTexture)
        return handled;
    VideoClipHandle clip = m_Info.clip;
    if (!clip)
        return handled;
    VideoFrameInfo frame;
    if (VideoClipGetFrame(clip, &frame)) {
        if (frame.pPixels && frame.nWidth > 0 && frame.nHeight > 0 && m_pRenderer) {
            // Frames carry 4 bytes per pixel with video alpha and 3 without; the stride is in
            // pixels, so a 1280-pixel stride at 3 bytes gives a 3840-byte pitch.
            const int bytes = m_blVideoAlpha ? 4 : 3;
            const uint32_t pitch = static_cast<uint32_t>(frame.nStride) * static_cast<uint32_t>(bytes);
            bool copied = false;
            if (m_blSeparateAlpha) {
                copied = CopySeparateAlpha(frame, bytes);
            } else {
                CQXRPixelSource source;
                source.texture = m_pFrameTexture;
                source.pixels = frame.pPixels;
                source.format = m_blVideoAlpha ? qxplat::D3DFMT_A8R8G8B8 : qxplat::D3DFMT_R8G8B8;
                source.pitch = pitch;
                const qxplat::RECT rect{0, 0, frame.nWidth, frame.nHeight};
                copied = m_pRenderer->CopyPixelsToTexture(source, rect, &rect);
            }
            // The upload to the draw texture happens only after a successful copy.
            if (copied)
                m_pRenderer->UpdateTexture(m_pDrawTexture, m_pFrameTexture);
        }
        // The frame is popped whether or not its pixels could be used, so the clip keeps
        // advancing.
        VideoClipPopFrame(clip);
    }
    // The end is reported only for an object that is in a frame.
    if (VideoClipIsDone(clip) && GetLevelFrame() && !m_blEndReported) {
        // A looping clip that reports its end may report it again at its next end.
        if (!m_blLooped)
            m_blEndReported = true;
        // Sets this object's video-end report variable to true.
        SetReportVariable(this, kReportOnVideoEnd, true);
    }
    return handled;
}

bool CGVideoLevelObject::CopySeparateAlpha(const VideoFrameInfo& frame, int bytes)
{
    // The region comes from the file: it must lie inside the picture, and its
    // alpha twin inside the frame, before a byte is read.
    uint32_t width = 0, height = 0;
    PictureSize(width, height);
    const int64_t x = m_rcFrameRGB[0], y = m_rcFrameRGB[1], w = m_rcFrameRGB[2], h = m_rcFrameRGB[3];
    // A 1280 x 720 side-by-side frame has a 640 x 720 picture. Region (0, 0, 640, 720) passes, but
    // (10, 0, 640, 720) fails because 10 + 640 = 650 exceeds 640.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width || y + h > height)
        return false;
    // The alpha twin sits one picture width to the right, or one picture height below when it is
    // placed at the bottom.
    const int64_t alphaX = m_blBottomAlphaPlace ? 0 : width;
    const int64_t alphaY = m_blBottomAlphaPlace ? height : 0;
    // With region (0, 0, 640, 720) and alpha to the right, 0 + 640 + 640 = 1280 must fit the frame
    // width; a stride below the width is refused as well.
    if (x + w + alphaX > frame.nWidth || y + h + alphaY > frame.nHeight || frame.nStride < frame.nWidth)
        return false;
    // The buffer is kept between frames and resized to the region's w x h pixels.
    m_arrPixels.resize(static_cast<size_t>(w * h));
    const size_t pitch = static_cast<size_t>(frame.nStride) * static_cast<size_t>(bytes);
    for (int64_t row = 0; row < h; ++row) {
        // Each row starts y + row pitches down and x pixels across, and the alpha pointer is the
        // same pixel moved by the twin offset.
        const uint8_t* color = frame.pPixels + static_cast<size_t>(y + row) * pitch + static_cast<size_t>(x) * bytes;
        const uint8_t* alpha = color + static_cast<size_t>(alphaY) * pitch + static_cast<size_t>(alphaX) * bytes;
        uint32_t* out = m_arrPixels.data() + row * w;
        // Colour bytes 2, 1 and 0 fill bits 16, 8 and 0 of the word, and the first byte of the
        // twin pixel becomes its top byte.
        for (int64_t i = 0; i < w; ++i, color += bytes, alpha += bytes)
            out[i] = uint32_t(alpha[0]) << 24 | uint32_t(color[2]) << 16 | uint32_t(color[1]) << 8 | color[0];
    }
    CQXRPixelSource source;
    source.texture = m_pFrameTexture;
    source.pixels = m_arrPixels.data();
    source.format = qxplat::D3DFMT_A8R8G8B8;
    // The packed buffer has no padding, at 4 bytes per region pixel.
    source.pitch = static_cast<uint32_t>(w * 4);
    const qxplat::RECT from{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    // The packed region lands at its own place in the frame texture, so the rest of that texture
    // keeps its last contents.
    const qxplat::RECT to{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + w),
                          static_cast<int32_t>(y + h)};
    return m_pRenderer->CopyPixelsToTexture(source, from, &to);
}

// ---------------------------------------------------------------- commands

void CGVideoLevelObject::OnEvent(CGEvent* event)
{
    // Only animation events that OwnEventKind hands over take effect, and only while a clip is
    // open.
    auto* anim = OwnEventKind<CGAnimationEvent>(this, event, EGLEID_AnimationEvent);
    VideoClipHandle clip = m_Info.clip;
    if (!anim || !clip)
        return;
    switch (anim->m_nCmdID) {
    case GAnim_Cmd_Play:
        VideoClipPlay(clip);
        break;
    case GAnim_Cmd_Stop:
        VideoClipStop(clip);
        // Stop and both resets clear the end flag so the next end is reported again; pause and
        // play keep it.
        m_blEndReported = false;
        break;
    case GAnim_Cmd_Pause:
        VideoClipPause(clip);
        break;
    case GAnim_Cmd_Reset:
        VideoClipRewind(clip);
        m_blEndReported = false;
        break;
    case GAnim_Cmd_ResetAndPlay:
        VideoClipStop(clip);
        VideoClipRewind(clip);
        VideoClipPlay(clip);
        m_blEndReported = false;
        break;
    default:
        // Other commands leave the event unprocessed.
        return;
    }
    event->SetProcessed(true);
}

bool CGVideoLevelObject::CollectEventNames(CGStringArray& list)
{
    CGLevelObject::CollectEventNames(list);
    // Adds the name of the report variable that is set when the clip ends, built from the object's
    // id.
    list.Add(MakeReportVariableName(m_strID.c_str(), kReportOnVideoEnd).c_str());
    // Answers whether any name was collected, including the base names.
    return list.GetCount() > 0;
}

// ---------------------------------------------------------------- placement and drawing

bool CGVideoLevelObject::Draw(CQXRenderer* renderer)
{
    if (!renderer)
        return false;
    const CGMatrix local = GetLocalMatrix(1.0f);
    renderer->PushTransform();
    renderer->MultWorldTransform(local);
    const uint32_t color = ScaleColorAlpha(m_dwColor, GetWorldAlpha());
    renderer->ApplyTransforms();
    // Without a draw texture, the rectangle is still drawn with a null texture.
    const HRESULT hr = renderer->DrawTexturedRect(m_pDrawTexture ? m_pDrawTexture->GetD3DTexture() : nullptr,
                                                  m_rcOutput, color, m_rcTexture);
    renderer->PopTransform();
    // Draw's result is the result of the textured-rectangle call.
    return SUCCEEDED(hr);
}

bool CGVideoLevelObject::HitTest(float x, float y, float* depth)
{
    CGRect rc = m_rcOutput;
    rc.Transform(BuildLocalTransform(m_vPos, m_vScale, m_fAngleZ));
    // Depth is written even when the point misses.
    if (depth)
        *depth = m_vPos.z;
    // Points on the edges count as inside.
    return rc.left <= x && x <= rc.right && rc.top <= y && y <= rc.bottom;
}

bool CGVideoLevelObject::GetBoundingRect(CGRect& rect, bool world)
{
    rect = MovedByPosition(m_rcOutput, world);
    return true;
}

// ---------------------------------------------------------------- devices

void CGVideoLevelObject::SetDevices(CQXRenderer* renderer, CGSndManager* soundManager)
{
    // Both are counted; OpenVideo needs the renderer.
    AssignRef(m_pRenderer, renderer);
    AssignRef(m_pSndManager, soundManager);
}

void CGVideoLevelObject::OnReleaseResources(CQXRenderer*, EDXResourceType type)
{
    // A pure resource release drops only the default-pool draw texture; the system-memory frame
    // texture and the clip stay.
    if (type == nEDXRT_Pure)
        AssignRef<CQXRTexture>(m_pDrawTexture, nullptr);
}

void CGVideoLevelObject::OnCreateResources(CQXRenderer* renderer, EDXResourceType type)
{
    // Only a lost draw texture of an open clip is rebuilt.
    if (type != nEDXRT_Pure || !renderer || !m_Info.clip || m_pDrawTexture)
        return;
    // The last frame stays in the system-memory copy: it is shown again at
    // once, or a paused or ended clip, which brings no next frame, stays black.
    if (MakeDrawTexture(renderer) && m_pFrameTexture && m_pFrameTexture->GetD3DTexture()) {
        // The copy moves only what changed since the last one: all of it, this time.
        m_pFrameTexture->GetD3DTexture()->AddDirtyRect(nullptr);
        renderer->UpdateTexture(m_pDrawTexture, m_pFrameTexture);
    }
}

void CGVideoLevelObject::CreateDeviceResources(CQXRenderer* renderer, CGSndManager*)
{
    // With an open clip only the draw texture is remade; otherwise the clip is opened, which needs
    // the devices to be set.
    if (m_Info.clip)
        OnCreateResources(renderer, nEDXRT_Pure);
    else
        OpenVideo();
}

// ---------------------------------------------------------------- life

CGLevelObject* CGVideoLevelObject::Clone() const
{
    // An allocation failure yields null rather than throwing.
    auto* clone = new (std::nothrow) CGVideoLevelObject();
    if (!clone)
        return nullptr;
    clone->CopyCommonProperties(this);
    clone->ClonePlacement(*this);
    clone->m_rcOutput = m_rcOutput;
    clone->m_dwColor = m_dwColor;
    clone->m_blVideoAlpha = m_blVideoAlpha;
    clone->m_blLooped = m_blLooped;
    clone->m_fPlaybackSpeed = m_fPlaybackSpeed;
    clone->m_blSeparateAlpha = m_blSeparateAlpha;
    clone->m_blBottomAlphaPlace = m_blBottomAlphaPlace;
    for (int i = 0; i < 4; ++i)
        clone->m_rcFrameRGB[i] = m_rcFrameRGB[i];
    clone->m_strVideoFile = m_strVideoFile;
    // The clone shares the devices and opens its own clip of the same file, which starts paused
    // whatever the original is doing.
    clone->SetDevices(m_pRenderer, m_pSndManager);
    clone->OpenVideo();
    return clone;
}

void CGVideoLevelObject::Clear()
{
    // The default output is 256 by 400, centred on the origin.
    m_rcOutput = CGRect{-128.0f, -200.0f, 128.0f, 200.0f, 0.0f};
    for (int32_t& v : m_rcFrameRGB)
        v = 0;
    m_nFlags |= kFlagVisible;
    m_blVideoAlpha = false;
    m_fPlaybackSpeed = 1.0f;
    m_blLooped = true;
    // The clip is closed before the devices are dropped.
    CloseVideo();
    AssignRef<CQXRenderer>(m_pRenderer, nullptr);
    AssignRef<CGSndManager>(m_pSndManager, nullptr);
    // The placement base clears last.
    CGPlacedLevelObject::Clear();
}

bool CGVideoLevelObject::Serialize(CGRecord& r)
{
    // A read clip opens on the devices of its read.
    if (r.IsReading())
        SetDevices(r.Renderer(), r.SoundManager());
    if (!CGLevelObject::Serialize(r))
        return false;
    int32_t version = kRecordVersion;
    // Records below version 1 are refused, and the version decides whether the paused word
    // follows.
    if (!r.Version(version, kRecordVersion, 1))
        return false;
    SerializePlacement(r);
    r.UInt32(m_dwColor);
    r.Bool8(m_blVideoAlpha);
    r.Bool8(m_blLooped);
    r.Float(m_fPlaybackSpeed);
    r.Bool8(m_blSeparateAlpha);
    r.Bool8(m_blBottomAlphaPlace);
    // The output rect goes through a plain five-float block and is read back into the member only
    // after the record succeeds.
    float rect[5] = {m_rcOutput.left, m_rcOutput.top, m_rcOutput.right, m_rcOutput.bottom, m_rcOutput.z};
    r.Bytes(rect, sizeof(rect));
    // The frame region is stored as its four raw int32 values, origin then size.
    r.Bytes(m_rcFrameRGB, sizeof(m_rcFrameRGB));
    r.String(m_strVideoFile);
    // An old record has no word: its clip stays paused until a play command.
    bool paused = r.IsWriting() ? IsClipPaused() : true;
    if (version >= 2)
        r.Bool8(paused);
    // Writing ends here, and a failed read leaves the output rect and the clip untouched.
    if (!r.Ok() || r.IsWriting())
        return r.Ok();
    m_rcOutput.Set(rect[0], rect[1], rect[2], rect[3], rect[4]);
    // A read clip reopens paused and resumes only if the record says it was playing; a clip that
    // fails to open still leaves Serialize answering true.
    if (OpenVideo() && !paused && VideoClipIsValid(m_Info.clip))
        m_Info.clip->Play();
    return true;
}

} // namespace QX20
