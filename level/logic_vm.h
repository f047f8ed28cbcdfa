#pragma once
// The production-rule engine of one level. It is bound to the level's root
// frame tree and its templates tree, fires at most one ready rule per tick
// (the active frame's rules first, then its parents'), runs the auto-hint
// timer and the running system handlers, carries the object held on the mouse
// cursor and hands the events it sends to their receivers.

#include <cstdint>
#include <vector>

#include "core/crt.h"
#include "core/log.h"
#include "core/math.h"
#include "core/ref_counter.h"
#include "core/string.h"
#include "core/typed_array.h"

namespace QX20 {

class CGAddToInventoryEvent;
class CGAutoAddToInventoryEvent;
class CGAutoReplaceLOEvent;
class CGChanelData;
class CGEvent;
class CGReplaceLOEvent;
class CGLevelFrame;
class CGLetter;
class CGLevelObject;
class CGLogicPredicate;
class CGSysHandler;
class CQXRenderer;
class IUserHandler;

// A rule found ready to hint, with the frame it is ready in.
struct CGHintPredicateEntry {
    CGLogicPredicate* pPredicate;
    CGLevelFrame* pFrame;
};

// rand() / 32768: a float in [0, 1).
inline float RandomUnit() { return RandomFraction(); }

// The auto-hint states.
enum : int32_t {
    kAutoHintWaitFull = 0,
    kAutoHintWaitShort = 1,
    kAutoHintInRound = 2,
};

// Press result bits: OR-ed over the objects and frames of a left-button press
// and reported to the user handler.
enum : uint32_t {
    kPressWantUI = 0x1,          // a WantUI object received the press
    kPressUIActive = 0x2,        // and used it itself
    kPressDropTarget = 0x4,      // a drop target received the held object
    kPressClickRule = 0x8,
    kPressDragRule = 0x10,
    kPressTakenToCursor = 0x20,
    kPressDialog = 0x40,
    kPressSoundDisabled = 0x80,
    kPressSoundEnabled = 0x100,
};
// What stops the walk over the objects under the mouse.
inline constexpr uint32_t kPressStopBits = 0x1FA;
// What counts as activity for the auto hints.
inline constexpr uint32_t kPressActivityBits = 0x3A;

// The log files of the engine's diagnostics.
inline constexpr const char16_t* kScenarioLog = u"Scenario.log";
inline constexpr const char16_t* kDragLogicLog = u"DragLogic.log";
inline constexpr const char16_t* kTextHelpLog = u"text_help.loc";

class CGLogicVM : public CRefCounter {
public:
    CGLogicVM();
    ~CGLogicVM() override;
    CGLogicVM(const CGLogicVM&) = delete;
    CGLogicVM& operator=(const CGLogicVM&) = delete;

    // ---- lifecycle
    // Drops the trees bound before, keeps both (counted) and gives them this
    // engine; switches the UI logic and auto hints on and waits the full
    // delay. True when both trees were given and took the engine.
    bool Bind(CGLevelFrame* rootFrame, CGLevelFrame* templatesFrame);
    // Lets go of everything: hovered and held objects (the held one is not put
    // back), the active frame, both trees and every system handler.
    void Reset();
    // Puts the held object back and finishes every system handler, so a saved
    // level holds nothing in flight and nothing on the cursor.
    void PrepareSave();
    // Sends the old frame's close events and the new frame's activation
    // events (both must exist), keeps the new frame, updates the silhouettes.
    void SetActiveFrame(CGLevelFrame* frame);

    // ---- the tick
    // The held object, one ready rule, the auto hints, the system handlers;
    // true when a rule ran.
    bool OnTimeUpdate(int32_t stamp, float dt);
    // Counted frame in out (null when nothing is ready).
    CGLogicPredicate* FindReadyPredicate(CGLevelFrame** outFrame);
    bool IsPredicateReady(CGLogicPredicate* rule, CGLevelFrame* frame);
    bool ExecPredicate(CGLevelFrame* frame, CGLogicPredicate* rule);
    // Counted: a shown object of the frame (null: the active frame) whose
    // name's stem matches the name's, else a flying object of a running
    // handler.
    CGLevelObject* FindObjectByPrefix(CGLevelFrame* frame, const char16_t* name);
    void UpdateSilhouetteItems();

    // ---- routing (logic_vm_routing.cpp)
    // Routes one event by its frame address and handler type; the frame is
    // the sender's (may be null). An event nobody marked processed ends at the
    // user handler. Sends nest at most kMaxSendDepth deep: level data can make
    // rules, commands and frames send each other forever.
    static constexpr int kMaxSendDepth = 64;
    bool SendEvent(CGEvent* event, CGLevelFrame* frame);
    // An appear event reaches the frame first as a logic-event copy.
    bool DeliverToFrame(CGLevelFrame* frame, CGEvent* event);
    // By handler type; afterwards an unprocessed event goes to the frame.
    bool SendEventToFrame(CGLevelFrame* frame, CGEvent* event);
    bool SendEventToFrameLOID(CGLevelFrame* frame, CGEvent* event, const char16_t* name);
    // Every child frame's subtree first, then the frame itself.
    bool SendEventToTree(CGLevelFrame* frame, CGEvent* event);
    // Delivers an event to one object bound by a rule's letter; the event's
    // object name is the object's for the call.
    bool SendEventToObject(CGEvent* event, CGLevelObject* object);
    // A channel-data event's channel to the hosting GUI.
    bool SendChanelDataEvent(CGEvent* event);
    // A GUI control's channel addressed to the level: with argument 0, the
    // events of an "LVM Events" channel sent to the system go through the
    // routing from the active frame.
    bool ExecChanelData(CGChanelData* chanel, int32_t argument);

    // ---- the system executor (logic_vm_exec.cpp)
    // Nothing (false) without a frame or an event.
    bool ExecSystemEvent(CGLevelFrame* frame, CGEvent* event);
    bool ExecDeleteObjectEvent(CGLevelFrame* frame, CGEvent* event);
    bool ExecDeleteObjectEventLOID(CGLevelFrame* frame, CGEvent* event, const char16_t* name);
    // Places the object by a position source (EGPosSrc); false when the source
    // gives no position.
    bool ExecSysEventSetObjectPos(int32_t posSrc, CGLevelFrame* frame, CGLevelObject* object, float x, float y,
                                  float z, const char16_t* name);
    bool ExecAddTargetEvent(CGLevelFrame* rootFrame, CGEvent* event);
    bool ExecDelTargetEvent(CGLevelFrame* rootFrame, CGEvent* event);
    // Set-hint-rule, rule-params and I-spy events on the frame's named rules.
    bool ExecRuleEvent(CGLevelFrame* frame, CGEvent* event);
    // Counted: the templates frame's direct child of the type and name; the
    // type's default name applies when no name is given and nameGiven is false.
    CGLevelObject* FindTemplateObject(int32_t typeId, bool nameGiven, const char16_t* name) const;
    // A balloon from a template (else the black bar) with the text of the id
    // (a random default text for a drag dialog or a missing text); always false.
    bool ShowDefaultDialog(const char16_t* textId, const char16_t* templateName, float x, float y,
                           const char16_t* onCloseVarName, bool dragDialog, bool posByAppendix,
                           const char16_t* objectName);
    // The level's skip, help and back commands (false without a level).
    bool DoSkip();
    bool DoHelp();
    bool DoBack();

    // ---- input (logic_vm_mouse.cpp): the active frame, then the root frame
    // unless a HUD control hosts its input.
    bool UpdateMouseCursor(float x, float y, uint32_t keys);
    bool OnMouseMove(float x, float y, uint32_t keys);
    bool OnMouseLBtnDown(float x, float y, uint32_t keys);
    bool OnMouseLBtnUp(float x, float y, uint32_t keys);
    bool OnMouseRBtnDown(float x, float y, uint32_t keys);
    bool OnMouseRBtnUp(float x, float y, uint32_t keys);
    // The mouse is over a GUI window: hover tracking only.
    bool OnMouseHover(float x, float y, uint32_t keys);
    // Stores the position and moves the held object there, keeping its depth.
    void SetMousePos(float x, float y);
    // One frame's part of a pass (also what a HUD control that hosts the root
    // frame calls through the frame).
    bool FrameMouseMove(CGLevelFrame* frame, float x, float y, uint32_t keys);
    // The press result bits (kPress...).
    uint32_t FrameMouseLBtnDown(CGLevelFrame* frame, float x, float y, uint32_t keys);
    bool FrameMouseLBtnUp(CGLevelFrame* frame, float x, float y, uint32_t keys);
    bool FrameMouseRBtnDown(CGLevelFrame* frame, float x, float y, uint32_t keys);
    bool FrameMouseRBtnUp(CGLevelFrame* frame, float x, float y, uint32_t keys);
    bool FrameMouseHover(CGLevelFrame* frame, float x, float y, uint32_t keys);
    // Whether an object of the frame under the point chose the cursor.
    bool UpdateFrameMouseCursor(CGLevelFrame* frame, float x, float y, uint32_t keys);
    // The press result bits of a click on, or a drop of the held object on, an object.
    uint32_t ClickObject(CGLevelObject* object, CGLevelFrame* frame, float x, float y, uint32_t keys);
    uint32_t DropObjectOn(CGLevelObject* target, CGLevelFrame* frame, float x, float y, uint32_t keys);
    // The first rule (its letters bound) from the active frame up whose left
    // letters name the object (both objects) and hold; the frame it was found
    // in comes back counted.
    CGLogicPredicate* FindClickPredicate(CGLevelObject* object, CGLevelFrame** outFrame);
    CGLogicPredicate* FindDragPredicate(CGLevelObject* target, CGLevelObject* held, CGLevelFrame** outFrame);
    // The hovered object (counted) or null; null clears it unless it was set
    // during this pass.
    void SetHoverObject(CGLevelObject* object, float x, float y, uint32_t keys);
    CGLevelObject* PeekHoverObject() const { return m_pHoverObject; }

    // ---- hints (logic_vm_hints.cpp)
    // A hint asked for; false when there is nothing to show.
    bool DoHint();
    // Hides the frame's hint objects and drops every attached highlight.
    void HideHintObjects(CGLevelFrame* frame);
    // The text-hint balloon with the level's text for the id; always false.
    bool ShowTextHint(const char16_t* textId, float x, float y);
    // The hidden-object test mode's report of a found object.
    bool ReportHOTestFind(CGLevelObject* object);
    // Whether the rule can hint in the frame: a hint rule, enabled, whose left
    // letters all hold under one of the readiness masks (they stay bound).
    bool IsHintPredicateReady(CGLogicPredicate* rule, CGLevelFrame* frame);
    // The ready hint rules from the active frame up to the root, each with its
    // frame, keeping those with a hint letter bound to an object of the active
    // frame (the others' letters are unbound); the count listed.
    int FindHintPredicates(std::vector<CGHintPredicateEntry>& out);

    // ---- replace and fly-to-inventory (logic_vm_flights.cpp): false for a
    // null event and when no template is found.
    bool ExecReplaceLOEvent(CGReplaceLOEvent* event);
    bool ExecAutoReplaceLOEvent(CGAutoReplaceLOEvent* event);
    bool ExecAddToInventoryEvent(CGAddToInventoryEvent* event);
    bool ExecAutoAddToInventoryEvent(CGAutoAddToInventoryEvent* event);

    // ---- the object on the cursor
    bool HasCursorObject() const { return m_pCursorObject != nullptr; }
    CGLevelObject* PeekCursorObject() const { return m_pCursorObject; }
    // Drops what is held, takes the object out of its frame onto the cursor.
    bool AttachCursorObject(CGLevelObject* object, CGLevelFrame* sourceFrame);
    // Puts the held object back in its place; false when nothing is held.
    bool DetachCursorObject();

    // ---- system handlers (owned)
    // Appends and takes the handler over; false (handler deleted) on failure.
    bool AddSysHandler(CGSysHandler* handler);
    int GetSysHandlerCount() const { return static_cast<int>(m_arrSysHandlers.GetCount()); }
    CGSysHandler* GetSysHandler(int index) const;
    // Every handler one step on, each deleted once it has finished (the tick
    // does this after its rule; a host calls it alone to let the flights of
    // a finished level land).
    void UpdateSysHandlers(int32_t stamp, float dt);
    // Every handler, then the held object.
    void DrawOverlay(CQXRenderer* renderer);

    // ---- settings and state
    bool IsAdvancedMode() const { return m_blAdvancedMode; }
    void SetAdvancedMode(bool on) { m_blAdvancedMode = on; }
    void SetAutoHintDelay(float seconds) { m_fAutoHintDelay = seconds; }
    void SetAutoHintInterval(float seconds) { m_fAutoHintInterval = seconds; }
    void SetUserHandler(IUserHandler* handler) { m_pUserHandler = handler; }
    IUserHandler* GetUserHandler() const { return m_pUserHandler; }
    void SetHostedByGUI(bool on) { m_blHostedByGUI = on; }
    void SetRootInputHosted(bool on) { m_blRootInputHosted = on; }
    void SetLogging(bool on) { m_blLogging = on; }
    bool IsLogging() const { return m_blLogging; }
    // A line of the scenario log, when logging.
    template <class... Args>
    void Log(const char16_t* format, Args... args) const
    {
        if (m_blLogging)
            WriteLogLine(kScenarioLog, format, args...);
    }
    // A level-wide variable's value through the root frame's level.
    bool GetLevelVariable(const char16_t* name) const;
    bool IsRootFrame(const CGLevelFrame* frame) const { return frame && frame == m_pRootFrame; }
    // The root frame's listeners hear that the inventory changed.
    void NotifyRootListeners();
    CGLevelFrame* PeekRootFrame() const { return m_pRootFrame; }
    CGLevelFrame* PeekTemplatesFrame() const { return m_pTemplatesFrame; }
    CGLevelFrame* PeekActiveFrame() const { return m_pActiveFrame; }

    bool m_blRootInputHosted = false;
    bool m_blUILogicEnabled = true;
    bool m_blCursorChosen = false;
    CGVector2 m_vMousePos;
    CGVector2 m_vLastClickPos;
    bool m_blHostedByGUI = false;
    int32_t m_nMouseEventCount = 0;
    int32_t m_nHoverStamp = 0;
    bool m_blReattachCursorObject = false;
    bool m_blAdvancedMode = false;
    int32_t m_nAutoHintState = kAutoHintWaitShort;
    bool m_blGlintTurn = true;
    bool m_blAutoHintEnabled = true;
    float m_fAutoHintDelay = 35.0f;
    float m_fAutoHintInterval = 4.0f;
    float m_fAutoHintTimer = 0.0f;
    int32_t m_nHintRound = 0;
    int32_t m_nTextHelpCounter = 0;

private:
    void Indent() const;
    void Unindent() const;
    // An auto-hint round and its steps; until hints are installed there is
    // never anything to show.
    bool StartAutoHintRound();
    bool NextAutoHint();
    void UpdateAutoHints(float dt);
    // The right part of a rule, one letter.
    void ExecRightLetter(CGLevelFrame* frame, CGLogicPredicate* rule, CGLetter* right);
    void SendRuleEvents(CGLevelFrame* frame, CGLogicPredicate* rule);
    // Sets the root frame's "OnSetObjToCursor_" variable of the object, when it exists.
    void SetCursorVariable(CGLevelObject* object, bool value);
    // The DragLogic diagnostics of a pair rule found for a drop, when logging.
    void LogDragRule(CGLevelFrame* frame, CGLogicPredicate* rule);

    CGLevelFrame* m_pRootFrame = nullptr;       // counted
    CGLevelFrame* m_pTemplatesFrame = nullptr;  // counted
    IUserHandler* m_pUserHandler = nullptr;     // not owned
    bool m_blLogging = false;
    int m_nSendDepth = 0;
    CGOwnedArray<CGSysHandler> m_arrSysHandlers;
    CGLevelObject* m_pHoverObject = nullptr;   // counted
    CGLevelObject* m_pCursorObject = nullptr;  // counted
    CGLevelFrame* m_pActiveFrame = nullptr;    // counted
};

} // namespace QX20
