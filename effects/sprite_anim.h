#pragma once
// Frame-by-frame sprite animations: a palette of named geometries and a list of
// frames, each shown for its own delay and placing palette geometries as its
// layers. A frame may carry a marker that the owner turns into an event and
// sound commands that run on the animation's own sound palette.
//
// Animation record (little-endian; strings as string records):
//   int32 version (7); id; int32 geometry count, the geometries (kind, then the
//   geometry record); int32 flags (version 3+); int32 frame count, the frames;
//   int32 has sound palette and the palette record when not 0 (version 6+).
// Frame: float32 delay; 3 x float32 position; 3 x float32 scale; float32 angle
//   z; marker id (version 2+); int32 has sound commands and the command record
//   when not 0 (version 6+); 3 x float32 marker position (version 7+); int32
//   layer count, the layers.
// Layer: 3 x float32 position; 3 x float32 scale; float32 angle z; int32
//   visible; float32 alpha (version 4+); uint32 ARGB colour (version 5+);
//   geometry id (empty: none).
//
// The palette's geometries are drawables (CGExpSimpleGeometryR) made from
// the stored geometries with the renderer of the read. The animation is also
// the renderer's animated mouse cursor (IQXRCursorAnimation).

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "core/typed_array.h"
#include "render/cursor.h"
#include "render/exp_geometry_r.h"

namespace QX20 {

class CGRecord;
class CGSndCmdArray;
class CGSndManager;
class CGSoundPalette;
class CQXRenderer;

// Flag bits of an animation.
enum ESpriteAnimFlags : int32_t {
    SpriteAnim_PlayReversed = 0x2,
    SpriteAnim_Paused = 0x4,
    SpriteAnim_Ended = 0x8,  // raised in the update that passes the end
    SpriteAnim_PlayLooping = 0x10,
};

// Called at every update while the current frame's marker is not consumed.
using SpriteAnimMarkerCallback = void (*)(void* user);

class CGSpriteAnimFrameLayer : public CEditParams {
public:
    static constexpr int32_t kClassID = 256;

    CGSpriteAnimFrameLayer();
    ~CGSpriteAnimFrameLayer() override;

    int GetClassID() const override { return kClassID; }
    // Back to the defaults; the geometry is let go.
    void Clear();
    // Every field copied, the geometry shared; null when memory is refused.
    CGSpriteAnimFrameLayer* Clone() const override;
    // Lets the current geometry go and keeps the given one (null allowed).
    void SetGeometry(CGExpSimpleGeometryR* geometry) { AssignRef(m_pGeometry, geometry); }
    CGExpSimpleGeometryR* GetGeometry() const { return m_pGeometry; }
    // Scale, then rotation about z, then translation (row vectors).
    CGMatrix GetMatrix() const { return BuildLocalTransform(m_vPos, m_vScale, m_fAngleZ); }
    bool IsVisible() const { return m_nVisible > 0; }

    CGVector3 m_vPos;
    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    int32_t m_nVisible = 1;
    float m_fAlpha = 1.0f;
    uint32_t m_dwColor = 0xFFFFFFFFu;

    QX_DECLARE_EDIT_PARAMS();

private:
    CGExpSimpleGeometryR* m_pGeometry = nullptr;  // counted, a palette geometry
};

class CGSpriteAnimFrame : public CEditParams {
public:
    static constexpr int32_t kClassID = 257;

    CGSpriteAnimFrame();
    ~CGSpriteAnimFrame() override;

    int GetClassID() const override { return kClassID; }
    // Placement, sound commands and layers back to empty; the marker stays.
    void Clear();
    // Every field copied (marker and sound flags too), sound commands copied,
    // layers cloned; null when memory is refused.
    CGSpriteAnimFrame* Clone() const override;
    CGMatrix GetMatrix() const { return BuildLocalTransform(m_vPos, m_vScale, m_fAngleZ); }

    int GetLayerCount() const { return static_cast<int>(m_arrLayers.GetCount()); }
    CGSpriteAnimFrameLayer* GetLayer(int i) const { return m_arrLayers.ObjectAt(static_cast<uint32_t>(i)); }
    // Appends with a reference of the frame's.
    bool AddLayer(CGSpriteAnimFrameLayer* layer) { return layer && m_arrLayers.AddObject(layer); }

    bool HasMarker() const { return m_blHasMarker; }
    bool IsMarkerConsumed() const { return m_blMarkerConsumed; }
    // Sets the id and whether the frame has a marker (a non-empty id).
    void SetMarkerID(const char16_t* id);
    const char16_t* GetMarkerID() const { return m_strMarkerID.c_str(); }
    // Without a new reference; null when the frame makes no sound.
    CGSndCmdArray* GetSndCmd() const { return m_arrSndCmd; }
    // Gives the frame an empty command list when it has none, or lets it go.
    bool EnableSndCmd(bool enable);
    bool AreSoundsDone() const { return m_blSoundsDone; }

    float m_fDelay = 0.0f;
    CGVector3 m_vPos;
    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    CGVector3 m_vMarkerPos;

    QX_DECLARE_EDIT_PARAMS();

private:
    friend class CGSpriteAnimation;
    friend struct SpriteAnimFrameAccess;

    bool m_blMarkerConsumed = false;
    bool m_blHasMarker = false;
    CGString m_strMarkerID;
    CGRefArray<CGSpriteAnimFrameLayer> m_arrLayers;
    CGSndCmdArray* m_arrSndCmd = nullptr;  // counted
    bool m_blSoundsDone = false;
};

class CGSpriteAnimation : public CEditParams, public IQXRCursorAnimation {
public:
    static constexpr int32_t kClassID = 258;
    static constexpr int32_t kVersion = 7;
    static constexpr int32_t kDefaultFlags = SpriteAnim_PlayLooping;

    CGSpriteAnimation();
    ~CGSpriteAnimation() override;

    int GetClassID() const override { return kClassID; }

    // The record in either direction; writing stores version 7 and every
    // field. Reading appends to what the animation holds: the palette's
    // drawables are made on the record's renderer (without one they are
    // empty: no id, no faces) and build their device resources at once when
    // the record loads now; a sound palette read is made with the record's
    // sound manager. A count larger than the bytes left, a geometry of an
    // unknown kind or a cut field ends the reading: what was read whole
    // stays, and the routine answers false.
    bool Serialize(CGRecord& r);

    // Advances by dt seconds; true when the current frame, or one stepped into
    // during the call, has a marker that is not consumed.
    bool Update(float dt, SpriteAnimMarkerCallback callback, void* user);
    // The current frame's marker id, now consumed, and its position (frame
    // position + marker position); null when the frame has none.
    const char16_t* PopFrameMarker(CGVector3* position);
    // Null when the frame has no marker or the index names no frame.
    const char16_t* GetFrameMarkerID(int index) const;
    // Back to the first frame (the last when reversed) with every marker and
    // sound fresh and both clocks at 0.
    void Restart();
    // A new animation (count 1) sharing the palette's geometries, with copies
    // of the frames and the play state; no id and no sound palette.
    CGSpriteAnimation* Clone() const override;
    // Frames, palette and sound palette let go, play state back to the defaults; the id stays.
    void Clear();

    // The alpha and ARGB colour a layer is drawn with: its own multiplied by
    // the animation's, component by component.
    void GetLayerTint(const CGSpriteAnimFrameLayer& layer, float& alpha, uint32_t& argb) const;

    void PauseSounds();
    void ResumeSounds();

    // Draws the current frame: its matrix onto the world, then each visible
    // layer with a geometry, tinted; false when not drawable, without renderer
    // or without a current frame.
    bool Draw(CQXRenderer* renderer) override;
    // The first visible layer with a geometry of the current frame that the
    // point hits (each geometry under the given matrix); depth of the hit.
    bool HitTest(float x, float y, float* depth, const CGMatrix& m) const;
    // Bounds: the union of the geometries' bounds over the layers of every
    // frame, or of one frame; frame and layer placement and visibility do not
    // enter. False when no layer has a geometry. The union takes the depth of
    // the first rectangle.
    bool GetBoundingRect(CGRect& out) override;
    bool GetBoundingRectTransformed(CGRect& out, const CGMatrix& m) const;
    bool GetFrameBoundingRect(int frame, CGRect& out) const;
    bool GetFrameBoundingRectTransformed(int frame, CGRect& out, const CGMatrix& m) const;

    // As an animated mouse cursor.
    CRefCounter* GetCounted() override { return this; }
    void AdvanceCursor(float dt) override { Update(dt, nullptr, nullptr); }
    // Device events reach every palette geometry; the drawable flag is raised
    // after creation and lowered before release.
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    // Builds every palette geometry's buffers and raises the drawable flag.
    void CreateDeviceResources(CQXRenderer* renderer);
    // Passed to every palette geometry, last to first.
    void SetDrawFiltered(bool filtered) override;

    void SetAlpha(float alpha) { m_fAlpha = alpha; }
    float GetAlpha() const { return m_fAlpha; }
    void SetColor(uint32_t argb) { m_dwColor = argb; }
    uint32_t GetColor() const { return m_dwColor; }
    const char16_t* GetID() const { return m_strID.c_str(); }
    void SetID(const char16_t* id) { m_strID.Assign(id); }
    int32_t GetFlags() const { return m_nFlags; }
    void SetFlags(int32_t flags) { m_nFlags = flags; }
    bool IsDrawable() const { return m_blDrawable; }

    int GetCurrentFrame() const { return m_nCurFrame; }
    // Makes a frame the current one (its clock at 0); false, nothing changed,
    // for an index that names no frame.
    bool SetCurrentFrame(int index)
    {
        if (index < 0 || index >= GetFrameCount())
            return false;
        m_nCurFrame = index;
        m_fFrameTime = 0.0f;
        return true;
    }
    float GetFrameTime() const { return m_fFrameTime; }
    float GetCycleTime() const { return m_fCycleTime; }
    int GetFrameCount() const { return static_cast<int>(m_arrFrames.GetCount()); }
    CGSpriteAnimFrame* GetFrame(int i) const { return m_arrFrames.ObjectAt(static_cast<uint32_t>(i)); }
    // Appends with a reference of the animation's.
    bool AddFrame(CGSpriteAnimFrame* frame) { return frame && m_arrFrames.AddObject(frame); }

    int GetGeometryCount() const { return static_cast<int>(m_arrGeometry.GetCount()); }
    CGExpSimpleGeometryR* GetGeometry(int i) const { return m_arrGeometry.ObjectAt(static_cast<uint32_t>(i)); }
    // The first palette geometry of that id (code unit by code unit), or null.
    CGExpSimpleGeometryR* FindGeometry(const char16_t* id) const;
    // Inserts at its sorted place with a reference of the palette's; false
    // (nothing kept) for null or an id present already.
    bool AddGeometry(CGExpSimpleGeometryR* geometry);

    // Without a new reference; null when the animation makes no sound.
    CGSoundPalette* GetSoundPalette() const { return m_pArrSndPalette; }
    // Gives the animation an empty palette when it has none, or lets it go.
    bool EnableSoundPalette(bool enable);

    QX_DECLARE_EDIT_PARAMS();

private:
    friend struct SpriteAnimAccess;

    bool SerializeFrame(CGRecord& r, CGSpriteAnimFrame& frame, int32_t version);
    bool SerializeLayer(CGRecord& r, CGSpriteAnimFrameLayer& layer, int32_t version);
    // Whole cycles one update steps through at most (see StepFrames).
    static constexpr int kMaxCyclesPerUpdate = 4;
    // Uses up frames while the frame time covers their delays; answers the new flag bits.
    int32_t StepFrames(bool& markerMet, SpriteAnimMarkerCallback callback, void* user);

    bool m_blDrawable = true;
    uint32_t m_dwColor = 0xFFFFFFFFu;
    float m_fAlpha = 1.0f;
    CGString m_strID;
    int32_t m_nFlags = kDefaultFlags;
    int32_t m_nCurFrame = 0;
    float m_fFrameTime = 0.0f;
    float m_fCycleTime = 0.0f;
    CGRefArray<CGSpriteAnimFrame> m_arrFrames;
    CGRefArray<CGExpSimpleGeometryR, CGSortedPtrArray> m_arrGeometry;
    CGSoundPalette* m_pArrSndPalette = nullptr;  // counted
};

// The animation of a .sat file (search folders, else its fallback name, and
// scrambled files), its drawables built at once, owned by the caller: what
// was read whole also when the record ends early; null when the renderer or
// path is null or the file cannot be opened.
CGSpriteAnimation* LoadSpriteAnimationFile(CQXRenderer* renderer, const char16_t* path);

// Makes the renderer's animated cursors sprite animation files; the program
// calls it once at start-up.
void InstallCursorAnimationLoader();

} // namespace QX20
