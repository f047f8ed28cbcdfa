#pragma once
// Plays an Ogg Theora clip in a scene as a textured rectangle. Each decoded
// frame is copied into a system-memory texture (optionally taking its alpha
// from the other half of the frame) and moved to a drawable default-pool
// texture, which is the one resource a lost device takes away. Animation
// commands play, pause, stop and rewind the clip; a non-looping clip reports
// its end once through the frame variable named after the object.

#include <cstdint>
#include <vector>

#include "core/math.h"
#include "core/string.h"
#include "level/level_object.h"
#include "objects/placed_object.h"
#include "render/video/video_system.h"

namespace QX20 {

class CQXRTexture;

class CGVideoLevelObject : public CGPlacedLevelObject {
public:
    static constexpr int32_t kRecordVersion = 2;

    CGVideoLevelObject();
    ~CGVideoLevelObject() override;

    int GetClassID() const override { return 1051; }
    void OnEvent(CGEvent* event) override;
    bool CollectEventNames(CGStringArray& list) override;
    // The parent's: the clip's own placement stays out of it.
    void GetWorldTransform(CGMatrix& out) const override { CGLevelObject::GetWorldTransform(out); }
    void Clear() override;
    // As given: a clip takes no drag offset.
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGLevelObject* Clone() const override;
    // Keeps references to both, letting the old ones go.
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    float GetRealZ() const override { return m_vPos.z; }
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    bool Serialize(CGRecord& r) override;

    // Lets go of the textures and the clip.
    virtual void CloseVideo();
    // The looping switch and the speed, given to the clip held.
    virtual void ApplyClipSettings();
    // Opens the file's clip paused with its two textures; false when there is
    // no renderer, no file name or no clip.
    virtual bool OpenVideo();

    VideoClipHandle GetClip() const { return m_Info.clip; }
    const VideoClipInfo& GetClipInfo() const { return m_Info; }
    CQXRTexture* GetFrameTexture() const { return m_pFrameTexture; }
    CQXRTexture* GetDrawTexture() const { return m_pDrawTexture; }
    const CGRect& GetTextureRect() const { return m_rcTexture; }
    bool IsEndReported() const { return m_blEndReported; }
    // The held clip is registered and paused.
    bool IsClipPaused() const;

    bool m_blVideoAlpha = false;
    bool m_blSeparateAlpha = false;
    bool m_blBottomAlphaPlace = false;
    bool m_blLooped = true;
    float m_fPlaybackSpeed = 1.0f;
    uint32_t m_dwColor = 0xFFFFFFFF;
    CGString m_strVideoFile;
    CGRect m_rcOutput{-128.0f, -200.0f, 128.0f, 200.0f, 0.0f};
    // x, y, width and height of the picture inside the frame.
    int32_t m_rcFrameRGB[4] = {0, 0, 0, 0};

    QX_DECLARE_EDIT_PARAMS();

private:
    // The picture's size: the frame, without its alpha half.
    void PictureSize(uint32_t& width, uint32_t& height) const;
    // The drawable texture of the picture's size, its texture rectangle and a transparent fill.
    bool MakeDrawTexture(CQXRenderer* renderer);
    // The picture region with its alpha from the frame's other half, into the frame texture.
    bool CopySeparateAlpha(const VideoFrameInfo& frame, int bytes);

    bool m_blEndReported = false;
    CQXRenderer* m_pRenderer = nullptr;    // counted
    CGSndManager* m_pSndManager = nullptr;  // counted
    CGRect m_rcTexture;
    CQXRTexture* m_pFrameTexture = nullptr;  // counted
    CQXRTexture* m_pDrawTexture = nullptr;   // counted
    VideoClipInfo m_Info;
    std::vector<uint32_t> m_arrPixels;  // the composed picture, kept between frames
};

} // namespace QX20
