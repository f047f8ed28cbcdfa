/*
 * Builds the story book from XML. ParseText walks STORY and then each CHAPTER, PAGE and TEXT
 * inside it, appending objects and keeping each tag's attributes, and afterwards numbers all pages
 * in order. The reading progress is a copy held in m_Progress: SetProgress clamps it to the book,
 * and HasPrev, HasNext, NextPage and PrevPage move it one page at a time, rolling over between
 * entries. The getters read the page it points at.
 */
#include "game/documents/story_book.h"

#include "core/file.h"
#include "game/documents/xml_text.h"

using namespace QX20;

bool CGBook::Load()
{
    CGFile file;
    return file.OpenWithFallback(u"story.xml") && Parse(file);
}

bool CGBook::Parse(CGFile& file)
{
    CGXmlText doc;
    if (!doc.Load(file))
        return false;
    ParseText(doc);
    return true;
}

void CGBook::ParseText(const CGXmlText& doc)
{
    const int story = doc.Find(u"<STORY", 0);
    const int storyEnd = story < 0 ? -1 : doc.Find(u"</STORY>", story + TagLength(u"<STORY"));
    // A STORY without its close tag yields no chapters; only the numbering below runs.
    if (storyEnd >= 0) {
        int p = doc.ReadAttributes(story + TagLength(u"<STORY"), storyEnd, &m_Attributes);
        for (;;) {
            // Every Find is bounded by the enclosing element's end, so a tag counts only inside
            // the element it sits in.
            const int tag = doc.Find(u"<CHAPTER", p, storyEnd);
            if (tag < 0)
                break;
            const int body = tag + TagLength(u"<CHAPTER");
            const int end = doc.Find(u"</CHAPTER>", body, storyEnd);
            if (end < 0)
                break;
            // Scanning resumes after the close tag, so tags nested deeper are not seen again at
            // this level.
            p = end + TagLength(u"</CHAPTER>");
            auto chapter = CRefPtr<CGBookChapter>::Adopt(new CGBookChapter);
            // A failed append stops the loop at its own level only; the levels above keep going.
            if (!m_arrChapters.AddObject(chapter.Get()))
                break;
            for (int q = doc.ReadAttributes(body, end, &chapter->m_Attributes);;) {
                const int pageTag = doc.Find(u"<PAGE", q, end);
                if (pageTag < 0)
                    break;
                const int pageBody = pageTag + TagLength(u"<PAGE");
                const int pageEnd = doc.Find(u"</PAGE>", pageBody, end);
                if (pageEnd < 0)
                    break;
                q = pageEnd + TagLength(u"</PAGE>");
                auto page = CRefPtr<CGBookChapterPage>::Adopt(new CGBookChapterPage);
                if (!chapter->m_arrPages.AddObject(page.Get()))
                    break;
                for (int s = doc.ReadAttributes(pageBody, pageEnd, &page->m_Attributes);;) {
                    const int textTag = doc.Find(u"<TEXT", s, pageEnd);
                    if (textTag < 0)
                        break;
                    const int textBody = textTag + TagLength(u"<TEXT");
                    const int textEnd = doc.Find(u"</TEXT>", textBody, pageEnd);
                    if (textEnd < 0)
                        break;
                    s = textEnd + TagLength(u"</TEXT>");
                    auto text = CRefPtr<CGBookChapterPageText>::Adopt(new CGBookChapterPageText);
                    if (!page->m_arrTexts.AddObject(text.Get()))
                        break;
                    // The content starts right after the tag's '>', blanks and all.
                    const int content = doc.ReadAttributes(textBody, textEnd, &text->m_Attributes);
                    doc.CopyRange(text->m_strText, content, textEnd);
                }
            }
        }
    }

    // Numbers run over every chapter in the array. Chapters of 3 and 2 pages give 0, 1, 2 and then
    // 3, 4, and chapters appended by a second parse are numbered after the earlier ones.
    int number = 0;
    for (uint32_t c = 0; c < m_arrChapters.GetCount(); ++c) {
        CGBookChapter* chapter = m_arrChapters.ObjectAt(c);
        for (uint32_t i = 0; i < chapter->m_arrPages.GetCount(); ++i)
            chapter->m_arrPages.ObjectAt(i)->m_nNumber = number++;
    }
}

CGBookChapter* CGBook::GetChapter(int index) const
{
    return index < 0 ? nullptr : m_arrChapters.ObjectAt(static_cast<uint32_t>(index));
}

int CGBook::PageCount(int chapter) const
{
    const CGBookChapter* c = GetChapter(chapter);
    return c ? static_cast<int>(c->m_arrPages.GetCount()) : 0;
}

CGBookChapterPage* CGBook::GetCurrentPage() const
{
    const CGBookChapter* c = GetChapter(m_Progress.GetCurrentChapter());
    if (!c || m_Progress.m_nCurPage < 0)
        return nullptr;
    return c->m_arrPages.ObjectAt(static_cast<uint32_t>(m_Progress.m_nCurPage));
}

int CGBook::EntryEnd() const
{
    if (m_Progress.m_blByList)
        return static_cast<int>(m_Progress.m_arrChapters.GetCount());
    // When not reading by list, the end is the entry count capped at the chapter count: 7 entries
    // in a 5-chapter book end at 5.
    return m_Progress.m_nEntryCount < GetChapterCount() ? m_Progress.m_nEntryCount : GetChapterCount();
}

void CGBook::SetProgress(const CGBookProgress& progress)
{
    progress.CopyTo(m_Progress);
    if (m_Progress.m_blByList)
        m_Progress.ClampChapters(GetChapterCount());
    else if (m_Progress.m_nCurEntry > m_Progress.m_nEntryCount)
        m_Progress.m_nCurEntry = m_Progress.m_nEntryCount;
    // Within an existing chapter the page is clamped: page 7 in a 5-page chapter becomes 4. An
    // empty chapter gets -1 from the first clamp, and the second clamp raises it to 0.
    const int chapter = m_Progress.GetCurrentChapter();
    if (GetChapter(chapter)) {
        const int pages = PageCount(chapter);
        if (m_Progress.m_nCurPage >= pages)
            m_Progress.m_nCurPage = pages - 1;
        if (m_Progress.m_nCurPage < 0)
            m_Progress.m_nCurPage = 0;
    }
}

// Only the positions are checked: a page or an entry above 0 means something comes before.
bool CGBook::HasPrev() const { return m_Progress.m_nCurPage > 0 || m_Progress.m_nCurEntry > 0; }

bool CGBook::HasNext() const
{
    const int chapter = m_Progress.GetCurrentChapter();
    if (!GetChapter(chapter))
        return false;
    // True when this chapter has more pages or another entry comes before EntryEnd.
    return m_Progress.m_nCurPage + 1 < PageCount(chapter) || m_Progress.m_nCurEntry + 1 < EntryEnd();
}

void CGBook::NextPage()
{
    if (!HasNext())
        return;
    // Past the last page, the next entry opens at its first page.
    if (++m_Progress.m_nCurPage >= PageCount(m_Progress.GetCurrentChapter())) {
        ++m_Progress.m_nCurEntry;
        m_Progress.m_nCurPage = 0;
    }
}

void CGBook::PrevPage()
{
    if (!HasPrev())
        return;
    // Before the first page, the previous entry opens at its last page, or at page 0 when it has
    // none.
    if (--m_Progress.m_nCurPage < 0) {
        --m_Progress.m_nCurEntry;
        const int pages = PageCount(m_Progress.GetCurrentChapter());
        m_Progress.m_nCurPage = pages > 0 ? pages - 1 : 0;
    }
}

const char16_t* CGBook::GetPageAttribute(const char16_t* name) const
{
    const CGBookChapterPage* page = GetCurrentPage();
    // Null when the progress points at no page.
    return page ? page->m_Attributes.GetValue(name) : nullptr;
}

int CGBook::GetTextCount() const
{
    const CGBookChapterPage* page = GetCurrentPage();
    return page ? static_cast<int>(page->m_arrTexts.GetCount()) : 0;
}

const char16_t* CGBook::GetTextCtrlID(int index) const
{
    const CGBookChapterPage* page = GetCurrentPage();
    const CGBookChapterPageText* text =
        page && index >= 0 ? page->m_arrTexts.ObjectAt(static_cast<uint32_t>(index)) : nullptr;
    // The "ctrl_id" attribute of the TEXT at this index on the current page.
    return text ? text->m_Attributes.GetValue(u"ctrl_id") : nullptr;
}

const char16_t* CGBook::GetText(int index) const
{
    const CGBookChapterPage* page = GetCurrentPage();
    const CGBookChapterPageText* text =
        page && index >= 0 ? page->m_arrTexts.ObjectAt(static_cast<uint32_t>(index)) : nullptr;
    return text ? text->m_strText.c_str() : nullptr;
}
