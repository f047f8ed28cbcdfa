#pragma once
// The messages of the effect rule engine: a command, a request to copy a
// template effect into a container, or a sound command for a container's
// sound palette. An event says where it goes (an address type and a list of
// effect IDs, or the tree's host) and what it asks for; routing and applying
// it are operations of the effect node.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/record.h"
#include "core/string.h"

namespace QX20 {


class CGEffectEvent : public CEditParams {
public:
    // Class ids (record kinds).
    static constexpr int32_t kKindCmd = 0;
    static constexpr int32_t kKindClone = 1;
    static constexpr int32_t kKindSound = 2;

    // m_nAddrType and the clone event's m_nTemplateSrcAddrType.
    static constexpr int32_t kAddrByID = 0;
    static constexpr int32_t kAddrByPath = 1;
    static constexpr int32_t kAddrToSelf = 2;
    static constexpr int32_t kAddrToParent = 3;
    static constexpr int32_t kAddrToChilds = 4;
    static constexpr int32_t kAddrToChildsRecursive = 5;

    // m_nEventHandler.
    static constexpr int32_t kToObject = 0;
    static constexpr int32_t kToExternalHandler = 1;

    ~CGEffectEvent() override;

    CGEffectEvent* Clone() const override = 0;
    virtual int32_t GetEventID() const { return m_nCLSID; }
    virtual bool SetProcessed(bool processed);
    virtual bool IsProcessed() const { return m_blProcessed; }
    // Common fields and the other's IDs appended; the kind's fields only from the same kind.
    virtual void CopyFrom(const CGEffectEvent* other);

    // Both directions of the record, class id included when writing (the
    // family's reader takes it before the record).
    virtual bool Serialize(CGRecord& r);

    const char16_t* GetParamCaption(const char16_t* name) const override;
    const char16_t* GetParamEditHint(const char16_t* name) const override;

    // The addressed IDs (owned strings; an empty slot writes as absent).
    uint32_t GetAddrIDCount() const { return m_arrAddrID.GetCount(); }
    const char16_t* GetAddrID(uint32_t i) const { return m_arrAddrID.GetText(i); }
    bool AddAddrID(const char16_t* id) { return m_arrAddrID.Add(id); }
    void ClearAddrIDs() { m_arrAddrID.Clear(); }

    int32_t m_nAddrType = kAddrByID;
    int32_t m_nEventHandler = kToObject;
    CGString m_strEventName;

    QX_DECLARE_EDIT_PARAMS();

protected:
    explicit CGEffectEvent(int32_t kind, const char16_t* name);

    const int32_t m_nCLSID;
    bool m_blProcessed = false;
    CGStringArray m_arrAddrID;

private:
    struct Access;
    static const CEditArrayAccess s_AddrIDAccess;
};

class CGCmdEffectEvent : public CGEffectEvent {
public:
    static constexpr int32_t kClassID = 4103;
    static constexpr int32_t kRecordVersion = 2;

    // m_nCmdID.
    static constexpr int32_t kCmdComplete = -1;
    static constexpr int32_t kCmdNone = 0;
    static constexpr int32_t kCmdShow = 1;
    static constexpr int32_t kCmdHide = 2;
    static constexpr int32_t kCmdReset = 3;
    static constexpr int32_t kCmdPlay = 4;
    static constexpr int32_t kCmdPause = 5;
    static constexpr int32_t kCmdResetAndPlay = 6;
    static constexpr int32_t kCmdKill = 7;
    static constexpr int32_t kCmdExecHandler = 8;
    static constexpr int32_t kCmdEnableBorn = 9;
    static constexpr int32_t kCmdDisableBorn = 10;
    static constexpr int32_t kCmdVisibleOn = 11;
    static constexpr int32_t kCmdVisibleOff = 12;

    CGCmdEffectEvent() : CGEffectEvent(kKindCmd, u"cmd_event_") {}

    int GetClassID() const override { return kClassID; }
    CGCmdEffectEvent* Clone() const override;
    void CopyFrom(const CGEffectEvent* other) override;
    // A version-1 record ends after the command: it has no argument.
    bool Serialize(CGRecord& r) override;

    int32_t m_nCmdID = kCmdNone;
    CGString m_strArg1;

    QX_DECLARE_EDIT_PARAMS();
};

class CGCloneEffectEvent : public CGEffectEvent {
public:
    static constexpr int32_t kClassID = 4104;

    // m_nPosSrc.
    static constexpr int32_t kPosFromContext = 1;
    static constexpr int32_t kPosCoords = 2;
    static constexpr int32_t kPosLastMousePos = 3;
    static constexpr int32_t kPosLastMouseClick = 4;
    static constexpr int32_t kPosDefault = 5;

    CGCloneEffectEvent();

    int GetClassID() const override { return kClassID; }
    CGCloneEffectEvent* Clone() const override;
    void CopyFrom(const CGEffectEvent* other) override;
    bool Serialize(CGRecord& r) override;

    int32_t m_nTemplateSrcAddrType = kAddrByID;
    CGString m_strTemplateSrcID;
    // Stored, copied and editable; the copy keeps the ID copying gives it.
    CGString m_strCreatedObjectID;
    int32_t m_nPosSrc = kPosCoords;
    bool m_blSortEffectsByZ = false;
    CGVector3 m_vPos;

    QX_DECLARE_EDIT_PARAMS();
};

class CGSoundEffectEvent : public CGEffectEvent {
public:
    static constexpr int32_t kClassID = 4105;

    static constexpr int32_t kCmdPlay = 1;
    static constexpr int32_t kCmdStop = 2;

    CGSoundEffectEvent() : CGEffectEvent(kKindSound, u"snd_event_") {}

    int GetClassID() const override { return kClassID; }
    CGSoundEffectEvent* Clone() const override;
    void CopyFrom(const CGEffectEvent* other) override;
    bool Serialize(CGRecord& r) override;
    const char16_t* GetParamCaption(const char16_t* name) const override;

    CGString m_strSoundID;
    int32_t m_nCmdID = kCmdPlay;

    QX_DECLARE_EDIT_PARAMS();
};

// "CmdEvent", "CloneEffectEvent", "SoundEvent"; null otherwise.
const char16_t* GetEffectEventKindName(int kind);
CGEffectEvent* CreateEffectEvent(int kind);
// A class id and its record; null (nothing leaked) for an unknown class id or a damaged record.
CGEffectEvent* ReadEffectEvent(CGRecord& r);

// The editor's kind list of event arrays: ids 0..2 with their names.
extern const CEditKindTable kEffectEventKinds;

} // namespace QX20
