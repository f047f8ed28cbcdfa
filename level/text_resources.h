#pragma once
// A text and font source for levels that no GUI manager hosts (tools, tests,
// the showcase levels): its own root folder, renderer, string table and image
// font cache, answering the level's four text questions the way the GUI
// manager does. It carries no windows, so a level's commands to the GUI are
// answered false.

#include <cstdint>

#include "core/string.h"
#include "core/typed_array.h"
#include "level/level_gui_host.h"
#include "render/render_callback.h"

namespace QX20 {

class CGImgFontR;
class CQXRenderer;
class CStrLocTable;

class CGTextResources : public IGLevelGUIHost {
public:
    CGTextResources();
    ~CGTextResources() override;
    CGTextResources(const CGTextResources&) = delete;
    CGTextResources& operator=(const CGTextResources&) = delete;

    // CleanUp, then keeps the renderer (counted) and the root folder, enters
    // it and makes an empty string table. Answers true.
    bool Init(CQXRenderer* renderer, const char16_t* rootFolder);
    // Empties the font cache, frees the string table, forgets the folder and
    // releases the renderer. The destructor runs it.
    void CleanUp();
    // Makes the root folder current (and the file layer's home) when it is not empty.
    void EnterRootFolder() const;
    // From the root folder (search folders, then the fallback name); keep
    // adds to the table, otherwise it is emptied first. A file without a
    // single pair loads all the same. False when the file cannot be opened
    // (the table as it was) or is empty (emptied all the same without keep).
    bool LoadStringTable(const char16_t* name, bool keep);

    // The text of the id; the id itself when missing (null for null).
    const char16_t* GetLocString(const char16_t* id) override;
    // The text of the id, or null.
    const char16_t* FindLocString(const char16_t* id) override;
    // The value parsed as an integer; 0 when missing.
    int32_t GetLocInt(const char16_t* key) override;
    // The name resolved through the string table ("fonts.loc" aliases), then
    // the cache (a cached font without a name answers every request), else
    // loaded from the root folder and cached. Not counted for the caller: the
    // cache keeps it. Null when it cannot be loaded; nothing is cached then.
    CGImgFontR* GetFont(const char16_t* name) override;
    // No windows: nothing takes the level's commands.
    bool OnLevelCommand(CGChanelData*) override { return false; }

    // Device loss: every cached font's resources of the kind.
    void OnReleaseResources(EDXResourceType kind);
    void OnCreateResources(EDXResourceType kind);

    int GetFontCount() const { return static_cast<int>(m_arrFonts.GetCount()); }
    CStrLocTable* PeekStringTable() const { return m_pStringTable; }
    CQXRenderer* PeekRenderer() const { return m_pRenderer; }
    const CGString& GetRootFolder() const { return m_strRootFolder; }

private:
    CQXRenderer* m_pRenderer = nullptr;     // counted
    CStrLocTable* m_pStringTable = nullptr;  // counted
    CGRefArray<CGImgFontR> m_arrFonts;
    CGString m_strRootFolder;
};

} // namespace QX20
