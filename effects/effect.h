#pragma once
// The effect node: the data every node of an effect tree carries (IDs and
// namespace, devices, parent, flags, transform, fades, the four logic lists),
// the context that travels with its events, the interface of its host, and
// its sixty operations in slot order. This file gives the node's data and
// what its rule engine needs of it (variable and handler finders, handler
// runs, the base record); the tree's own behaviour (update passes, drawing,
// event dispatch, the four kinds) is declared here and given by the kinds.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/ptr_array.h"
#include "core/record.h"
#include "core/string.h"
#include "effects/effect_logic_variable.h"
#include "render/render_callback.h"

namespace QX20 {

class CGEffect;
class CGEffectEvent;
class CGEffectEventHandler;
class CGFile;
class CGSndManager;
class CQXRenderer;

// The optional context of an event or a handler run (null when there is none).
struct CGEffectEventContext {
    static constexpr int32_t kFrameMarker = 1;
    static constexpr int32_t kSystemDied = 2;
    static constexpr int32_t kParticleDied = 3;
    static constexpr int32_t kParticleBorn = 4;

    int32_t m_nKind = 0;
    CGVector3 m_vPos;
};

// A host that wants a tree's outward events; installed on the root.
class IGEffectExternalHandler {
public:
    // The effect drops this handler (from CGEffect::Clear).
    virtual void OnDetach() = 0;
    // An event sent "To External Handler" by any node of the tree.
    virtual void OnEffectEvent(CGEffect* sender, CGEffectEvent* event) = 0;

protected:
    ~IGEffectExternalHandler() = default;
};

class CGEffect : public CEditParams {
public:
    // Kind ids: the first int32 of an effect record.
    static constexpr int32_t kKindBase = -1;
    static constexpr int32_t kKindContainer = 0;
    static constexpr int32_t kKindParticle = 1;
    static constexpr int32_t kKindAnim = 2;
    static constexpr int32_t kKindStatic = 3;
    // CEditParams class number of the base; each kind's is the next ones in kind order.
    static constexpr int32_t kClassIDBase = 4098;

    // m_nFlags.
    static constexpr int32_t kFlagVisible = 0x1;
    static constexpr int32_t kFlagAlphaFadeIn = 0x2;
    static constexpr int32_t kFlagAlphaFadeOut = 0x4;
    static constexpr int32_t kFlagPaused = 0x8;
    static constexpr int32_t kFlagImmortal = 0x10;
    static constexpr int32_t kFlagTemplate = static_cast<int32_t>(0x80000000u);

    // Fade states.
    static constexpr int32_t kFadeNone = 0;
    static constexpr int32_t kFadeIn = 1;
    static constexpr int32_t kFadeOut = 2;

    // m_nExecType of effects and handlers.
    static constexpr int32_t kExecOnlyFirst = 0;
    static constexpr int32_t kExecAll = 1;

    static constexpr int32_t kRecordVersion = 2;

    // Breaks the tree's cycles of counted references first.
    ~CGEffect() override;

    int GetClassID() const override { return kClassIDBase + 1 + m_nKindID; }

    // ---- the node's operations, in slot order
    virtual void Clear();
    // Releases the old devices and keeps the new ones counted; nulls allowed.
    virtual void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager);
    // The base part of the record, kind id first; false when the file is not open.
    virtual bool Write(CGFile* file) const;
    // The devices, then the record after the kind id; the lists are appended to.
    virtual bool Read(CGFile* file, CQXRenderer* renderer, CGSndManager* soundManager, bool build);
    virtual void OnCreateResources(EDXResourceType type) = 0;
    virtual void OnReleaseResources(EDXResourceType type) = 0;
    virtual void CreateDeviceResources() = 0;
    CGEffect* Clone() const override = 0;
    virtual bool IsAlive() = 0;
    virtual bool Reset() = 0;
    virtual void Play();
    virtual void Pause();
    virtual bool Draw() = 0;
    virtual void UpdateParams(float dt) = 0;
    virtual void Update(float dt) = 0;
    virtual void ForceTimeUpdate(int steps, float dt) = 0;
    virtual void ForceParamsUpdate(int steps, float dt) = 0;
    virtual void ResetLogic() = 0;
    virtual void UpdateLogic(float dt) = 0;
    virtual bool SendEvent(CGEffectEvent* event, const CGEffectEventContext* context) = 0;
    // Stores the handler on the root; true.
    virtual bool SetExternalHandler(IGEffectExternalHandler* handler);
    virtual bool CollectUnhandledEventNames(CGStringArray* names) = 0;
    // The handler of that name, created and added when missing; a new reference.
    virtual CGEffectEventHandler* GetOrCreateHandler(const char16_t* name);
    // The first handler of this node's own list with that ID; a new reference or null.
    virtual CGEffectEventHandler* FindHandler(const char16_t* name);
    virtual bool HasHandler(const char16_t* name);
    // Runs this node's handler of that name with the nearest callback; false when there is none.
    virtual bool ExecHandler(const char16_t* name, const CGEffectEventContext* context);
    virtual CGEffect* GetByAddress(int32_t addressType, const char16_t* id) = 0;
    virtual CGEffect* FindByID(const char16_t* fullID) = 0;
    // No node answers a path.
    virtual CGEffect* FindByPath(const char16_t* path);
    // 1: the context's position (false without one); 2: the vector; others: false.
    virtual bool SetPositionFrom(int32_t source, const CGVector3& pos, const CGEffectEventContext* context);
    virtual const char16_t* GetID() const;
    virtual void SetID(const char16_t* id);
    virtual const char16_t* GetNamespaceID() const;
    virtual void SetNamespaceID(const char16_t* ns);
    virtual const char16_t* GetFullID() const;
    // The node's namespace and ID, behind the namespaces of its ancestors.
    virtual void UpdateFullID();
    virtual void ApplyEvent(CGEffectEvent* event, const CGEffectEventContext* context) = 0;
    // The topmost ancestor (this node at the root); a new reference.
    virtual CGEffect* GetRoot();
    virtual bool IsContainer() const { return false; }
    virtual int GetChildCount() const { return 0; }
    virtual CGEffect* GetChild(int index) { (void)index; return nullptr; }
    virtual bool AddChild(CGEffect* child) { (void)child; return false; }
    virtual bool InsertChild(int index, CGEffect* child) { (void)index; (void)child; return false; }
    virtual bool RemoveChildAt(int index) { (void)index; return false; }
    virtual bool RemoveChild(CGEffect* child) { (void)child; return false; }
    virtual bool SwapChildren(int a, int b) { (void)a; (void)b; return false; }
    virtual int IndexOfChild(const CGEffect* child) const { (void)child; return -1; }
    // The local matrix times the parent's world matrix.
    virtual void GetWorldMatrix(CGMatrix& out);
    // Fade alpha x forced alpha x the parent's alpha.
    virtual float GetAlpha();
    virtual CGEffect* FindChildByID(const char16_t* id) { (void)id; return nullptr; }
    virtual CGEffect* ChildFromPoint(float x, float y) { (void)x; (void)y; return nullptr; }
    virtual CGEffect* FindChildByPath(const char16_t* path, const char16_t* childID)
    {
        (void)path;
        (void)childID;
        return nullptr;
    }
    virtual void SortChildrenByZ(bool ascending) { (void)ascending; }
    virtual float GetDepth() const { return m_vPos.z; }
    virtual bool HitTest(float x, float y, float* depth) { (void)x; (void)y; (void)depth; return false; }
    virtual bool GetBoundingRect(CGRect& out, bool world) { (void)out; (void)world; return false; }
    // The parent's path, then this ID and a backslash.
    virtual bool GetPath(CGString& out);
    // Keeps the new parent counted and releases the old one; answers the new one.
    virtual CGEffect* SetParent(CGEffect* parent);
    // The parent with a new reference; null at the root.
    virtual CGEffect* GetParent();
    // This node becomes a copy of the source: IDs with "_clone", Template
    // dropped, logic lists cloned; parent, host and callback not copied.
    virtual void CopyFrom(const CGEffect* source);

    // ---- non-virtual helpers of the node
    // Both directions of the base part (kind id written, not read).
    virtual bool Serialize(CGRecord& r);

    // Scale x rotation about z x translation.
    void GetLocalMatrix(CGMatrix& out) const;

    // The variable finders over this node's own list (exact names), new references.
    CGBasicEffectLogicVariable* FindVariable(const char16_t* name) const;
    CGBasicEffectLogicVariable* FindTrueVariable(const char16_t* name) const;
    CGBasicEffectLogicVariable* FindFalseVariable(const char16_t* name) const;
    // Sets this node's variable of that name true with the nearest callback;
    // false, and nothing created, when there is none.
    bool SetVariableTrue(const char16_t* name);

    // The external-variable callback: this node's, or the root's when it has none.
    void SetExtVarCallback(PFNEffectExtVarCallback callback, void* user);
    void GetNearestExtVarCallback(PFNEffectExtVarCallback& callback, void*& user);

    int32_t GetKindID() const { return m_nKindID; }
    int32_t GetFlags() const { return m_nFlags; }
    void SetFlags(int32_t flags) { m_nFlags = flags; }
    IGEffectExternalHandler* GetExternalHandler() const { return m_pExternalHandler; }
    CQXRenderer* GetRenderer() const { return m_pRenderer; }
    CGSndManager* GetSoundManager() const { return m_pSndManager; }
    int32_t GetExecType() const { return m_nExecType; }
    void SetExecType(int32_t type) { m_nExecType = type; }

    // The four logic lists: counted variables, owned predicates, counted
    // handlers, counted parameter procs.
    CGPtrArray& GetVariables() { return m_arrVariables; }
    const CGPtrArray& GetVariables() const { return m_arrVariables; }
    CGPtrArray& GetPredicates() { return m_arrPredicates; }
    CGPtrArray& GetHandlers() { return m_arrHandlers; }
    CGPtrArray& GetDynProcs() { return m_arrDynProcs; }

    CGVector3 m_vPos;
    CGVector3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    float m_fForcedAlpha = 1.0f;
    float m_fFadeAlpha = 1.0f;
    float m_fFadeInSpeed = 1.5f;
    float m_fFadeOutSpeed = 1.5f;
    int32_t m_nFadeState = kFadeNone;
    // The renderer's world matrix when this node, as a root, last passed the draw gate.
    CGMatrix m_mtrxHost;

protected:
    explicit CGEffect(int32_t kindId);

    const int32_t m_nKindID;
    CGString m_strID;
    CGString m_strNamespaceID;
    CGString m_strFullID;
    CGEffect* m_pParent = nullptr;           // counted
    CQXRenderer* m_pRenderer = nullptr;      // counted
    CGSndManager* m_pSndManager = nullptr;   // counted
    IGEffectExternalHandler* m_pExternalHandler = nullptr;  // not counted
    int32_t m_nFlags = kFlagVisible;
    PFNEffectExtVarCallback m_pfnExtVarCallback = nullptr;
    void* m_pExtVarUser = nullptr;
    int32_t m_nExecType = kExecOnlyFirst;
    CGPtrArray m_arrVariables{8};
    CGPtrArray m_arrPredicates{8};
    CGPtrArray m_arrHandlers{8};
    CGPtrArray m_arrDynProcs{8};
};

// "Effect" (-1), "Effect Container", "Effect PS", "Effect SpriteAnim", "Effect Static"; null otherwise.
const char16_t* GetEffectKindName(int kind);

// The ancestor walk of the letters: answers the effect the walker holds (with
// the walker's reference) and moves the walker on to its parent (null after
// the root). Start a walk with AssignRef(walker, effect).
CGEffect* NextEffectUp(CGEffect*& walker);

} // namespace QX20
