#pragma once
// GUI messages as records and editable lists of them. Controls fire these
// lists on their events; a message channel of the "GUI Message" kind owns one.
// The lists live here, below the GUI, because channels store them in their
// records; delivering a message is the GUI's business.

#include <cstdint>
#include <string_view>

#include "core/edit_params.h"
#include "core/typed_array.h"
#include "core/string.h"

namespace QX20 {

class CGRecord;

// Message ids (m_nMsgID).
enum EGUIMsg3 : int32_t {
    c_nGUIMsg3_None = 0,
    c_nGUIMsg3_MouseMoved = 1,
    c_nGUIMsg3_MouseClicked = 2,
    c_nGUIMsg3_MouseRClicked = 3,
    c_nGUIMsg3_KeyEsc = 4,
    c_nGUIMsg3_KeyReturn = 5,
    c_nGUIMsg3_Command = 6,
    c_nGUIMsg3_RangeCtrlChangePos = 7,
    c_nGUIMsg3_RangeCtrlChangePosMouseUp = 8,
    c_nGUIMsg3_MovieCtrlPlayEnd = 9,
    c_nGUIMsg3_Anim3DEndCycle = 10,
    c_nGUIMsg3_MapOnAddZoomPercent = 11,
    c_nGUIMsg3_FillComplete = 12,
    c_nGUIMsg3_CloseWnd = 13,
    c_nGUIMsg3_CreateWnd = 14,
    c_nGUIMsg3_SetText = 15,
    c_nGUIMsg3_PlayMusic = 16,
    c_nGUIMsg3_PlayFx = 17,
    c_nGUIMsg3_StopSound = 18,
};
inline constexpr int kGUIMsg3Count = 19;
// System commands (m_nSysCmdID) run 0 "None" .. 31 "WantTU_Off".
inline constexpr int kGUISysCmdCount = 32;

extern const CEditEnumTable g_GUIMsgIDEnum;
extern const CEditEnumTable g_GUISysCmdEnum;

// One message: a target control (its id or a backslash path; empty for any),
// a message id, a system command, a flag word and a user command text.
struct CGUIMsg3 {
    int32_t m_nMsgID = 0;
    int32_t m_nSysCmdID = 0;
    int32_t m_nFlags = 0;
    CGString m_strCtrlID;
    CGString m_strUserCmdID;

    void Init();
    void Free() { Init(); }
    // The target control's id as text to compare (empty for any).
    std::u16string_view GetCtrlID() const { return m_strCtrlID.c_str(); }
    // Ids, flags and both texts.
    void CopyTo(CGUIMsg3& target) const;
};

// What a message list is fired through: a GUI control posts each message on
// its way (the GUI implements it; core only stores the lists).
class IGUIMessagePoster {
public:
    virtual bool PostMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd,
                             int32_t flags) = 0;

protected:
    ~IGUIMessagePoster() = default;
};

// The counted, editable element of message lists.
class CGUIMessage3CPI : public CEditParams {
public:
    CGUIMessage3CPI() = default;
    int GetClassID() const override { return 0x717; }
    CGUIMessage3CPI* Clone() const override;

    // The record (no kind, no version): ids, flags, control id, user command.
    bool Serialize(CGRecord& r);

    CGUIMsg3 m_Msg;

    QX_DECLARE_EDIT_PARAMS();
};

class CGUIMessageArray : public CEditParams {
public:
    CGUIMessageArray() = default;
    ~CGUIMessageArray() override { Clear(); }

    int GetClassID() const override { return 0x718; }
    CGUIMessageArray* Clone() const override;

    // Releases every message and frees the list.
    void Clear();
    // Replaces the messages by copies of the other's; false for a null other
    // (the list is then empty).
    bool CopyFrom(const CGUIMessageArray* other);
    // int32 version 1 (read and not checked), int32 count, the messages;
    // reading appends the stored messages to those already held.
    bool Serialize(CGRecord& r);
    // Posts every message in list order through the poster; true when any
    // post answered true (false for a null poster). The list is walked over
    // a copy of its references: a post may change or free the list's owner.
    bool Fire(IGUIMessagePoster* poster) const;

    int GetCount() const { return static_cast<int>(m_arrMessages.GetCount()); }
    // The message without a new reference; null out of range.
    CGUIMessage3CPI* GetMessage(int index) const;
    // Appends a new message with these values; its index or -1.
    int AddMessage(const char16_t* ctrlID, int32_t msgID, int32_t sysCmdID, const char16_t* userCmd, int32_t flags);
    // Appends the message itself (taking a reference); its index or -1.
    int AddMessageObject(CGUIMessage3CPI* message);
    bool RemoveMessage(int index);
    bool SwapMessages(int i, int j);

    QX_DECLARE_EDIT_PARAMS();

private:
    CGRefArray<CGUIMessage3CPI> m_arrMessages;
};

} // namespace QX20
