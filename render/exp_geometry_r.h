#pragma once
// Drawable geometry: the run-time form of a loaded geometry. It pairs the
// geometry's face group with a renderer material and, for groups of 64 faces
// or more, a static vertex buffer of its own; smaller (and dynamic) groups are
// copied into the renderer's shared buffer at every draw. It draws with the
// geometry's matrix, answers hit tests, bounds and depth in virtual-screen
// units, edits vertex colours and alphas (the reveal brush), writes itself
// back as a geometry record and follows the renderer's device events.
//
// Built without device resources (the build flag clear, or before the owner's
// resource step) it still hit-tests and reports bounds; made with a null
// renderer it is an empty drawable that draws nothing and hits nothing.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "render/exp_geometry.h"
#include "render/render_callback.h"

namespace QX20 {

class CGRecord;
class CQXRenderer;
class CQXRMaterial;
class CQXRStaticVB;

// The renderable triangle group: a face group, its renderer material and,
// when large enough, a static buffer holding a byte copy of its faces.
class TVFGR : public CRefCounter {
public:
    // Groups with at least this many faces keep a static buffer of their own.
    static constexpr uint32_t kStaticFaces = 64;

    TVFGR() = default;
    ~TVFGR() override;
    TVFGR(const TVFGR&) = delete;
    TVFGR& operator=(const TVFGR&) = delete;

    // Clears, then keeps the face group; with the build flag builds the
    // buffers with a new material. False for a null group.
    bool Init(TVFG* faces, CQXRenderer* renderer, bool build);
    // Lets go of faces, material and buffer; counts, colour, pool and flag 0.
    void Clear();
    // With newMaterial a renderer material is made from the face group's
    // description first. Then a group of at least 64 faces without the dynamic
    // flag gets its static buffer (re)made when needed and filled; false when
    // it has none afterwards (small and dynamic groups always answer false).
    bool BuildBuffers(CQXRenderer* renderer, bool newMaterial);
    // Copies the faces into an existing static buffer again after vertex edits.
    bool RefreshBuffer();
    // Keeps the material with a reference and puts its description into the
    // face group in place of the old one (none for null).
    void SetMaterial(CQXRMaterial* material);
    // Stores the colour; the material's forced red, green and blue follow it.
    void SetColor(uint32_t argb);
    // Stores the alpha; the material's forced alpha follows it.
    void SetAlpha(float alpha);
    // The colour and alpha a geometry record held, kept to be written back;
    // the material is not forced (drawing sets what it needs).
    void KeepStoredColor(uint32_t argb, float alpha)
    {
        m_dwColor = argb;
        m_fAlpha = alpha;
    }
    // The faces through the material: the static buffer when there is one,
    // else the shared buffer in chunks. False without renderer, material or faces.
    bool Draw(CQXRenderer* renderer);
    // The faces in wireframe of one constant colour, without the material.
    bool DrawHighlight(CQXRenderer* renderer, uint32_t argb);
    void OnReleaseResources(EDXResourceType type);
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type);

    // Without new references.
    TVFG* GetFaceGroup() const { return m_pVFG; }
    CQXRMaterial* GetMaterial() const { return m_pMaterial; }
    CQXRStaticVB* GetStaticVB() const { return m_pVB; }
    int32_t GetStaticFaceCount() const { return m_nVBFaceCount; }
    int32_t GetPool() const { return m_nPool; }
    bool GetDynamic() const { return m_blDynamic; }
    void SetDynamic(bool dynamic) { m_blDynamic = dynamic; }
    uint32_t GetColor() const { return m_dwColor; }
    float GetAlpha() const { return m_fAlpha; }

private:
    void ReleaseBuffer();
    // Binds the static buffer and draws all of its faces; false without one.
    bool DrawStatic(CQXRenderer* renderer, CQXRMaterial* material);

    TVFG* m_pVFG = nullptr;               // counted
    CQXRMaterial* m_pMaterial = nullptr;  // counted
    int32_t m_nVBFaceCount = 0;
    CQXRStaticVB* m_pVB = nullptr;        // counted
    int32_t m_nPool = 1;                  // 0 default, 1 managed, 2 system memory
    bool m_blDynamic = false;
    uint32_t m_dwColor = 0;
    float m_fAlpha = 0.0f;
};

// The editor-facing base of drawable geometries.
class CGExpGeometryR : public CEditParams {
public:
    ~CGExpGeometryR() override;
    CGExpGeometryR(const CGExpGeometryR&) = delete;
    CGExpGeometryR& operator=(const CGExpGeometryR&) = delete;

    // Empties the id and lets go of the renderer.
    virtual void Clear();
    // Takes kind, name and renderer; false for a null argument or a kind other than 1.
    virtual bool InitFromGeometry(CGExpGeometry* geometry, CQXRenderer* renderer, bool build);
    virtual bool RecreateBuffers(CQXRenderer* renderer) = 0;
    virtual void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) = 0;
    virtual void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) = 0;
    virtual bool Draw(CQXRenderer* renderer) = 0;
    virtual int32_t GetGeometryKind() const { return m_nCLSID; }
    virtual const char16_t* GetID() const { return m_strID.c_str(); }
    virtual void SetID(const char16_t* id);
    virtual float GetMinZTransformed(const CGMatrix& m) const = 0;
    virtual float GetMinZ() const = 0;
    virtual bool HitTestTransformed(float x, float y, float* z, const CGMatrix& m) const = 0;
    virtual bool HitTest(float x, float y, float* z) const = 0;
    virtual bool GetBoundsTransformed(CGRect* out, const CGMatrix& m) const = 0;
    virtual bool GetBounds(CGRect* out) const = 0;
    virtual void SetAlpha(float alpha) = 0;
    virtual void SetColor(uint32_t argb) = 0;
    virtual void SetDrawFiltered(bool filtered) = 0;

    // Without a new reference.
    CQXRenderer* GetRenderer() const { return m_pRenderer; }
    QX_DECLARE_EDIT_PARAMS();

protected:
    CGExpGeometryR() = default;

    struct Params;
    friend struct Params;

    CQXRenderer* m_pRenderer = nullptr;  // counted
    int32_t m_nCLSID = 1;
    CGString m_strID;
};

class CGExpSimpleGeometryR : public CGExpGeometryR {
public:
    static constexpr int kClassID = 0x300;
    // The colour of the wireframe drawn over a geometry when forced.
    static constexpr uint32_t kWireframeColor = 0xFF20FF40u;

    CGExpSimpleGeometryR();
    ~CGExpSimpleGeometryR() override;

    int GetClassID() const override { return kClassID; }

    // Lets go of the group and resets the matrix; the two flags stay.
    void Clear() override;
    bool InitFromGeometry(CGExpGeometry* geometry, CQXRenderer* renderer, bool build) override;
    // A new material and the static buffer; false without a group.
    bool RecreateBuffers(CQXRenderer* renderer) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    // The group under the own matrix; the wireframe over it when forced.
    bool Draw(CQXRenderer* renderer) override;
    float GetMinZTransformed(const CGMatrix& m) const override;
    float GetMinZ() const override;
    // z, when asked, is the mean of the hit face's transformed z.
    bool HitTestTransformed(float x, float y, float* z, const CGMatrix& m) const override;
    bool HitTest(float x, float y, float* z) const override;
    bool GetBoundsTransformed(CGRect* out, const CGMatrix& m) const override;
    bool GetBounds(CGRect* out) const override;
    void SetAlpha(float alpha) override;
    void SetColor(uint32_t argb) override;
    void SetDrawFiltered(bool filtered) override;

    virtual bool DrawHighlight(CQXRenderer* renderer, uint32_t argb);
    // Bounds compared with RectIntersects (a zero rect stands for no bounds).
    virtual bool IntersectsObject(const CGExpSimpleGeometryR* other) const;
    virtual bool IntersectsObjectTransformed(const CGMatrix& m, const CGExpSimpleGeometryR* other,
                                             const CGMatrix& otherM) const;
    // Vertex edits; each refreshes the static buffer.
    virtual void SetVertexAlpha(float alpha);
    virtual void SetVertexColor(uint32_t argb);
    virtual float GetAverageVertexAlpha() const;
    // Lets go of the old group, keeps the new one; false for null.
    virtual bool SetFaceGroupR(TVFGR* group);
    // With a new reference; null when none.
    virtual TVFGR* GetFaceGroupR() const;
    // The id as a string record (writing only).
    virtual bool WriteID(CGRecord& r) const;
    // Exchange two axes of every vertex and put the exchange into the matrix,
    // so the picture stays where it was. False without faces.
    virtual bool SwapXY();
    virtual bool SwapXZ();
    virtual bool SwapYZ();
    // The reveal brush under the own matrix (times m); the alpha actually changed.
    virtual float LowerAlpha(float x, float y, float radius, float amount);
    virtual float LowerAlphaTransformed(float x, float y, const CGMatrix& m, float radius, float amount);
    virtual float RaiseAlpha(float x, float y, float radius, float amount);
    virtual float RaiseAlphaTransformed(float x, float y, const CGMatrix& m, float radius, float amount);

    // The geometry record (kind first) this drawable was made from, as it is
    // now, in a record of its owner (writing only: readers read a geometry and
    // make its drawable with CreateRenderableGeometry).
    bool SerializeAsGeometry(CGRecord& r) const;

    const CGMatrix& GetMatrix() const { return m_mtrxWorld; }
    void SetMatrix(const CGMatrix& m) { m_mtrxWorld = m; }
    bool GetDynamicVB() const { return m_blDynamicVB; }
    // Before the device buffers are made.
    void SetDynamicVB(bool dynamic) { m_blDynamicVB = dynamic; }
    bool GetForceDrawWireframe() const { return m_blForceDrawWireframe; }
    void SetForceDrawWireframe(bool on) { m_blForceDrawWireframe = on; }
    // The faces without a new reference; null without a group or faces.
    TVFG* GetFaces() const;

    bool CreateParamObject(const char16_t* name, int kind) override;
    QX_DECLARE_EDIT_PARAMS();

private:
    // Exchanging axes a and b of the matrix rows: P x m_mtrxWorld.
    bool SwapAxes(int a, int b, void (TVFG::*swap)());
    // The editor table's accessors.
    struct Params;
    friend struct Params;

    TVFGR* m_pVFGR = nullptr;  // counted
    bool m_blDynamicVB = false;
    bool m_blForceDrawWireframe = false;
    CGMatrix m_mtrxWorld;
};

// A new drawable (count 1) for a simple geometry, initialised from it (and
// answered even when that fails: an empty drawable); null for a null
// geometry or another kind.
CGExpSimpleGeometryR* CreateRenderableGeometry(CGExpGeometry* geometry, CQXRenderer* renderer, bool build);

} // namespace QX20
