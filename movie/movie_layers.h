#pragma once
// The layer kinds of a movie chunk: one textured geometry, localised text
// lines in a rectangle, one sound played on the timeline, and the containers
// that group layers under one transform (the parallax one sliding its
// children against the first as the camera pans).

#include <cstdint>

#include "core/string.h"
#include "movie/movie_layer.h"
#include "render/text_layout.h"

namespace QX20 {

class CGBassSound;
class CGExpSimpleGeometryR;
class CGImgFontR;
struct CEditEnumTable;

// The six editor sound flags and the two sound groups, as the movie and its
// sound layers list them.
extern const CEditEnumTable kMovieSndFlagTable;
extern const CEditEnumTable kMovieSndTypeTable;

class CGSimpleMovieLayer : public CGTransformMovieLayer {
public:
    static constexpr int kClassID = 520;

    CGSimpleMovieLayer() : CGTransformMovieLayer(nMLK_Simple) {}
    ~CGSimpleMovieLayer() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    CGSimpleMovieLayer* Clone() const override;
    void SetAlpha(float alpha) override;
    void SetColor(uint32_t argb) override;
    bool Draw(CQXRenderer* renderer) override;
    bool DrawInRect(CQXRenderer* renderer, const CGRect& rect) override;
    bool Serialize(CGRecord& r) override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& out) const override;
    bool CreateDeviceResources(CQXRenderer* renderer) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;

    // Keeps a reference; the layer's ID stays.
    void SetGeometry(CGExpSimpleGeometryR* geometry);
    CGExpSimpleGeometryR* PeekGeometry() const { return m_pGeometry; }

    QX_DECLARE_EDIT_PARAMS();

protected:
    bool DrawContent(CQXRenderer* renderer, float alpha) override;

private:
    friend struct SimpleLayerParams;
    CGExpSimpleGeometryR* m_pGeometry = nullptr;  // counted
};

class CGTextMovieLayer : public CGTransformMovieLayer {
public:
    static constexpr int kClassID = 522;
    static constexpr int32_t kVersion = 3;

    CGTextMovieLayer();
    ~CGTextMovieLayer() override;

    int GetClassID() const override { return kClassID; }
    void Clear() override;
    CGTextMovieLayer* Clone() const override;
    // The layout again: font, wrap width, every ID's text.
    void Refresh() override;
    void SetAlpha(float alpha) override { m_fAlphaFactor = alpha; }
    void SetColor(uint32_t argb) override { m_dwFontColor = argb; }
    // With a parent, the parent's alpha x own x the movie's factor; alone, its own.
    float GetAlpha() const override;
    bool Draw(CQXRenderer* renderer) override;
    bool DrawInRect(CQXRenderer* renderer, const CGRect& rect) override;
    bool Serialize(CGRecord& r) override;
    // The text area under the local matrix.
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& out) const override;

    // The font again through the movie; a reference of the layer's own.
    virtual void ReloadFont();

    CGImgFontR* PeekFont() const { return m_pFont; }
    const CGTextLayout& GetLayout() const { return m_Layout; }
    float GetAlphaFactor() const { return m_fAlphaFactor; }

    CGString m_strFontName;
    CGRect m_rcTextArea;
    uint32_t m_dwFontColor = 0xFFFFFFFFu;
    uint32_t m_dwFontTextParams = 0;
    bool m_blDrawRect = false;
    CGStringArray m_arrStrIDList;

    QX_DECLARE_EDIT_PARAMS();

protected:
    bool DrawContent(CQXRenderer* renderer, float alpha) override;

private:
    friend struct TextLayerParams;

    CGImgFontR* m_pFont = nullptr;  // counted
    CGTextLayout m_Layout;
    float m_fAlphaFactor = 1.0f;
};

class CGSndMovieLayer : public CGMovieLayer {
public:
    static constexpr int kClassID = 523;

    CGSndMovieLayer() : CGMovieLayer(nMLK_Sound) {}
    ~CGSndMovieLayer() override;

    int GetClassID() const override { return kClassID; }
    // A float on the play word seeks the sound and stores nothing.
    bool SetParamValue(const char16_t* name, const CEditParamValue& value) override;
    ControlParamCallback GetControllableParamCallback(const char16_t* name) override;
    void Clear() override;
    CGSndMovieLayer* Clone() const override;
    // Reading makes the sound through the chunk's movie and starts it at once when "AutoPlay" is set.
    bool Serialize(CGRecord& r) override;

    // Editor flags to the sound manager's play flags.
    virtual uint32_t ConvertSndFlags(uint32_t flags) const;

    void LoadSound();
    // Nothing without a sound, or while it plays unless "PlayMulti" is set.
    void PlaySound();
    void StopSound();
    void SeekSound(float seconds);
    // The play word's value callback: 2 plays, 4 stops; the stored word stays.
    static void OnSndPlay(CEditParams* self, const void* value);

    CGBassSound* PeekSound() const { return m_pSound; }

    CGString m_strFilename;
    uint32_t m_dwSndFlags = 0;
    uint32_t m_dwSndType = 2;
    int32_t m_dwSndPlay = 1;

    QX_DECLARE_EDIT_PARAMS();

private:
    friend struct SndLayerParams;
    void ReleaseSound();

    CGBassSound* m_pSound = nullptr;  // counted
};

class CGContainerMovieLayer : public CGTransformMovieLayer {
public:
    static constexpr int kClassID = 527;

    CGContainerMovieLayer() : CGTransformMovieLayer(nMLK_Container) {}
    ~CGContainerMovieLayer() override;

    int GetClassID() const override { return kClassID; }

    bool IsContainer() const override { return true; }
    int GetChildCount() const override { return static_cast<int>(m_Children.GetCount()); }
    CGMovieLayer* GetChild(int index) const override { return m_Children.GetAt(index); }
    // The child gets the container's chunk and the container as its parent.
    bool AddChild(CGMovieLayer* layer) override;
    bool RemoveChildAt(int index) override;
    bool RemoveChild(CGMovieLayer* layer) override;
    int IndexOfChild(const CGMovieLayer* layer) const override { return m_Children.IndexOf(layer); }
    bool SwapChildren(int i, int j) override { return m_Children.Swap(i, j); }
    CGMovieLayer* ChildFromPoint(float x, float y, float* depth) override
    {
        return m_Children.FromPoint(x, y, depth);
    }

    // Every child's Clear (they stay in the list), then the base.
    void Clear() override;
    // Always a plain container, the children cloned.
    CGMovieLayer* Clone() const override;
    bool Draw(CQXRenderer* renderer) override;
    bool DrawInRect(CQXRenderer* renderer, const CGRect& rect) override;
    void Update(float dt) override;
    bool Serialize(CGRecord& r) override;
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& out) const override;
    bool CreateDeviceResources(CQXRenderer* renderer) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;

    CGMovieLayer* PeekChild(uint32_t i) const { return m_Children.PeekAt(i); }

    QX_DECLARE_EDIT_PARAMS();

protected:
    explicit CGContainerMovieLayer(int32_t kind) : CGTransformMovieLayer(kind) {}

    CGMovieLayerList m_Children;
};

class CGParallaxMovieLayer : public CGContainerMovieLayer {
public:
    static constexpr int kClassID = 525;

    CGParallaxMovieLayer() : CGContainerMovieLayer(nMLK_Parallax) {}

    int GetClassID() const override { return kClassID; }
    // Child 0 unmoved; every further child slid by the camera's place along child 0.
    bool Draw(CQXRenderer* renderer) override;
    // The base layer's: Draw, the rectangle ignored.
    bool DrawInRect(CQXRenderer* renderer, const CGRect& rect) override { (void)rect; return Draw(renderer); }
    bool Serialize(CGRecord& r) override;

    // Where the camera stands across child 0, 0..1; 0 when child 0 is not
    // wider than the camera.
    float GetParallaxRatio() const;
};

} // namespace QX20
