#pragma once
// The strategy guide "guide.xml": a table of contents and chapters of pages,
// each page with pictures and text paragraphs, and the reading position the
// guide window pages through.

#include "core/guide_position.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "core/string.h"
#include "core/typed_array.h"

namespace QX20 {
class CGFile;
}

class CGXmlText;

class CGSGChapterPageImage : public QX20::CRefCounter {
public:
    // The window uses "src" (picture file) and "position" (slot 0 to 5).
    QX20::CStrLocTable m_Attributes;
};

class CGSGChapterPageTextList : public QX20::CRefCounter {
public:
    QX20::CStrLocTable m_Attributes;
    QX20::CGStringArray m_arrTexts;  // one per "li"
};

class CGSGChapterPage : public QX20::CRefCounter {
public:
    ~CGSGChapterPage() override { QX20::ReleaseAndNull(m_pTextList); }

    CGSGChapterPageTextList* m_pTextList = nullptr;  // null until the page has a list
    QX20::CStrLocTable m_Attributes;
    QX20::CGRefArray<CGSGChapterPageImage> m_arrImages;
    int m_nNumber = 0;  // running over the whole guide, from 0
};

class CGSGChapter : public QX20::CRefCounter {
public:
    QX20::CGString m_strTitle;
    QX20::CGRefArray<CGSGChapterPage> m_arrPages;
    QX20::CStrLocTable m_Attributes;
};

class CGStrategyGuideXML : public QX20::CRefCounter {
public:
    // "guide.xml" through the search folders, else its fallback name.
    bool Load();
    // Reads the document into chapters made by its table of contents; true
    // whenever the file could be read, however little it holds.
    bool Parse(QX20::CGFile& file);
    // Parses a document already in memory (what Parse does after reading).
    void ParseText(const CGXmlText& doc);

    // Copies the position, the chapter lowered into the guide and the page
    // clamped into an existing chapter.
    void SetPosition(const QX20::CGSGPosition& position);
    const QX20::CGSGPosition& GetPosition() const { return m_Position; }
    bool HasPrev() const;
    bool HasNext() const;
    // Each does nothing where the matching Has... answers false.
    void NextPage();
    void PrevPage();

    int GetChapterCount() const { return static_cast<int>(m_arrChapters.GetCount()); }
    const char16_t* GetChapterTitle(int index) const;
    const char16_t* GetChapterTitle() const { return GetChapterTitle(m_Position.m_nChapter); }
    // About the current page; 0 or null where the chapter, page or item does not exist.
    int GetPageNumber() const;
    int GetTextCount() const;
    const char16_t* GetText(int index) const;
    int GetImageCount() const;
    const char16_t* GetImageAttribute(int index, const char16_t* name) const;

    CGSGChapter* GetChapter(int index) const;
    CGSGChapterPage* GetCurrentPage() const;
    const QX20::CStrLocTable& GetAttributes() const { return m_Attributes; }

    QX20::CGSGPosition m_Position;
    QX20::CGString m_strTitle;  // heading of the table of contents

private:
    int PageCount(int chapter) const;

    QX20::CGRefArray<CGSGChapter> m_arrChapters;
    QX20::CStrLocTable m_Attributes;  // of the "toc" and "guide" tags
};
