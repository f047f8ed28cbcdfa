#pragma once
// The media layers of a movie chunk: one particle system, one sprite
// animation, one video clip. Each carries the transform block and the
// command word "cmdCtrlInput", through which the command key controller
// starts, stops, pauses and rewinds the content at given times (and seeks a
// clip with a float).

#include <cstdint>

#include "core/string.h"
#include "movie/movie_layer.h"
#include "render/video/video_system.h"

namespace QX20 {

class CParticleSystem;
class CGSpriteAnimation;
class CQXRTexture;
struct CEditEnumTable;
struct CQXRTextureDesc;

// The command word's values.
enum EMovieLayerCmd : int32_t {
    nMLC_Play = 1,
    nMLC_Stop = 2,
    nMLC_Pause = 3,
    nMLC_Reverse = 4,
    nMLC_Forward = 5,
    nMLC_Reset = 6,
};

// "Cmd_Play" ... "Cmd_Reset": the layers' command word and the command keys.
extern const CEditEnumTable kMovieLayerCmdTable;

// The media kinds' drawing: pushes the transforms and puts the local matrix
// m multiplied onto the world or, in a target rectangle (rect not null) for a
// viewport-space layer, the rectangle's own orthographic space with m alone
// as the world. Unlike the general rule, without a rectangle the camera
// always applies. EndMediaDraw pops what BeginMediaDraw pushed.
void BeginMediaDraw(CQXRenderer* renderer, const CGMatrix& m, bool viewportSpace, const CGRect* rect);
void EndMediaDraw(CQXRenderer* renderer, const CGRect* rect);

class CGPSMovieLayer : public CGTransformMovieLayer {
public:
    static constexpr int kClassID = 524;
    static constexpr int32_t kVersion = 2;

    CGPSMovieLayer() : CGTransformMovieLayer(nMLK_ParticleSystem) {}
    ~CGPSMovieLayer() override;

    int GetClassID() const override { return kClassID; }
    bool CreateParamObject(const char16_t* name, int kind) override;
    void Clear() override;
    CGPSMovieLayer* Clone() const override;
    void SetAlpha(float alpha) override;
    bool Draw(CQXRenderer* renderer) override;
    bool DrawInRect(CQXRenderer* renderer, const CGRect& rect) override;
    void Update(float dt) override;
    // Mended: a particle system that cannot be read fails the layer, since
    // the records after it could only be read out of step.
    bool Serialize(CGRecord& r) override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& out) const override;
    bool CreateDeviceResources(CQXRenderer* renderer) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;

    // Keeps a reference.
    void SetParticleSystem(CParticleSystem* system);
    CParticleSystem* PeekParticleSystem() const { return m_pPS; }
    bool IsHalted() const { return m_blHalted; }
    // The command word's action; true also without a system.
    bool RunCommand(int32_t cmd);

    bool m_blMoveEmitterPos = false;
    int32_t m_nCmdCtrlInput = nMLC_Play;

    QX_DECLARE_EDIT_PARAMS();

private:
    CGMatrix DrawMatrix() const;
    bool DrawContentIn(CQXRenderer* renderer, const CGRect* rect);

    CParticleSystem* m_pPS = nullptr;  // counted
    bool m_blHalted = false;
};

class CGAnimMovieLayer : public CGTransformMovieLayer {
public:
    static constexpr int kClassID = 526;
    static constexpr int32_t kVersion = 2;

    CGAnimMovieLayer() : CGTransformMovieLayer(nMLK_Anim) {}
    ~CGAnimMovieLayer() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    CGAnimMovieLayer* Clone() const override;
    void SetAlpha(float alpha) override;
    void SetColor(uint32_t argb) override;
    bool Draw(CQXRenderer* renderer) override;
    bool DrawInRect(CQXRenderer* renderer, const CGRect& rect) override;
    void Update(float dt) override;
    // Mended as the particle layer: an animation that cannot be read fails the layer.
    bool Serialize(CGRecord& r) override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& out) const override;
    bool CreateDeviceResources(CQXRenderer* renderer) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;

    // Keeps a reference.
    void SetAnimation(CGSpriteAnimation* animation);
    CGSpriteAnimation* PeekAnimation() const { return m_pAnim; }
    void SetDrawFiltered(bool filtered);
    // The command word's action; false without an animation.
    bool RunCommand(int32_t cmd);

    bool m_blDrawFiltered = false;
    int32_t m_nCmdCtrlInput = nMLC_Play;

    QX_DECLARE_EDIT_PARAMS();

private:
    bool DrawContentIn(CQXRenderer* renderer, const CGRect* rect);

    CGSpriteAnimation* m_pAnim = nullptr;  // counted
};

// The part of a texture a clip's picture fills: clip size over the real
// texture size (a device may make a texture larger than asked); 0 for an
// empty texture.
void VideoTextureExtent(int32_t clipWidth, int32_t clipHeight, uint32_t textureWidth, uint32_t textureHeight,
                        float& u, float& v);

class CGVideoMovieLayer : public CGTransformMovieLayer {
public:
    static constexpr int kClassID = 528;
    static constexpr int32_t kVersion = 1;

    // Counts as one user of the video system for its whole life.
    CGVideoMovieLayer();
    ~CGVideoMovieLayer() override;

    int GetClassID() const override { return kClassID; }
    // A float on the command word seeks the clip; other tags on it are refused.
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;
    void Clear() override;
    CGVideoMovieLayer* Clone() const override;
    void SetAlpha(float alpha) override { m_fAlpha = alpha; }
    void SetColor(uint32_t argb) override { m_dwColor = argb; }
    bool Draw(CQXRenderer* renderer) override;
    bool DrawInRect(CQXRenderer* renderer, const CGRect& rect) override;
    // The clip runs on the video system's clock: dt is not used.
    void Update(float dt) override;
    // Reading opens the clip with the record's renderer.
    bool Serialize(CGRecord& r) override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& out) const override;
    // Closes and opens the clip again (from its start), with both textures.
    bool CreateDeviceResources(CQXRenderer* renderer) override;
    // Only the display texture follows the device.
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;

    virtual void CloseClip();
    // Through the movie's renderer; false without one.
    virtual bool ReopenClip();

    // The command word's action on the clip; false without a clip.
    bool RunCommand(int32_t cmd);

    const VideoClipInfo& GetClipInfo() const { return m_Info; }
    VideoClipHandle GetClip() const { return m_Info.clip; }
    CQXRTexture* PeekStagingTexture() const { return m_pStaging; }
    CQXRTexture* PeekDisplayTexture() const { return m_pDisplay; }
    float GetTextureU() const { return m_fU; }
    float GetTextureV() const { return m_fV; }

    int32_t m_nCmdCtrlInput = nMLC_Play;
    uint32_t m_dwColor = 0xFFFFFFFFu;
    CGString m_strVideoFile;
    CGRect m_rcOutput{-256.0f, -128.0f, 256.0f, 128.0f, 0.0f};

    QX_DECLARE_EDIT_PARAMS();

private:
    friend struct VideoLayerParams;

    bool MakeDisplayTexture(CQXRenderer* renderer);
    bool DrawContentIn(CQXRenderer* renderer, const CGRect* rect);
    CGRect OutputBounds() const;

    float m_fU = 0.0f;
    float m_fV = 0.0f;
    CQXRTexture* m_pStaging = nullptr;  // counted
    CQXRTexture* m_pDisplay = nullptr;  // counted
    VideoClipInfo m_Info;
};

} // namespace QX20
