#pragma once
// Moves level objects along a path: each controlled object travels the
// integral of a velocity function once its own delay has run out, is placed
// at that distance on the path (and turned along it when asked), and passing
// one of the path's markers sends the events of the handlers that answer it.
// The path is also the container of the objects it moves: it draws, hit-tests
// and finds them in its own space.

#include <cstdint>

#include "core/edit_params.h"
#include "core/string.h"
#include "level/level_object.h"
#include "level/ref_list.h"

namespace QX20 {

class CGEventArray;
class IGScalarFunction;
class IGVectorFunction;

class CGPathLevelObject : public CGLevelObject {
public:
    static constexpr int32_t kRecordVersion = 1;

    // One moved object with its own start distance, delay and clock.
    class CGPathControlledObjectData : public CEditParams {
    public:
        static constexpr int32_t kRecordVersion = 1;

        CGPathControlledObjectData() = default;
        ~CGPathControlledObjectData() override;
        int GetClassID() const override { return 1028; }

        // Keeps the object with a reference and lets the old one go.
        void SetObject(CGLevelObject* object);
        // Clears the object (which drops its links to the path) and lets it go.
        void ReleaseObject();
        CGLevelObject* GetObject() const { return m_pLO; }

        float m_fDelay = 0.0f;
        float m_fTimeFactor = 1.0f;
        float m_fStartLength = 0.0f;
        float m_fElapsedTime = 0.0f;
        float m_fCurLength = 0.0f;
        int32_t m_nLastMarker = -1;

        QX_DECLARE_EDIT_PARAMS();

    private:
        friend class CGPathLevelObject;
        CGLevelObject* m_pLO = nullptr;  // counted
    };

    // The events sent when an object passes a marker; empty names answer all.
    class CGPathEventHandler : public CEditParams {
    public:
        static constexpr int32_t kRecordVersion = 1;

        CGPathEventHandler();
        ~CGPathEventHandler() override;
        int GetClassID() const override { return 1029; }
        bool Serialize(CGRecord& r);
        bool Answers(const char16_t* markerID, const char16_t* objectName) const;

        CGString m_strMarkerID;
        CGString m_strObjectID;
        CGEventArray* m_pEventArray = nullptr;  // counted

        QX_DECLARE_EDIT_PARAMS();
    };

    CGPathLevelObject();
    ~CGPathLevelObject() override;

    int GetClassID() const override { return 1030; }
    void OnParamsChanged() override { InitObjects(); }
    const char16_t* GetName() const override { return m_strID.c_str(); }
    void SetName(const char16_t* name) override { m_strID.Assign(name); }
    void OnEvent(CGEvent* event) override;
    bool IsContainer() const override { return true; }
    int GetChildCount() const override { return m_arrObjects.GetCount(); }
    CGLevelObject* GetChild(int index) const override;
    bool AddChild(CGLevelObject* object) override;
    bool RemoveChildAt(int index) override;
    bool RemoveChild(CGLevelObject* object) override;
    int IndexOfChild(const CGLevelObject* object) const override;
    CGVector3 GetWorldPos() const override;
    // The parent's transform after a translation by the position; without a
    // parent the translation alone.
    void GetWorldTransform(CGMatrix& out) const override;
    CGLevelObject* FindByPath(const char16_t* path) override;
    CGLevelObject* FindChildExcept(const char16_t* name, uint32_t required, uint32_t excluded) override;
    CGLevelObject* FindChildWithFlags(const char16_t* name, uint32_t required) override;
    CGLevelObject* FindChild(const char16_t* name) override;
    CGLevelObject* ChildAtPoint(float x, float y, uint32_t required) override;
    bool GetPath(CGString& out) const override;
    void Clear() override;
    // The moved objects live in the path's frame: they follow it there.
    bool SetLevelFrame(IGLVCAPI* frame) override;
    void SetPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    void SetRawPosition(float x, float y, float z) override { m_vPos = {x, y, z}; }
    CGVector3 GetPosition() const override { return m_vPos; }
    CGVector3 GetRawPosition() const override { return m_vPos; }
    CGLevelObject* Clone() const override;
    void SetDevices(CQXRenderer* renderer, CGSndManager* soundManager) override;
    void Relocalise() override;
    void Reset() override;
    bool Draw(CQXRenderer* renderer) override;
    int Update(int32_t stamp, float dt) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType type) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType type) override;
    float GetRealZ() const override { return m_vPos.z; }
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect& rect, bool world) override;
    void CreateDeviceResources(CQXRenderer* renderer, CGSndManager* soundManager) override;
    void OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared) override;
    void CopyCommonProperties(const CGLevelObject* source) override;
    // A read that fails leaves the path cleared.
    bool Serialize(CGRecord& r) override;

    // Every object back at its start distance with its clock at 0.
    void InitObjects();
    // Sends the events of every marker an object passed since it last fired.
    void FireMarkerEvents();
    void SendMarkerEvents(const char16_t* markerID, const char16_t* objectName);

    // Keep a reference to the function (null: none) and let the old one go.
    void SetPathFunction(IGVectorFunction* path);
    void SetVelocityFunction(IGScalarFunction* velocity);
    IGVectorFunction* GetPathFunction() const { return m_pPath; }
    IGScalarFunction* GetVelocityFunction() const { return m_pVelocity; }
    CGPathControlledObjectData* GetEntry(int index) const { return m_arrObjects.GetAt(index); }
    int GetHandlerCount() const { return m_arrHandlers.GetCount(); }
    CGPathEventHandler* GetHandler(int index) const { return m_arrHandlers.GetAt(index); }
    // Appends an empty handler; null when it cannot be made.
    CGPathEventHandler* AddHandler();

    CGString m_strID{u"path_"};
    CGVector3 m_vPos;
    bool m_blUseDirection = true;
    bool m_blCorrectVelocityByPath = false;
    float m_fVelocityFactor = 1.0f;

    QX_DECLARE_EDIT_PARAMS();

private:
    // Turns the object along the path at a distance (a zero tangent keeps its angle).
    void TurnObject(CGLevelObject* object, float distance);
    // x and y from the path point at a distance, z kept.
    void PlaceObject(CGLevelObject* object, float distance);
    bool SerializeFields(CGRecord& r);
    bool SerializeEntry(CGRecord& r, CGPathControlledObjectData*& entry);

    IGVectorFunction* m_pPath = nullptr;      // counted
    IGScalarFunction* m_pVelocity = nullptr;  // counted
    CGRefList<CGPathControlledObjectData> m_arrObjects;
    CGRefList<CGPathEventHandler> m_arrHandlers;
};

} // namespace QX20
