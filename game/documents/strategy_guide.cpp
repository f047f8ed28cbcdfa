/*
 * Builds the strategy guide from XML in two passes. First the toc's h2 gives the guide title and
 * its ul items create the chapters in order. Then each chapter under guide is matched by its h2
 * heading to one of those chapters and supplies its attributes and pages; each page holds its img
 * tags and the texts of its own ul. Pages are then numbered across the guide. The position of
 * chapter and page is clamped by SetPosition and moved by the paging methods.
 */
#include "game/documents/strategy_guide.h"

#include "core/file.h"
#include "game/documents/xml_text.h"

using namespace QX20;

namespace {

// The text of the first "<h2" between from and end: written as a bare tag,
// so it starts four units after the tag's start and runs to "</h2>".
void ReadHeading(const CGXmlText& doc, int from, int end, CGString& out)
{
    // Cleared first, so a missing heading leaves an empty string.
    out.Clear();
    const int h2 = doc.Find(u"<h2", from, end);
    if (h2 < 0)
        return;
    // "<h2" is three units long; the fourth unit skips the '>' that ends a bare tag.
    const int start = h2 + 4;
    const int close = doc.Find(u"</h2>", start, end);
    if (close >= 0)
        doc.CopyRange(out, start, close);
}

// Each "<li" of the first "<ul" between from and end, in order: its text from
// four units after the tag's start up to "</li>". The list ends at "</ul>"
// and an item without its "</li>" ends it too.
template <class Add>
void ReadListItems(const CGXmlText& doc, int from, int end, Add add)
{
    const int ul = doc.Find(u"<ul", from, end);
    if (ul < 0)
        return;
    const int ulEnd = doc.Find(u"</ul>", ul + TagLength(u"<ul"), end);
    if (ulEnd < 0)
        return;
    // Items are looked for from the ul's start up to its close, never past it.
    int p = ul + TagLength(u"<ul");
    for (;;) {
        const int li = doc.Find(u"<li", p, ulEnd);
        if (li < 0)
            return;
        const int start = li + 4;
        const int close = doc.Find(u"</li>", start, ulEnd);
        if (close < 0)
            return;
        CGString text;
        doc.CopyRange(text, start, close);
        // A false from add stops the list, as a failed append does in both callers.
        if (!add(text))
            return;
        p = close + TagLength(u"</li>");
    }
}

template <class T>
CRefPtr<T> Make()
{
    // Adopt takes the new object's first reference, without adding another.
    return CRefPtr<T>::Adopt(new T);
}

} // namespace

bool CGStrategyGuideXML::Load()
{
    CGFile file;
    return file.OpenWithFallback(u"guide.xml") && Parse(file);
}

bool CGStrategyGuideXML::Parse(CGFile& file)
{
    CGXmlText doc;
    if (!doc.Load(file))
        return false;
    ParseText(doc);
    return true;
}

void CGStrategyGuideXML::ParseText(const CGXmlText& doc)
{
    // The table of contents makes the chapters, in order.
    const int toc = doc.Find(u"<toc", 0);
    const int tocEnd = toc < 0 ? -1 : doc.Find(u"</toc>", toc + TagLength(u"<toc"));
    if (tocEnd >= 0) {
        // The toc and the guide both read their attributes into this one table, the guide's after
        // the toc's.
        const int p = doc.ReadAttributes(toc + TagLength(u"<toc"), tocEnd, &m_Attributes);
        ReadHeading(doc, p, tocEnd, m_strTitle);
        // Each item's text, as written, becomes a chapter title.
        ReadListItems(doc, p, tocEnd, [&](const CGString& title) {
            auto chapter = Make<CGSGChapter>();
            chapter->m_strTitle = title;
            return m_arrChapters.AddObject(chapter.Get());
        });
    }

    // The guide's chapters fill the contents' chapters of the same heading.
    const int guide = doc.Find(u"<guide", 0);
    const int guideEnd = guide < 0 ? -1 : doc.Find(u"</guide>", guide + TagLength(u"<guide"));
    if (guideEnd >= 0) {
        int p = doc.ReadAttributes(guide + TagLength(u"<guide"), guideEnd, &m_Attributes);
        for (;;) {
            const int tag = doc.Find(u"<chapter", p, guideEnd);
            if (tag < 0)
                break;
            const int body = tag + TagLength(u"<chapter");
            const int end = doc.Find(u"</chapter>", body, guideEnd);
            if (end < 0)
                break;
            p = end + TagLength(u"</chapter>");
            CGString heading;
            ReadHeading(doc, body, end, heading);
            CGSGChapter* chapter = nullptr;
            // The first chapter whose title equals the heading exactly is taken, so a second guide
            // chapter with the same heading adds its attributes and pages to that same chapter.
            for (uint32_t i = 0; i < m_arrChapters.GetCount() && !chapter; ++i)
                if (m_arrChapters.ObjectAt(i)->m_strTitle.Equals(heading.c_str()))
                    chapter = m_arrChapters.ObjectAt(i);
            // A guide chapter whose heading matches no contents entry is skipped with all its
            // pages.
            if (!chapter)
                continue;
            int q = doc.ReadAttributes(body, end, &chapter->m_Attributes);
            for (;;) {
                const int pageTag = doc.Find(u"<page", q, end);
                if (pageTag < 0)
                    break;
                const int pageBody = pageTag + TagLength(u"<page");
                const int pageEnd = doc.Find(u"</page>", pageBody, end);
                if (pageEnd < 0)
                    break;
                q = pageEnd + TagLength(u"</page>");
                auto page = Make<CGSGChapterPage>();
                if (!chapter->m_arrPages.AddObject(page.Get()))
                    break;
                const int inside = doc.ReadAttributes(pageBody, pageEnd, &page->m_Attributes);
                for (int s = inside;;) {
                    const int img = doc.Find(u"<img", s, pageEnd);
                    if (img < 0)
                        break;
                    const int imgBody = img + TagLength(u"<img");
                    // An image closed by "</img>" ends there, else it ends at the next "/>".
                    int imgEnd = doc.Find(u"</img>", imgBody, pageEnd);
                    if (imgEnd < 0)
                        imgEnd = doc.Find(u"/>", imgBody, pageEnd);
                    if (imgEnd < 0)
                        break;
                    auto image = Make<CGSGChapterPageImage>();
                    if (!page->m_arrImages.AddObject(image.Get()))
                        break;
                    // The next image search starts where this image's attributes end.
                    s = doc.ReadAttributes(imgBody, imgEnd, &image->m_Attributes);
                }
                // The page's list is looked for within the page only: a page
                // without one has no texts, whatever the next page holds.
                ReadListItems(doc, inside, pageEnd, [&](const CGString& text) {
                    // The text list is made only for a first item, so a page with an empty or
                    // missing list keeps a null one, which GetTextCount reads as 0.
                    if (!page->m_pTextList)
                        page->m_pTextList = new CGSGChapterPageTextList;
                    return page->m_pTextList->m_arrTexts.Add(text.c_str());
                });
            }
        }
    }

    // Numbering follows the contents order; a chapter without guide pages takes no numbers.
    int number = 0;
    for (uint32_t c = 0; c < m_arrChapters.GetCount(); ++c) {
        CGSGChapter* chapter = m_arrChapters.ObjectAt(c);
        for (uint32_t i = 0; i < chapter->m_arrPages.GetCount(); ++i)
            chapter->m_arrPages.ObjectAt(i)->m_nNumber = number++;
    }
}

CGSGChapter* CGStrategyGuideXML::GetChapter(int index) const
{
    return index < 0 ? nullptr : m_arrChapters.ObjectAt(static_cast<uint32_t>(index));
}

int CGStrategyGuideXML::PageCount(int chapter) const
{
    const CGSGChapter* c = GetChapter(chapter);
    return c ? static_cast<int>(c->m_arrPages.GetCount()) : 0;
}

CGSGChapterPage* CGStrategyGuideXML::GetCurrentPage() const
{
    const CGSGChapter* c = GetChapter(m_Position.m_nChapter);
    if (!c || m_Position.m_nPage < 0)
        return nullptr;
    return c->m_arrPages.ObjectAt(static_cast<uint32_t>(m_Position.m_nPage));
}

void CGStrategyGuideXML::SetPosition(const CGSGPosition& position)
{
    m_Position.Assign(position);
    const int count = GetChapterCount();
    // Only the upper bound is clamped: chapter 9 in a 4-chapter guide becomes 3. With no chapters
    // it becomes -1, GetChapter gives null, and the page is left as given.
    if (m_Position.m_nChapter >= count)
        m_Position.m_nChapter = count - 1;
    if (GetChapter(m_Position.m_nChapter)) {
        const int pages = PageCount(m_Position.m_nChapter);
        // For a chapter with no pages the page goes to -1 and then to 0.
        if (m_Position.m_nPage >= pages)
            m_Position.m_nPage = pages - 1;
        if (m_Position.m_nPage < 0)
            m_Position.m_nPage = 0;
    }
}

bool CGStrategyGuideXML::HasPrev() const { return m_Position.m_nPage > 0 || m_Position.m_nChapter > 0; }

bool CGStrategyGuideXML::HasNext() const
{
    if (!GetChapter(m_Position.m_nChapter))
        return false;
    // A later chapter counts here even when it has no pages.
    return m_Position.m_nPage + 1 < PageCount(m_Position.m_nChapter) ||
           m_Position.m_nChapter + 1 < GetChapterCount();
}

void CGStrategyGuideXML::NextPage()
{
    if (!HasNext())
        return;
    // Past the last page, the next chapter opens at page 0.
    if (++m_Position.m_nPage >= PageCount(m_Position.m_nChapter)) {
        ++m_Position.m_nChapter;
        m_Position.m_nPage = 0;
    }
}

void CGStrategyGuideXML::PrevPage()
{
    if (!HasPrev())
        return;
    // Before page 0, the previous chapter opens at its last page, or at 0 when it is empty.
    if (--m_Position.m_nPage < 0) {
        --m_Position.m_nChapter;
        const int pages = PageCount(m_Position.m_nChapter);
        m_Position.m_nPage = pages > 0 ? pages - 1 : 0;
    }
}

const char16_t* CGStrategyGuideXML::GetChapterTitle(int index) const
{
    const CGSGChapter* c = GetChapter(index);
    return c ? c->m_strTitle.c_str() : nullptr;
}

int CGStrategyGuideXML::GetPageNumber() const
{
    const CGSGChapterPage* page = GetCurrentPage();
    // 0 both for the first page and for no page at all.
    return page ? page->m_nNumber : 0;
}

int CGStrategyGuideXML::GetTextCount() const
{
    const CGSGChapterPage* page = GetCurrentPage();
    return page && page->m_pTextList ? static_cast<int>(page->m_pTextList->m_arrTexts.GetCount()) : 0;
}

const char16_t* CGStrategyGuideXML::GetText(int index) const
{
    const CGSGChapterPage* page = GetCurrentPage();
    if (!page || !page->m_pTextList || index < 0)
        return nullptr;
    return page->m_pTextList->m_arrTexts.GetText(static_cast<uint32_t>(index));
}

int CGStrategyGuideXML::GetImageCount() const
{
    const CGSGChapterPage* page = GetCurrentPage();
    return page ? static_cast<int>(page->m_arrImages.GetCount()) : 0;
}

const char16_t* CGStrategyGuideXML::GetImageAttribute(int index, const char16_t* name) const
{
    const CGSGChapterPage* page = GetCurrentPage();
    if (!page || index < 0)
        return nullptr;
    // Each image's attributes come from its img tag and are looked up by name.
    const CGSGChapterPageImage* image = page->m_arrImages.ObjectAt(static_cast<uint32_t>(index));
    return image ? image->m_Attributes.GetValue(name) : nullptr;
}
