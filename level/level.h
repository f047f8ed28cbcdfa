#pragma once
// One loaded level: its two frame trees (the root tree under the inventory
// frame, and the templates), the active frame, the rule engine and the
// level-wide logic variables, and the links to the device services. Frames
// hold a counted reference back to their level; CleanUp breaks those cycles
// and must run before the host lets go (the destructor runs it too).

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "core/typed_array.h"
#include "level/level_frame.h"
#include "render/render_callback.h"

namespace QX20 {

class CGBasicLogicVariable;
class CGChanelData;
class CGImgFontR;
class CGLogicVM;
class CGRecord;
class CGSysCommand;
class CGTargetString;
class CStrLocTable;
class CTxtHelpArray;
class IGLevelGUIHost;
class IUserHandler;

// The name of the templates tree's top frame.
inline constexpr const char16_t* kTemplatesFrameName = u"Templates";

// The level-wide variables every level has after loading.
inline constexpr const char16_t* kSysVarAdvancedMode = u"SysVar_AdvancedMode";
inline constexpr const char16_t* kSysVarDoUnblockStep = u"SysVar_DoUnblockStep";
inline constexpr const char16_t* kSysVarHOTestMode = u"SysVar_HOTestMode";

class CGLevel : public CRefCounter {
public:
    CGLevel();
    ~CGLevel() override;
    CGLevel(const CGLevel&) = delete;
    CGLevel& operator=(const CGLevel&) = delete;

    // ---- frames (getters answer counted references)
    CGLevelFrame* GetRootFrame() const;
    CGLevelFrame* GetActiveFrame() const;
    CGLevelFrame* GetTemplatesFrame() const;
    CGLevelFrame* PeekRootFrame() const { return m_pRootFrame; }
    CGLevelFrame* PeekActiveFrame() const { return m_pActiveFrame; }
    CGLevelFrame* PeekTemplatesFrame() const { return m_pTemplatesFrame; }
    // Keeps the tree (counted) and gives it and its child frames this level.
    void SetRootFrame(CGLevelFrame* frame);
    void SetTemplatesFrame(CGLevelFrame* frame);
    // Keeps the frame (counted) and tells the rule engine, which sends the
    // frames' close and activation events.
    void SetActiveFrame(CGLevelFrame* frame);
    // False without a root frame, a path or a frame at the path.
    bool SetActiveFrameByPath(const char16_t* path);

    // ---- rule engine
    // The system variables, then a rule engine (reset when there is one)
    // bound to both trees; false, and no engine made, without a root frame.
    bool InitLogic();
    CGLogicVM* GetLogicVM() const;
    CGLogicVM* PeekLogicVM() const { return m_pLogicVM; }
    // False without a rule engine; the handler is not owned.
    bool SetUserHandler(IUserHandler* handler);

    // ---- level-wide variables (an unnamed variable answers every name)
    CGBasicLogicVariable* FindVariable(const char16_t* name) const;
    CGBasicLogicVariable* FindTrueVariable(const char16_t* name) const;
    CGBasicLogicVariable* FindFalseVariable(const char16_t* name) const;
    // Makes a plain variable when missing. With the constant switch the value
    // is written even to a Constant variable, which stays (or becomes) Constant.
    bool SetLevelVariable(const char16_t* name, bool value, bool constant);
    bool GetLevelVariable(const char16_t* name) const;
    // "SysVar_AdvancedMode" (constant), "SysVar_DoUnblockStep" and
    // "SysVar_HOTestMode", all FALSE.
    void CreateSysVars();
    int GetVariableCount() const { return static_cast<int>(m_arrVariables.GetCount()); }
    CGBasicLogicVariable* PeekVariable(int index) const;
    bool AddVariable(CGBasicLogicVariable* variable);

    // ---- services (null, 0 or the input while missing)
    void SetRenderer(CQXRenderer* renderer);
    void SetSoundManager(CGSndManager* soundManager);
    CQXRenderer* GetRenderer() const;
    CGSndManager* GetSoundManager() const;
    CQXRenderer* PeekRenderer() const { return m_pRenderer; }
    CGSndManager* PeekSoundManager() const { return m_pSoundManager; }
    void GetMousePos(float* x, float* y) const;
    // The cursor by name; an empty name hides it. Remembered for the host.
    void SetMouseCursor(const char16_t* name);
    void SetMouseCursorName(const char16_t* name);
    const CGString& GetMouseCursorName() const { return m_strMouseCursor; }

    // ---- creating and the file (level_file.cpp)
    // Opens the file (retrying under its fallback name) and loads it; null
    // when neither name opens or the level cannot be read. The name is one
    // read from data (a window, an event, a profile), so one that leaves the
    // data folders is refused (CheckDataFileName).
    static CGLevel* CreateFromFile(const char16_t* name, CQXRenderer* renderer, CGSndManager* soundManager,
                                   IGLevelGUIHost* guiHost);
    // The level of a record the program made itself, read with its context
    // (Load); null when it cannot be read.
    static CGLevel* CreateFromRecord(CGRecord& r, IGLevelGUIHost* guiHost);
    // Reads the level file with the record's context: its devices, and its
    // progress routine told the fraction read. False without the context's
    // renderer.
    bool Load(IGLevelGUIHost* guiHost, CGRecord& r);
    // A read that fails leaves what was read for the caller's CleanUp and Release.
    bool ReadLevelDataFromFile(CGRecord& r);
    // False without a rule engine; else puts back what is held and finishes
    // the flights, and gives 4 steps per frame of both trees.
    bool PrepareWrite(int* stepCount);
    // Writes the level file; the context's progress routine is told steps /
    // total, the total counted here.
    bool WriteLevelDataToFile(CGRecord& r);
    // The whole file in order, with the record's context (the level being
    // read is this one).
    bool Serialize(CGRecord& r);
    // Every frame's objects by depth, farthest first.
    void SortFrameObjects();

    // ---- tick, drawing, device and sound events (level_run.cpp)
    void OnTimeUpdate(float dt);
    // The active frame (with its parent when drawn with it), then the closing frames.
    void Draw(CQXRenderer* renderer);
    // The root frame unless a HUD control draws it, then the engine's overlay.
    void DrawOverlay(CQXRenderer* renderer);
    void OnFreeResources(CQXRenderer* renderer, EDXResourceType kind);
    void OnRecreateResources(CQXRenderer* renderer, EDXResourceType kind);
    void PauseSounds();
    void ResumeSounds();
    void ResetObjects();
    // After a language switch: objects and target texts again.
    void UpdateTargetTexts();
    // A frame that fades out over the new active one (counted).
    bool AddClosingFrame(CGLevelFrame* frame);
    int GetClosingFrameCount() const { return static_cast<int>(m_arrClosingFrames.GetCount()); }

    // ---- mouse: false and nothing without a rule engine or while disabled
    bool UpdateMouseCursor(float x, float y, uint32_t keys);
    // keys: the MK_ flags of the message, so an object can tell a drag from a hover.
    bool OnMouseMove(float x, float y, uint32_t keys);
    bool OnMouseLBtnDown(float x, float y, uint32_t keys);
    bool OnMouseLBtnUp(float x, float y, uint32_t keys);
    bool OnMouseRBtnDown(float x, float y, uint32_t keys);
    bool OnMouseRBtnUp(float x, float y, uint32_t keys);
    bool OnMouseHover(float x, float y, uint32_t keys);
    void SetRootInputHosted(bool on);
    void SetRootDrawHosted(bool on) { m_blRootDrawHosted = on; }

    // ---- engine settings, hints and skips
    // Also sets "SysVar_AdvancedMode" (constant).
    void SetAdvancedMode(bool on);
    void SetAutoHintDelay(float seconds);
    void SetAutoHintInterval(float seconds);
    bool DoHint();
    // "SysCmd_BtnSkip", "SysCmd_BtnHelp", "SysCmd_BtnBack", while the UI logic is on.
    bool DoSkip();
    bool DoHelp();
    bool DoBack();
    // Nothing held on the cursor and no flight running.
    bool IsLogicIdle() const;
    bool DetachCursorObject();
    bool OnChanelData(CGChanelData* chanel, int32_t argument);
    bool SendChanelDataToGUI(CGChanelData* chanel, int32_t argument);
    bool SetRootFrameVariable(const char16_t* name, bool value);

    // ---- texts: the level's own table first, then the hosting GUI
    void SetGUIManager(IGLevelGUIHost* host);
    IGLevelGUIHost* PeekGUIManager() const { return m_pGUIManager; }
    // Takes the table over (null drops it); CleanUp frees it.
    void SetStringTable(CStrLocTable* table);
    // The id itself when neither has it.
    const char16_t* GetLocString(const char16_t* id) const;
    const char16_t* FindLocString(const char16_t* id) const;
    int32_t GetLocInt(const char16_t* key) const;
    // Not counted: the host's cache keeps it.
    CGImgFontR* GetFont(const char16_t* name) const;

    // ---- targets (counted; new ones go to the front)
    virtual int GetTargetCount() const;
    virtual CGTargetString* GetTarget(int index) const;
    virtual bool AddTarget(CGTargetString* target, bool bump);
    virtual bool RemoveTargetAt(int index);
    virtual bool RemoveTarget(CGTargetString* target);
    virtual int IndexOfTarget(const CGTargetString* target) const;
    // Exact text id; an empty id is never found.
    virtual CGTargetString* FindTarget(const char16_t* textId) const;

    // ---- text hints
    // The localised text of the id.
    void SetDefaultTextHint(const char16_t* id);
    const CGString& GetDefaultTextHint() const { return m_strDefaultTextHint; }
    // The current hint's text, else the default.
    const char16_t* GetCurTextHint() const;
    bool DelTextHint(const char16_t* id);
    CTxtHelpArray* PeekTextHints() const { return m_pTextHints; }

    // ---- system commands (level_commands.cpp)
    // Counted; an empty command id matches every id.
    CGSysCommand* FindSysCommand(const char16_t* id) const;
    // Not while disabled or without an engine; a OneTime command disables itself.
    bool ExecSysCommand(const char16_t* id);
    // A clone replaces any command of that id.
    bool AddSysCommand(const CGSysCommand* command);
    // Clones of the events go to the command of that id (added when missing).
    bool MergeSysCommand(const CGSysCommand* command);
    bool DeleteSysCommand(const char16_t* id);
    int GetSysCommandCount() const { return static_cast<int>(m_arrSysCommands.GetCount()); }

    // Runs the rule engine's reset, cleans both trees up and releases the
    // variables and services, calling the routine (when given) between steps.
    void CleanUp(PFNLevelCleanUp callback);

    int32_t m_nUpdateStamp = 0;
    bool m_blEnabled = true;
    bool m_blRootDrawHosted = false;
    CGString m_strName;
    CGRect m_rcScreen;

private:
    bool ReadSections(CGRecord& r);
    // Tells the progress routine the fraction read, or the steps written after
    // adding steps to them; false (the record failed) when it answers -1.
    bool ReportFileProgress(CGRecord& r, int steps);
    bool SerializeFrame(CGRecord& r, CGLevelFrame*& slot, void (CGLevel::*set)(CGLevelFrame*));
    template <class T>
    bool SerializeList(CGRecord& r, CGRefArray<T>& list, uint32_t minItemBytes);
    void OnItemRead(CGTargetString* target);
    void OnItemRead(CGSysCommand*) {}
    int IndexOfClosingFrame(const CGLevelFrame* frame) const;
    int IndexOfSysCommand(const char16_t* id) const;
    bool AcceptsInput() const;
    bool RunButtonCommand(const char16_t* id);

    CGBasicLogicVariable* FindVariableWhere(const char16_t* name, int value) const;

    CGLogicVM* m_pLogicVM = nullptr;            // counted
    CGLevelFrame* m_pRootFrame = nullptr;       // counted
    CGLevelFrame* m_pActiveFrame = nullptr;     // counted
    CGLevelFrame* m_pTemplatesFrame = nullptr;  // counted
    CQXRenderer* m_pRenderer = nullptr;         // counted
    CGSndManager* m_pSoundManager = nullptr;    // counted
    CGRefArray<CGLevelFrame> m_arrClosingFrames;
    CGRefArray<CGBasicLogicVariable> m_arrVariables;
    CGString m_strMouseCursor;
    IGLevelGUIHost* m_pGUIManager = nullptr;  // counted
    CStrLocTable* m_pStringTable = nullptr;   // owned
    CGRefArray<CGTargetString> m_arrTargets;
    CGRefArray<CGSysCommand> m_arrSysCommands;
    CTxtHelpArray* m_pTextHints = nullptr;    // counted
    CGString m_strDefaultTextHint;
    // The start frame's path while the file is read or written.
    CGString m_strStartFramePath;
};

} // namespace QX20
