/*
 * Plays a video clip as a transformed movie layer. CreateDeviceResources closes any old clip,
 * opens the named file, and makes a system-memory staging texture and a dynamic display texture at
 * the clip's size. Update copies each decoded frame into the staging texture, pushes it to the
 * display texture and pops the frame. Drawing maps only the clip's share of the display texture,
 * given by m_fU and m_fV, into the output rectangle. On device loss only the display texture is
 * released and rebuilt. Editor parameters reopen the clip when the file name changes and send
 * play, stop, pause and rewind commands.
 */
#include <new>
#include <string>

#include "core/record.h"
#include "core/record_fields.h"
#include "movie/movie_media_layers.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace QX20 {

// Static callbacks for the edit-parameter table. Each one casts the CEditParams pointer it
// receives to the layer.
struct VideoLayerParams {
    static CGVideoMovieLayer* Layer(CEditParams* self) { return static_cast<CGVideoMovieLayer*>(self); }
    static const CGVideoMovieLayer* Layer(const CEditParams* self) { return static_cast<const CGVideoMovieLayer*>(self); }

    static bool SetFile(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        // Assigning a file name reopens at once, so the old clip and its textures are dropped even
        // if the new file fails to open.
        Layer(self)->m_strVideoFile.Assign(in.m_strValue.c_str());
        Layer(self)->ReopenClip();
        return true;
    }
    static bool SetCommand(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        // Returns false when no clip is open, although the command value is still stored.
        return Layer(self)->RunCommand(in.m_nValue);
    }
    static bool GetSize(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        const VideoClipInfo& info = Layer(self)->m_Info;
        // A clip of 640 by 480 shows as the text "640 x 480".
        const std::u16string text = AsciiToWide(std::to_string(info.nWidth) + " x " + std::to_string(info.nHeight));
        out.SetString(text.c_str());
        return true;
    }
    static bool GetFrames(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetInt(Layer(self)->m_Info.nFrames);
        return true;
    }
    static bool GetDuration(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetFloat(Layer(self)->m_Info.fDuration);
        return true;
    }
    static bool GetFps(const CEditParams* self, const CEditParamDesc&, CEditParamValue& out)
    {
        out.SetInt(Layer(self)->m_Info.nFrameRate);
        return true;
    }

private:
    // Each byte is widened to one char16_t. That holds for the digits and " x " built above.
    static std::u16string AsciiToWide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
};

// Entries with a null setter are read-only views of the clip's info. The command entry is
// controllable, so controllers can send it commands.
constinit const CEditParamDesc CGVideoMovieLayer::s_arrEditParams[] = {
    EditParamGroup(u"Video Movie Layer"),
    QX_MOVIE_TRANSFORM_PARAMS(CGVideoMovieLayer),
    EditParamColorWord<&CGVideoMovieLayer::m_dwColor>(u"m_dwColor", u"Color"),
    EditParam<&CGVideoMovieLayer::m_rcOutput>(u"m_rcOutput", u"Output Rect"),
    EditParamFileName<&CGVideoMovieLayer::m_strVideoFile>(u"m_strVideoFile", u"Video File", nullptr)
        .WithSet(&VideoLayerParams::SetFile),
    EditParamCustom(u"m_strVideoFile_size", nEPT_String, u"Video size [Read Only]", &VideoLayerParams::GetSize,
                    nullptr),
    EditParamCustom(u"m_nFramesCount", nEPT_Int, u"Frames Count [Read Only]", &VideoLayerParams::GetFrames, nullptr),
    EditParamCustom(u"m_fDuration", nEPT_Float, u"Duration [Read Only]", &VideoLayerParams::GetDuration, nullptr),
    EditParamCustom(u"m_nFPS", nEPT_Int, u"FPS [Read Only]", &VideoLayerParams::GetFps, nullptr),
    EditParamEnum<&CGVideoMovieLayer::m_nCmdCtrlInput>(u"cmdCtrlInput", u"Ctrl command", &kMovieLayerCmdTable)
        .WithSet(&VideoLayerParams::SetCommand)
        .Controllable(),
    QX_EDIT_GROUP_END(u"Video Movie Layer"),
};
QX_DEFINE_EDIT_PARAMS(CGVideoMovieLayer, &CGMovieLayer::s_EditParams);

// Gives the fraction of the texture the clip covers. A 640x480 clip in a 1024x512 texture gives u
// 0.625 and v 0.9375. A zero texture size gives 0 instead of dividing.
void VideoTextureExtent(int32_t clipWidth, int32_t clipHeight, uint32_t textureWidth, uint32_t textureHeight,
                        float& u, float& v)
{
    u = textureWidth > 0 ? static_cast<float>(clipWidth) / static_cast<float>(textureWidth) : 0.0f;
    v = textureHeight > 0 ? static_cast<float>(clipHeight) / static_cast<float>(textureHeight) : 0.0f;
}

// The video system reference taken here is released in the destructor only after the clip is
// closed.
CGVideoMovieLayer::CGVideoMovieLayer() : CGTransformMovieLayer(nMLK_Video) { VideoSystemAddRef(); }

CGVideoMovieLayer::~CGVideoMovieLayer()
{
    CloseClip();
    VideoSystemRelease();
}

// A float-typed value under the command name is a seek position, not a command. It returns true
// even when no clip is open. Integer commands and every other parameter go on to the base class.
bool CGVideoMovieLayer::SetParamValue(const char16_t* name, const CEditParamValue& value)
{
    // The command keys' seek keeps the clip in step with the chunk's time.
    if (name && value.m_nType == nEPT_Float && CGString(u"cmdCtrlInput").Equals(name)) {
        if (VideoClipIsValid(m_Info.clip))
            VideoClipSeek(m_Info.clip, value.m_fValue);
        return true;
    }
    return CGTransformMovieLayer::SetParamValue(name, value);
}

bool CGVideoMovieLayer::RunCommand(int32_t cmd)
{
    // The command is stored first so the editor shows it even when there is no clip. Unknown
    // commands do nothing but still return true.
    m_nCmdCtrlInput = cmd;
    if (!m_Info.clip)
        return false;
    switch (cmd) {
    case nMLC_Play:
        VideoClipPlay(m_Info.clip);
        break;
    case nMLC_Stop:
        VideoClipStop(m_Info.clip);
        break;
    case nMLC_Pause:
        VideoClipPause(m_Info.clip);
        break;
    case nMLC_Reset:
        VideoClipRewind(m_Info.clip);
        break;
    default:
        break;
    }
    return true;
}

void CGVideoMovieLayer::CloseClip()
{
    // The extents and both textures are cleared before the clip is closed. Resetting m_Info
    // afterwards leaves m_Info.clip null, which Update and OnCreateResources check.
    m_fU = m_fV = 0.0f;
    ReleaseAndNull(m_pStaging);
    ReleaseAndNull(m_pDisplay);
    if (GetVideoManager() && VideoClipIsValid(m_Info.clip))
        VideoClipClose(m_Info.clip);
    m_Info = VideoClipInfo{};
}

bool CGVideoMovieLayer::ReopenClip()
{
    // Adopt takes over the reference GetMovieRenderer returns, so it is released when the function
    // ends. Without a renderer the reopen fails.
    const CRefPtr<CQXRenderer> renderer = CRefPtr<CQXRenderer>::Adopt(GetMovieRenderer());
    return renderer && CreateDeviceResources(renderer.Get());
}

void CGVideoMovieLayer::Clear()
{
    CloseClip();
    CGMovieLayer::Clear();
}

CGVideoMovieLayer* CGVideoMovieLayer::Clone() const
{
    // NewTransformClone copies the transform part, and the lines below copy the layer's own
    // fields. The clone fails with nullptr if it cannot be made.
    auto* copy = NewTransformClone<CGVideoMovieLayer>(*this);
    if (!copy)
        return nullptr;
    copy->m_nCmdCtrlInput = m_nCmdCtrlInput;
    copy->m_dwColor = m_dwColor;
    copy->m_strVideoFile.Assign(m_strVideoFile.c_str());
    copy->m_rcOutput = m_rcOutput;
    // The copy plays a clip of its own.
    copy->ReopenClip();
    return copy;
}

bool CGVideoMovieLayer::MakeDisplayTexture(CQXRenderer* renderer)
{
    // The display texture lives in the default pool, which is why OnReleaseResources and
    // OnCreateResources handle it separately from the staging texture.
    ReleaseAndNull(m_pDisplay);
    m_pDisplay = renderer->CreateTexture(static_cast<uint32_t>(m_Info.nWidth), static_cast<uint32_t>(m_Info.nHeight),
                                         qxplat::D3DUSAGE_DYNAMIC, qxplat::D3DFMT_A8R8G8B8, qxplat::D3DPOOL_DEFAULT);
    if (!m_pDisplay)
        return false;
    CQXRTextureDesc desc;
    // If the description cannot be read, m_fU and m_fV keep their previous values.
    if (SUCCEEDED(m_pDisplay->GetDesc(&desc)))
        VideoTextureExtent(m_Info.nWidth, m_Info.nHeight, desc.Width, desc.Height, m_fU, m_fV);
    // Transparent black until the first frame comes.
    renderer->FillTexture(m_pDisplay, 0);
    return true;
}

bool CGVideoMovieLayer::CreateDeviceResources(CQXRenderer* renderer)
{
    // Closing first means any failure below leaves the layer with no clip and no textures.
    CloseClip();
    if (!renderer)
        return false;
    renderer->SetDataFolder();
    if (!m_strVideoFile.HasText())
        return false;
    // A new clip plays from its start at once: the chunk's command keys pause it when they mean to.
    if (!VideoClipOpen(&m_Info, m_strVideoFile.c_str(), false) || !m_Info.clip) {
        // A failed open may have filled part of the info, so it is wiped.
        m_Info = VideoClipInfo{};
        return false;
    }
    // The staging texture is in system memory and so survives device loss. It receives the
    // CPU-side pixels of each frame.
    m_pStaging = renderer->CreateTexture(static_cast<uint32_t>(m_Info.nWidth), static_cast<uint32_t>(m_Info.nHeight),
                                         qxplat::D3DUSAGE_DYNAMIC, qxplat::D3DFMT_A8R8G8B8, qxplat::D3DPOOL_SYSTEMMEM);
    // The display texture's result is ignored, so the open still counts as a success. Without that
    // texture Update skips its work and Draw passes a null texture.
    MakeDisplayTexture(renderer);
    return true;
}

void CGVideoMovieLayer::OnReleaseResources(CQXRenderer*, EDXResourceType kind)
{
    // Only default-pool resources are dropped; the staging texture and the clip stay.
    if (kind == nEDXRT_Pure)
        ReleaseAndNull(m_pDisplay);
}

void CGVideoMovieLayer::OnCreateResources(CQXRenderer* renderer, EDXResourceType kind)
{
    // The display texture is rebuilt only while a clip is open and none exists yet.
    if (kind == nEDXRT_Pure && renderer && !m_pDisplay && m_Info.clip)
        MakeDisplayTexture(renderer);
}

void CGVideoMovieLayer::Update(float)
{
    if (!m_pStaging || !m_pDisplay || !m_Info.clip)
        return;
    VideoFrameInfo frame;
    if (!VideoClipGetFrame(m_Info.clip, &frame))
        return;
    const CRefPtr<CQXRenderer> renderer = CRefPtr<CQXRenderer>::Adopt(GetMovieRenderer());
    // Frames arrive as 24-bit RGB, so the pitch is the stride in pixels times 3. A stride of 640
    // gives 1920 bytes. The display texture is updated only when the copy succeeds.
    if (frame.pPixels && frame.nWidth > 0 && frame.nHeight > 0 && renderer) {
        CQXRPixelSource source;
        source.texture = m_pStaging;
        source.pixels = frame.pPixels;
        source.format = qxplat::D3DFMT_R8G8B8;
        source.pitch = static_cast<uint32_t>(frame.nStride) * 3u;
        const qxplat::RECT rect{0, 0, frame.nWidth, frame.nHeight};
        if (renderer->CopyPixelsToTexture(source, rect, &rect))
            renderer->UpdateTexture(m_pDisplay, m_pStaging);
    }
    // The frame is popped even when the copy was skipped, so the clip's frame queue keeps moving.
    if (VideoClipIsValid(m_Info.clip))
        VideoClipPopFrame(m_Info.clip);
}

bool CGVideoMovieLayer::DrawContentIn(CQXRenderer* renderer, const CGRect* rect)
{
    // A missing clip or texture still draws the bare rectangle.
    if (!renderer || m_nVisible == 0 || GetAlpha() < kMovieMinAlpha)
        return false;
    // Every successful path reaches EndMediaDraw, which pairs with this call.
    BeginMediaDraw(renderer, GetLocalMatrix(), m_blViewportSpace, rect);
    // The own alpha only: a parent's fade hides the picture but does not dim it.
    const uint32_t color = ScaleColorAlpha(m_dwColor, m_fAlpha);
    renderer->ApplyTransforms();
    // Limiting the texture coordinates to the extents keeps the unused padding of the texture off
    // the screen.
    const CGRect uv{0.0f, 0.0f, m_fU, m_fV, 0.0f};
    const HRESULT hr =
        renderer->DrawTexturedRect(m_pDisplay ? m_pDisplay->GetD3DTexture() : nullptr, m_rcOutput, color, uv);
    EndMediaDraw(renderer, rect);
    // Success follows the HRESULT convention that non-negative values mean success.
    return hr >= 0;
}

bool CGVideoMovieLayer::Draw(CQXRenderer* renderer) { return DrawContentIn(renderer, nullptr); }

bool CGVideoMovieLayer::DrawInRect(CQXRenderer* renderer, const CGRect& rect) { return DrawContentIn(renderer, &rect); }

// Record order: base layer data, version int, transform, output rect as five floats, then the file
// name.
bool CGVideoMovieLayer::Serialize(CGRecord& r)
{
    if (!CGMovieLayer::Serialize(r))
        return false;
    // The version is read and every field follows whatever it says.
    int32_t version = kVersion;
    if (!r.Int32(version) || !SerializeTransform(r))
        return false;
    RectAsFiveFloats(r, m_rcOutput);
    if (!r.String(m_strVideoFile))
        return false;
    // The name from data is checked by the clip opener (it must stay inside the data folders).
    if (r.IsReading())
        CreateDeviceResources(r.Renderer());
    return r.Ok();
}

CGRect CGVideoMovieLayer::OutputBounds() const
{
    CGMatrix world;
    GetWorldTransform(world);
    // The output rect is moved by the world transform, so hit tests and bounds use screen
    // placement.
    CGRect out = m_rcOutput;
    out.Transform(world);
    return out;
}

bool CGVideoMovieLayer::HitTest(float x, float y, float*)
{
    const CGRect area = OutputBounds();
    // Edges count as inside. The depth pointer is not written.
    return x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
}

bool CGVideoMovieLayer::GetBoundingRect(CGRect& out) const
{
    out = OutputBounds();
    return true;
}

} // namespace QX20
