#pragma once
// The layers of a movie chunk: the tree interface that the chunk and every
// layer answer, the layer base (identity, the full ID through containers, the
// chunk and parent links, scene or viewport space, the base record), the
// transform block that the drawn kinds share with its drawing rule, and the
// kind factory and reader.
//
// Layers hold counted links to their chunk and parent, which hold counted
// references to them: Clear breaks both directions.

#include <cstdint>
#include <new>

#include "core/controlable.h"
#include "core/math.h"
#include "core/string.h"
#include "core/typed_array.h"
#include "render/render_callback.h"

namespace QX20 {

class CGImgFontR;
class CGMovieChunk;
class CGMovieLayer;
class CGRecord;
class CGSndManager;
class CQXRenderer;

// Kind numbers of the layer records.
enum EMovieLayerKind : int32_t {
    nMLK_Simple = 0,
    nMLK_Text = 1,
    nMLK_Sound = 2,
    nMLK_ParticleSystem = 3,
    nMLK_Anim = 4,
    nMLK_Parallax = 5,
    nMLK_Container = 6,
    nMLK_Video = 7,
};

// The depth of a hit test that hit nothing.
inline constexpr float kMovieNoDepth = 1e38f;
// Below this alpha a layer draws nothing.
inline constexpr float kMovieMinAlpha = 0.002f;

// The tree that the chunk and every layer answer; plain layers have no children.
class IGMovieLayerCAPI : public CGControlable {
public:
    virtual bool IsContainer() const { return false; }
    // With a new reference; null at the top.
    virtual IGMovieLayerCAPI* GetParent() const { return nullptr; }
    virtual int GetChildCount() const { return 0; }
    // With a new reference; null out of range.
    virtual CGMovieLayer* GetChild(int index) const;
    virtual bool AddChild(CGMovieLayer* layer);
    virtual bool RemoveChildAt(int index);
    virtual bool RemoveChild(CGMovieLayer* layer);
    virtual int IndexOfChild(const CGMovieLayer* layer) const;
    virtual bool SwapChildren(int i, int j);
    // The child hit nearest (with a new reference) and its depth; null and
    // kMovieNoDepth when nothing is hit.
    virtual CGMovieLayer* ChildFromPoint(float x, float y, float* depth);
    virtual void GetWorldTransform(CGMatrix& out) const { out.SetIdentity(); }
};

// The counted child list of the chunk and the containers.
class CGMovieLayerList {
public:
    uint32_t GetCount() const { return m_arrLayers.GetCount(); }
    // Without a new reference.
    CGMovieLayer* PeekAt(uint32_t i) const { return m_arrLayers.ObjectAt(i); }
    CGMovieLayer* GetAt(int i) const;
    bool Append(CGMovieLayer* layer) { return layer && m_arrLayers.AddObject(layer); }
    bool RemoveAt(int i);
    int IndexOf(const CGMovieLayer* layer) const;
    bool Swap(int i, int j);
    // Every child's hit test with the point unchanged; a later child wins
    // only with a strictly smaller depth.
    CGMovieLayer* FromPoint(float x, float y, float* depth) const;
    // Clear on every layer (the links back to the owner go), then the references.
    void ClearAndRelease();

private:
    CGRefArray<CGMovieLayer> m_arrLayers{8};
};

class CGMovieLayer : public IGMovieLayerCAPI {
public:
    ~CGMovieLayer() override;

    // The full ID: the parent layer's control name, a backslash and the ID,
    // or the ID alone at the top.
    const char16_t* GetControlName() const override;
    // The parent layer, else the chunk.
    IGMovieLayerCAPI* GetParent() const override;
    void GetWorldTransform(CGMatrix& out) const override;
    CEditParams* QueryInterface(int id) override;

    // Drops the parent and chunk links and every controller's bindings to this layer.
    virtual void Clear();
    CGMovieLayer* Clone() const override = 0;
    // False (and no chunk) for null.
    virtual bool SetChunk(CGMovieChunk* chunk);
    // With a new reference, or null.
    virtual CGMovieChunk* GetChunk() const;
    virtual bool SetParentLayer(CGMovieLayer* parent);
    virtual CGMovieLayer* GetParentLayer() const;
    virtual void SetPosition(float x, float y, float z);
    virtual CGVector3 GetPosition() const;
    virtual void SetAngleZ(float angle);
    virtual float GetAngleZ() const { return 0.0f; }
    virtual float GetAlpha() const { return 1.0f; }
    // Texts and fonts are fetched again (text layers).
    virtual void Refresh() {}
    // The alpha and colour the movie hands to its top-level layers.
    virtual void SetAlpha(float alpha);
    virtual void SetColor(uint32_t argb);
    virtual bool Draw(CQXRenderer* renderer);
    virtual bool DrawInRect(CQXRenderer* renderer, const CGRect& rect);
    virtual void Update(float dt);
    // The whole layer record, kind first; each kind appends its own after
    // the base. Reading starts after the kind, which ReadMovieLayer took.
    virtual bool Serialize(CGRecord& r);
    virtual void SetID(const char16_t* id) { m_strID.Assign(id); }
    virtual bool HitTest(float x, float y, float* depth);
    virtual bool GetBoundingRect(CGRect& out) const;
    virtual bool CreateDeviceResources(CQXRenderer* renderer);
    virtual void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind);
    virtual void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind);

    // What the kinds reach through the chunk and its movie: the id itself,
    // null when either is missing. The font is not counted for the caller.
    const char16_t* GetMovieString(const char16_t* id) const;
    CGImgFontR* GetMovieFont(const char16_t* name) const;
    // With a new reference.
    CQXRenderer* GetMovieRenderer() const;
    CGSndManager* GetMovieSoundManager() const;

    int32_t GetKind() const { return m_nClassID; }
    const CGString& GetID() const { return m_strID; }
    CGMovieChunk* PeekChunk() const { return m_pChunk; }
    CGMovieLayer* PeekParentLayer() const { return m_pParentLayer; }

    CGString m_strID;
    bool m_blViewportSpace = false;
    CGVector3 m_vStaticPos;

    QX_DECLARE_EDIT_PARAMS();

protected:
    explicit CGMovieLayer(int32_t kind) : m_nClassID(kind) {}

    friend void CopyMovieLayerBase(CGMovieLayer& to, const CGMovieLayer& from);

    int32_t m_nClassID;

private:
    CGMovieChunk* m_pChunk = nullptr;        // counted
    CGMovieLayer* m_pParentLayer = nullptr;  // counted
    mutable CGString m_strControlName;
};

// The base fields of a clone: viewport-space flag, ID, parent and chunk links, static position.
void CopyMovieLayerBase(CGMovieLayer& to, const CGMovieLayer& from);

// A new layer of kind T as the start of a clone of from: the base fields,
// then "_clone" after the ID; null when out of memory.
template <class T>
T* NewMovieLayerClone(const CGMovieLayer& from)
{
    auto* copy = new (std::nothrow) T;
    if (!copy)
        return nullptr;
    CopyMovieLayerBase(*copy, from);
    copy->m_strID.Append(u"_clone");
    return copy;
}

// Scale, rotation about z, then the position plus the static offset.
CGMatrix BuildMovieLayerMatrix(const CGVector3& pos, const CGVector3& staticPos, const CGVector3& scale, float angle);

// The transform block of the drawn kinds (simple, text, particles,
// animation, video) and of the containers.
class CGTransformMovieLayer : public CGMovieLayer {
public:
    void SetPosition(float x, float y, float z) override { m_vPos.Set(x, y, z); }
    // The parent's position + the static offset + the position.
    CGVector3 GetPosition() const override;
    void SetAngleZ(float angle) override { m_fAngleZ = angle; }
    float GetAngleZ() const override { return m_fAngleZ; }
    // The own alpha times the parent's.
    float GetAlpha() const override;
    // The parent's world transform times the local matrix.
    void GetWorldTransform(CGMatrix& out) const override;
    CGMatrix GetLocalMatrix() const { return BuildMovieLayerMatrix(m_vPos, m_vStaticPos, m_vScale, m_fAngleZ); }

    CGVector3 m_vPos;
    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    int32_t m_nVisible = 1;
    float m_fAlpha = 1.0f;

protected:
    using CGMovieLayer::CGMovieLayer;

    bool SerializeTransform(CGRecord& r);
    void CopyTransform(const CGTransformMovieLayer& from);
    // NewMovieLayerClone, then the transform block.
    template <class T>
    static T* NewTransformClone(const CGTransformMovieLayer& from)
    {
        T* copy = NewMovieLayerClone<T>(from);
        if (copy)
            static_cast<CGTransformMovieLayer*>(copy)->CopyTransform(from);
        return copy;
    }
    // The drawing rule: the content drawn under the local matrix, in scene
    // space (after the camera) or, for a viewport-space layer, in the target
    // rectangle's own space (rect null: the authoring view, world only).
    // Below the minimum alpha nothing is drawn and false answered; otherwise
    // DrawContent's answer.
    bool DrawByRule(CQXRenderer* renderer, const CGRect* rect);
    // What the kind draws with the transforms in place.
    virtual bool DrawContent(CQXRenderer* renderer, float alpha);
};

// The five controllable transform entries of a kind's editor group.
#define QX_MOVIE_TRANSFORM_PARAMS(Class)                                                   \
    ::QX20::EditParam<&Class::m_vPos>(u"m_vPos", u"Position").Controllable(),             \
        ::QX20::EditParam<&Class::m_vScale>(u"m_vScale", u"Scale").Controllable(),        \
        ::QX20::EditParamAngle<&Class::m_fAngleZ>(u"m_fAngleZ", u"Rotation Angle Z").Controllable(), \
        ::QX20::EditParam<&Class::m_nVisible>(u"m_nVisible", u"Visible").Controllable(),  \
        ::QX20::EditParam<&Class::m_fAlpha>(u"m_fAlpha", u"Alpha").Controllable()

// The kind's name, or null.
const char16_t* GetMovieLayerKindName(int kind);
// A new layer (count 1), or null for a kind that no factory makes.
CGMovieLayer* CreateMovieLayer(int kind);
// One layer record, kind first, read for the chunk given (the layer gets the
// chunk before its record is read, so that it reaches the movie's services).
// Null, nothing leaked and the record failed, for an unknown kind or a
// record that cannot be read: records carry no length, so nothing after it
// could be found.
CGMovieLayer* ReadMovieLayer(CGRecord& r, CGMovieChunk* chunk);

} // namespace QX20
