#pragma once
// One scene of a movie: a camera, the layers drawn back to front, the
// controllers that animate their parameters over the chunk's time, and the
// time markers that skip requests jump between. The chunk owns the timeline:
// its time, its duration (from its controllers), the per-frame update, the
// seek, and the binding of its controllers' targets by name.

#include <cstdint>
#include <vector>

#include "core/controlable.h"
#include "core/math.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "core/typed_array.h"
#include "movie/movie_layer.h"
#include "render/render_callback.h"

namespace QX20 {

class CGImgFontR;
class CGMovie;
class CGMovieParamController;
class CGRecord;
class CGSndManager;
class CQXRenderer;

// The camera: a centre, a width, an aspect ratio and a rotation, which
// together give the rectangle of the scene the movie shows.
class CGMovieViewport : public CGControlable {
public:
    static constexpr int kClassID = 512;
    static constexpr int32_t kVersion = 2;

    int GetClassID() const override { return kClassID; }
    const char16_t* GetControlName() const override { return m_strID.c_str(); }
    CEditParams* QueryInterface(int id) override;

    // Version 1 records have no visible frame: it is made from width and aspect.
    bool Serialize(CGRecord& r);
    // {-w/2, -h/2, w/2, h/2, 0} with h = w / aspect.
    CGRect GetVisibleRect() const;
    // Camera space to scene space: the rotation about z, then the centre.
    CGMatrix GetMatrix() const;
    // Centre, aspect, width and angle of another viewport (ID and frame stay).
    void CopyCamera(const CGMovieViewport& from);

    CGString m_strID{u"Viewport"};
    CGVector3 m_vCenterPoint;
    float m_fAspectRatio = 1.0f;
    float m_fWidth = 800.0f;
    float m_fAngleZ = 0.0f;
    CGRect m_rcVisibleFrame{-400.0f, -400.0f, 400.0f, 400.0f, 0.0f};

    QX_DECLARE_EDIT_PARAMS();
};

// Markers less than 0.0001 s apart compare equal.
int CompareTimeMarkers(float a, float b);

// The smallest start delay met during one seek per (target, parameter).
struct CGMovieSeekRecord {
    CRefPtr<CGControlable> target;
    CGString strParamName;
    float fDelay = 0.0f;
};

class CGMovieChunk : public IGMovieLayerCAPI {
public:
    static constexpr int kClassID = 513;
    static constexpr int32_t kVersion = 2;
    // Frames a new or re-created chunk lets pass before its time runs.
    static constexpr int32_t kSkipFrames = 4;

    CGMovieChunk();
    ~CGMovieChunk() override;

    int GetClassID() const override { return kClassID; }
    const char16_t* GetControlName() const override { return u"GMovieChunk"; }
    CEditParams* QueryInterface(int id) override;
    ControlParamCallback GetControllableParamCallback(const char16_t* name) override;

    // The top-level layers.
    bool IsContainer() const override { return true; }
    int GetChildCount() const override { return static_cast<int>(m_Layers.GetCount()); }
    CGMovieLayer* GetChild(int index) const override { return m_Layers.GetAt(index); }
    // The layer gets this chunk first.
    bool AddChild(CGMovieLayer* layer) override;
    bool RemoveChildAt(int index) override;
    bool RemoveChild(CGMovieLayer* layer) override;
    int IndexOfChild(const CGMovieLayer* layer) const override { return m_Layers.IndexOf(layer); }
    bool SwapChildren(int i, int j) override { return m_Layers.Swap(i, j); }
    CGMovieLayer* ChildFromPoint(float x, float y, float* depth) override { return m_Layers.FromPoint(x, y, depth); }

    // Empties seek table and markers, clears and releases controllers and
    // layers, releases the viewport; movie link, duration, counter and time 0.
    virtual void Clear();
    virtual void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind);
    virtual void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind);
    virtual bool CreateDeviceResources(CQXRenderer* renderer);
    // Not counted: the movie owns the chunk.
    virtual void SetMovie(CGMovie* movie) { m_pMovie = movie; }
    virtual CGMovie* GetMovie() const { return m_pMovie; }
    virtual float GetTime() const { return m_fTime; }
    // The clock back to 0 without a seek (the preparation of a selected chunk).
    void RewindClock() { m_fTime = 0.0f; }
    // Every controlled property reset to its earliest controller's start,
    // then every controller's value at t.
    virtual void SetTime(float t);
    virtual bool NextTimeMarker();
    // Seeks to the last marker more than 0.0001 s before the time; false when there is none.
    virtual bool PrevTimeMarker();
    // The chunk record; writing seeks to 0 first, so the layers store their
    // time-0 values. Reading reports progress through the record's context.
    virtual bool Serialize(CGRecord& r);
    virtual bool Draw(CQXRenderer* renderer);
    virtual bool DrawInRect(CQXRenderer* renderer, const CGRect& rect);
    // 1 while running (or skipping frames), 0 once the time reaches the duration.
    virtual int32_t Update(float dt);
    virtual float UpdateDuration();
    // Every stored binding resolved again by its names; then the duration.
    virtual bool BindControllers();
    // The chunk, a layer by full ID, a controller, the viewport, or a layer
    // below containers by a backslash path; with a new reference, or null.
    virtual CGControlable* FindControllable(const char16_t* name) const;
    virtual void SetAlpha(float alpha);
    virtual void SetColor(uint32_t argb);
    // A top-level layer by control name, without a new reference.
    virtual CGMovieLayer* FindLayer(const char16_t* name) const;

    // For the layers, through the movie: the id itself, null, null, null without one.
    const char16_t* GetMovieString(const char16_t* id) const;
    CGImgFontR* GetMovieFont(const char16_t* name) const;
    CQXRenderer* GetMovieRenderer() const;
    CGSndManager* GetMovieSoundManager() const;

    // Without a new reference.
    CGMovieViewport* PeekViewport() const { return m_pMovieViewport; }
    // Keeps a reference; null leaves the chunk without a camera.
    void SetViewport(CGMovieViewport* viewport);
    int GetControllerCount() const { return static_cast<int>(m_arrControllers.GetCount()); }
    CGMovieParamController* PeekController(int i) const;
    bool AddController(CGMovieParamController* controller);
    float GetDuration() const { return m_fDuration; }
    int32_t GetSkipCounter() const { return m_nSkipFrames; }
    void SetSkipCounter(int32_t frames) { m_nSkipFrames = frames; }
    // Sorted by CompareTimeMarkers through the editor; the file's order as read.
    std::vector<float> m_arrTimeMarkers;
    void SortTimeMarkers();

    void OnParamsChanged() override { SortTimeMarkers(); }

    QX_DECLARE_EDIT_PARAMS();

private:
    // The search by halving: the equal marker's index, else the insertion index.
    int FindMarkerIndex() const;
    static void CopyViewportParams(CEditParams* self, const void* value);
    CGMovieSeekRecord* FindSeekRecord(const CGControlable* target, const CGString& name);

    friend struct MovieChunkParams;

    CGMovie* m_pMovie = nullptr;                  // not counted
    CGMovieViewport* m_pMovieViewport = nullptr;  // counted
    CGMovieLayerList m_Layers;
    CGRefArray<CGMovieParamController> m_arrControllers{8};
    std::vector<CGMovieSeekRecord> m_arrSeekTable;
    int32_t m_nUpdateStampCounter = 5;
    int32_t m_nSkipFrames = 0;
    float m_fDuration = 0.0f;
    float m_fTime = 0.0f;
};

} // namespace QX20
