/*
 * Gives a level without a GUI manager its texts and fonts. Init keeps the renderer and root folder
 * and makes the string table, which the loc lookups read and which GetFont uses to resolve font
 * names. GetFont builds an image font and a drawable from it into a cache that follows the
 * device-loss calls.
 */
#include "level/text_resources.h"

#include "core/file.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "render/img_font.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

CGTextResources::CGTextResources() = default;

CGTextResources::~CGTextResources() { CleanUp(); }

bool CGTextResources::Init(CQXRenderer* renderer, const char16_t* rootFolder)
{
    // CleanUp first, so a second Init lets go of the previous renderer, table and fonts instead of
    // keeping them.
    CleanUp();
    AssignRef(m_pRenderer, renderer);
    m_strRootFolder.Assign(rootFolder);
    EnterRootFolder();
    // Owned by m_pStringTable; CleanUp's AssignRef to null releases it.
    m_pStringTable = new CStrLocTable();
    return true;
}

void CGTextResources::CleanUp()
{
    m_arrFonts.ReleaseAll();
    AssignRef(m_pStringTable, static_cast<CStrLocTable*>(nullptr));
    m_strRootFolder.Free();
    AssignRef(m_pRenderer, static_cast<CQXRenderer*>(nullptr));
}

void CGTextResources::EnterRootFolder() const
{
    if (m_strRootFolder.HasText())
        SetCurrentFolder(m_strRootFolder.c_str(), true);
}

bool CGTextResources::LoadStringTable(const char16_t* name, bool keep)
{
    if (!name)
        return false;
    EnterRootFolder();
    // Made on demand so that a load before Init or after CleanUp still has a table.
    if (!m_pStringTable)
        m_pStringTable = new CStrLocTable();
    // Straight into the table: its reader merges a file with one sort, where
    // setting pair by pair moves the rest of the table for each. A file that
    // cannot be opened leaves the table as it was.
    return m_pStringTable->Load(name, keep);
}

const char16_t* CGTextResources::GetLocString(const char16_t* id)
{
    const char16_t* text = FindLocString(id);
    return text ? text : id;
}

const char16_t* CGTextResources::FindLocString(const char16_t* id)
{
    return m_pStringTable && id ? m_pStringTable->GetValue(id) : nullptr;
}

int32_t CGTextResources::GetLocInt(const char16_t* key)
{
    return m_pStringTable && key ? m_pStringTable->GetInt(key, 0) : 0;
}

CGImgFontR* CGTextResources::GetFont(const char16_t* name)
{
    if (!name)
        return nullptr;
    // The name goes through the string table first, so an alias turns into a file name, and an
    // unknown name is used as the file name itself.
    const char16_t* file = GetLocString(name);
    for (uint32_t i = 0; i < m_arrFonts.GetCount(); ++i) {
        CGImgFontR* font = m_arrFonts.ObjectAt(i);
        // A cached font with an empty name matches any request, so it shadows every entry after
        // it.
        if (font && (!font->GetName().HasText() || font->GetName().Compare(file) == 0))
            return font;
    }
    if (!m_pRenderer)
        return nullptr;
    EnterRootFolder();
    // Adopt takes the creation reference; on any failure below, the smart pointers free both
    // objects and nothing is cached.
    auto loaded = CRefPtr<CGImgFont>::Adopt(new CGImgFont());
    if (!loaded->LoadFromFile(file))
        return nullptr;
    auto drawable = CRefPtr<CGImgFontR>::Adopt(new CGImgFontR());
    if (!drawable->Create(m_pRenderer, loaded.Get()) || !m_arrFonts.AddObject(drawable.Get()))
        return nullptr;
    // The array keeps its own reference, so the pointer stays valid after drawable goes out of
    // scope.
    return drawable.Get();
}

void CGTextResources::OnReleaseResources(EDXResourceType kind)
{
    for (uint32_t i = 0; i < m_arrFonts.GetCount(); ++i)
        if (CGImgFontR* font = m_arrFonts.ObjectAt(i))
            font->OnReleaseResources(kind);
}

void CGTextResources::OnCreateResources(EDXResourceType kind)
{
    for (uint32_t i = 0; i < m_arrFonts.GetCount(); ++i)
        if (CGImgFontR* font = m_arrFonts.ObjectAt(i))
            font->OnCreateResources(kind, m_pRenderer);
}

} // namespace QX20
