/*
 * Reads the language list from XML. Load opens the file, Parse loads it as text, and ParseText
 * appends one entry per LANG tag found inside LANGUAGES, taking the entry's title, folder and
 * default flag from the tag's attributes. GetDefault then picks the entry the game starts in.
 */
#include "game/documents/lang_list.h"

#include "core/file.h"
#include "core/str_loc_table.h"
#include "game/documents/xml_text.h"

using namespace QX20;

bool CLangXmlParser::Load()
{
    CGFile file;
    return file.OpenWithFallback(u"languages.xml") && Parse(file);
}

bool CLangXmlParser::Parse(CGFile& file)
{
    CGXmlText doc;
    if (!doc.Load(file))
        return false;
    ParseText(doc);
    return true;
}

void CLangXmlParser::ParseText(const CGXmlText& doc)
{
    // One attribute table serves every entry; it is cleared before each LANG, so no attribute
    // carries over from one tag to the next.
    auto work = CRefPtr<CStrLocTable>::Adopt(new CStrLocTable);
    const int open = doc.Find(u"<LANGUAGES", 0);
    // Without the list's open or close tag, the array is left as it was.
    if (open < 0)
        return;
    int p = open + TagLength(u"<LANGUAGES");
    const int close = doc.Find(u"</LANGUAGES>", p);
    if (close < 0)
        return;
    p = doc.ReadAttributes(p, close, work.Get());
    // Only tags inside the list are entries.
    while (p < close) {
        const int tag = doc.Find(u"<LANG", p, close);
        if (tag < 0)
            break;
        p = tag + TagLength(u"<LANG");
        // A self-closing tag ends at "/>", else the entry ends at "</LANG>".
        int end = doc.Find(u"/>", p);
        if (end < 0)
            end = doc.Find(u"</LANG>", p);
        if (end < 0)
            break;
        auto lang = CRefPtr<CLang>::Adopt(new CLang);
        // A failed append stops the loop and keeps the entries added so far.
        if (!m_arrLangs.AddObject(lang.Get()))
            break;
        work->Clear();
        p = doc.ReadAttributes(p, end, work.Get());
        lang->m_strTitle.Assign(work->GetValue(u"title") ? work->GetValue(u"title") : u"");
        lang->m_strFolder.Assign(work->GetValue(u"folder") ? work->GetValue(u"folder") : u"");
        // A missing "default" attribute reads as 0.
        lang->m_blDefault = work->GetInt(u"default", 0) != 0;
    }
}

CLang* CLangXmlParser::GetDefault() const
{
    for (uint32_t i = 0; i < m_arrLangs.GetCount(); ++i) {
        CLang* lang = m_arrLangs.ObjectAt(i);
        // When several entries are marked default, the first in file order wins.
        if (lang && lang->m_blDefault) {
            lang->AddRef();
            return lang;
        }
    }
    return nullptr;
}
