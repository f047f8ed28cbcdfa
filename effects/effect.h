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

class CGCloneEffectEvent;
class CGEffect;
class CGEffectEvent;
class CGEffectEventHandler;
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
    virtual void OnCreateResources(EDXResourceType type) = 0;
    virtual void OnReleaseResources(EDXResourceType type) = 0;
    virtual void CreateDeviceResources() = 0;
    CGEffect* Clone() const override = 0;
    virtual bool IsAlive() = 0;
    // The procs' time back to 0, ResetLogic, then "OnReset" (its result).
    virtual bool Reset();
    virtual void Play();
    virtual void Pause();
    // The draw gate: false without a renderer, for a Template node, or when
    // hidden with no fade running; a root first keeps the renderer's world
    // matrix as its host matrix. The kinds draw after it passes.
    virtual bool Draw();
    // The fade step, then the parameter procs.
    virtual void UpdateParams(float dt);
    // UpdateParams, then UpdateLogic.
    virtual void Update(float dt);
    // `steps` updates of dt (0.02 when |dt| <= 0.00001).
    virtual void ForceTimeUpdate(int steps, float dt);
    virtual void ForceParamsUpdate(int steps, float dt);
    // Variables back to their initial values, predicates to their initial flags.
    virtual void ResetLogic();
    // Time updates of the variables that want them, then the predicates by m_nExecType.
    virtual void UpdateLogic(float dt);
    // Routes one event from this node: to the root's host, to the parent, to
    // this node, or to the nodes its IDs name.
    virtual bool SendEvent(CGEffectEvent* event, const CGEffectEventContext* context);
    // Stores the handler on the root; true.
    virtual bool SetExternalHandler(IGEffectExternalHandler* handler);
    // Appends the built-in handler names this node could still define.
    virtual bool CollectUnhandledEventNames(CGStringArray* names);
    // The handler of that name, created and added when missing; a new reference.
    virtual CGEffectEventHandler* GetOrCreateHandler(const char16_t* name);
    // The first handler of this node's own list with that ID; a new reference or null.
    virtual CGEffectEventHandler* FindHandler(const char16_t* name);
    virtual bool HasHandler(const char16_t* name);
    // Runs this node's handler of that name with the nearest callback; false when there is none.
    virtual bool ExecHandler(const char16_t* name, const CGEffectEventContext* context);
    // 0 by full ID, 1 by path (nobody), 2 this node, 3 its parent; a new reference or null.
    virtual CGEffect* GetByAddress(int32_t addressType, const char16_t* id);
    // The nearest namespaced ancestor's subtree first, then the whole tree.
    virtual CGEffect* FindByID(const char16_t* fullID);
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
    // Performs the commands every node knows; a container also clones.
    virtual void ApplyEvent(CGEffectEvent* event, const CGEffectEventContext* context);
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
    // Handler runs nested deeper than this are skipped (a handler that runs
    // itself again through its events would otherwise never end).
    static constexpr int kMaxHandlerNesting = 64;
    // Handler runs started within one outermost run, at most; the rest are skipped.
    static constexpr int kMaxHandlerRunsPerDispatch = 4096;
    // The particle records that the live emitters of one tree may hold: a
    // clone request that would take the tree past it is refused (logged once
    // per tree). At this many an update stays within some 60 ms; clone
    // events that fire again and again otherwise pile up emitters without end.
    static constexpr int64_t kMaxTreeParticles = int64_t{1} << 18;
    // The nodes one tree may hold, refused in the same way: clones of a
    // template that adds no particle record (an emitter whose pool is empty,
    // an empty container) are stopped here. Trees are tens of nodes; at this
    // many an update stays within a few milliseconds.
    static constexpr int64_t kMaxTreeNodes = int64_t{1} << 14;

    // Reacts to the Visible bit of the changed bits: starts a fade or runs
    // "OnVisibleOn" / "OnVisibleOff" at once. The caller stores the flags first.
    static void OnVisibleChanged(CGEffect* effect, int32_t bitsSet, int32_t bitsCleared);
    // The Show and Hide commands: the flags stored, then the notice.
    void SetVisibleWithNotice(bool visible);

    // Both directions of the base part (kind id written, not read). Reading
    // keeps the record's devices and appends to the lists; the kinds make
    // what they read on those devices, building device resources at once
    // when the record loads now.
    virtual bool Serialize(CGRecord& r);

    // Scale x rotation about z x translation.
    void GetLocalMatrix(CGMatrix& out) const;
    // A rectangle of the node's own space taken by its world or local matrix:
    // the bounding rectangle every kind answers.
    CGRect ToBoundsSpace(const CGRect& rc, bool world);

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

    bool IsTemplate() const { return (m_nFlags & kFlagTemplate) != 0; }
    bool IsPaused() const { return (m_nFlags & kFlagPaused) != 0; }
    bool IsVisible() const { return (m_nFlags & kFlagVisible) != 0; }
    bool IsImmortal() const { return (m_nFlags & kFlagImmortal) != 0; }
    int32_t GetKindID() const { return m_nKindID; }
    int32_t GetFlags() const { return m_nFlags; }
    // A change of Template is counted towards the tree's bounds at once.
    void SetFlags(int32_t flags);
    IGEffectExternalHandler* GetExternalHandler() const { return m_pExternalHandler; }
    CQXRenderer* GetRenderer() const { return m_pRenderer; }
    CGSndManager* GetSoundManager() const { return m_pSndManager; }
    // What this node and its descendants count towards the bounds of their
    // tree: nodes (this one included), and the particle records of live
    // emitters outside templates. Kept up to date as children come and go
    // and emitters change, so that a clone request need not walk the tree.
    int64_t GetTreeNodes() const { return m_nTreeNodes; }
    int64_t GetTreeParticles() const { return m_nTreeParticles; }
    // The particle records of every emitter of the subtree, templates and
    // dead ones too: what a copy, whose emitters are reset, would hold.
    int64_t GetTreePools() const { return m_nTreePools; }
    // The levels of the subtree: 1 for a node without children.
    int32_t GetTreeHeight() const { return m_nTreeHeight; }
    // The container whose list holds this node and counts its share; not
    // counted, and kept when Clear drops the parent, as the list keeps the node.
    CGEffect* GetListedIn() const { return m_pListedIn; }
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

    // The proc array: an index out of range leaves the value alone (true);
    // its kind choices follow the proc kinds.
    bool GetArrayElement(const char16_t* name, int index, CEditParamValue& value) const override;
    int GetArrayKindID(const char16_t* name, int index) const override;

    QX_DECLARE_EDIT_PARAMS();

protected:
    explicit CGEffect(int32_t kindId);

    // The gates of the container, particle and animation kinds' parameter
    // phase: a Template node, or a paused one with no fade running, does nothing.
    bool IsParamPhaseGated() const { return IsTemplate() || (IsPaused() && m_nFadeState == kFadeNone); }
    // A clone of the template the event names, placed in this container,
    // unless the tree would pass a bound: its nodes, its live particle
    // records, or the levels its reader takes (kMaxEffectTreeDepth), so that
    // a tree its rules have grown still writes and reads back. A refusal is
    // decided before the template is copied.
    void PerformCloneRequest(CGEffectEvent* event, const CGEffectEventContext* context);
    // The bounds a clone request may run into.
    enum class ECloneBound { Nodes, Particles, Depth };
    // Logs, once for the tree of that root, that a bound refused a clone.
    void RefuseCloneOverBound(CGEffect* root, const CGCloneEffectEvent* request, ECloneBound bound);
    // The top of the lists this node is in (itself when it is in none) with
    // a new reference, and this node's level below it (the top is level 1).
    CGEffect* GetListTop(int& level);
    // Counts this node's share of the bounds again (its own emitter, its
    // Template flag, its children's shares and heights) and passes the
    // change up through the containers that list it. Each change to what a
    // node counts calls it.
    void RecountTreeShare();
    // A child joins (+1) or leaves (-1) this node's list: its share is added
    // or taken away and it is marked as listed here or nowhere, without the
    // recount. A child that leaves is out of the list already.
    void AddChildShare(CGEffect* child, int sign);
    // The child is listed nowhere, the sums left alone: for a container that
    // lets go of all its children and zeroes its sums itself.
    static void ForgetChildListing(CGEffect* child) { child->m_pListedIn = nullptr; }
    // Whether this container may list the node: one in a list or with a
    // parent stays where it is (its container counts it), and this node or
    // a container above it would close a loop.
    bool CanTakeChild(const CGEffect* child) const;
    // The tallest listed child's height and how many are that tall, from the
    // children themselves; a node without children has none.
    virtual void RecountChildHeight();
    // A child of that height joins or leaves the tallest children's count.
    void CountChildHeight(int32_t height);
    void UncountChildHeight(int32_t height);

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
    // A root's: a bound has refused a clone and said so.
    bool m_blCloneBoundLogged = false;
    CGEffect* m_pListedIn = nullptr;         // not counted
    // The share of the bounds as last counted, and the sum of the children's.
    int64_t m_nTreeNodes = 1;
    int64_t m_nTreeParticles = 0;
    int64_t m_nTreePools = 0;
    int64_t m_nChildNodes = 0;
    int64_t m_nChildParticles = 0;
    int64_t m_nChildPools = 0;
    // The height as last counted; the tallest child's and how many are that tall.
    int32_t m_nTreeHeight = 1;
    int32_t m_nChildHeight = 0;
    int32_t m_nTallestChildren = 0;
    CGPtrArray m_arrVariables{8};
    CGPtrArray m_arrPredicates{8};
    CGPtrArray m_arrHandlers{8};
    CGPtrArray m_arrDynProcs{8};
};

// "Effect" (-1), "Effect Container", "Effect PS", "Effect SpriteAnim", "Effect Static"; null otherwise.
const char16_t* GetEffectKindName(int kind);
// The kind offered as choice i of an effect-kind list: i below 4, else 5.
int GetEffectKindID(int index);

// The smallest effect record (a version-1 base part and the smallest kind part),
// for checking child counts against the bytes left.
inline constexpr uint32_t kMinEffectRecordBytes = 88;

// A new node (count 1) of kind 0 to 3; null otherwise.
CGEffect* CreateEffect(int kind);
// The deepest effect tree a file may hold (the root is level 1); a deeper one
// fails the read with a log line.
inline constexpr int kMaxEffectTreeDepth = CGRecordDepth::kMaxEffects;
// The line a write logs when it refuses a tree deeper than that.
inline constexpr const char16_t* kTooDeepToWriteLog = u"Effect tree deeper than %d levels: the %s fails";
// A whole tree: the kind, the node's record, then the full IDs; the devices
// and the building come from the record's context. Null, and the record
// failed, when the kind is unknown or the record cannot be read whole (what
// was read is let go).
CGEffect* ReadEffect(CGRecord& r);
// The tree of an effect file (".gef") from the search folders or the current
// folder, else under its fallback name, read with the context given. Null
// when neither opens or the tree cannot be read.
CGEffect* LoadEffectFile(const char16_t* name, const CGRecordContext& context);
// "click_penalty.gef" (LoadEffectFile), built at once, without a sound manager.
CGEffect* LoadClickPenaltyEffect(CQXRenderer* renderer);

// The node itself or the first node below it, depth first, whose full ID is
// the ID; a new reference or null.
CGEffect* FindEffectInTree(CGEffect* node, const char16_t* fullID);

// Sort comparators over slots holding effect pointers: the depth difference
// x 10000, truncated (depths closer than 0.0001 compare equal); null gives 0.
int CompareEffectsByDepthAsc(const void* a, const void* b);
int CompareEffectsByDepthDesc(const void* a, const void* b);

// A point taken into the effect's local space (by the local matrix itself
// when it cannot be inverted).
CGVector2 EffectPointToLocal(const CGEffect* effect, float x, float y);

// The ancestor walk of the letters: answers the effect the walker holds (with
// the walker's reference) and moves the walker on to its parent (null after
// the root). Start a walk with AssignRef(walker, effect).
CGEffect* NextEffectUp(CGEffect*& walker);

} // namespace QX20
