#pragma once
// The story book "story.xml": chapters of pages that open one by one as the
// campaign advances, each page shown by a tab sheet it names with its texts
// in that sheet's controls; and the reading progress the book window pages
// through.

#include "core/book_progress.h"
#include "core/ref_counter.h"
#include "core/str_loc_table.h"
#include "core/string.h"
#include "core/typed_array.h"

namespace QX20 {
class CGFile;
}

class CGXmlText;

class CGBookChapterPageText : public QX20::CRefCounter {
public:
    QX20::CGString m_strText;          // the element's content as written
    QX20::CStrLocTable m_Attributes;   // "ctrl_id": the control that shows it
};

class CGBookChapterPage : public QX20::CRefCounter {
public:
    QX20::CGRefArray<CGBookChapterPageText> m_arrTexts;
    QX20::CStrLocTable m_Attributes;  // "template": the sheet; "title": the heading
    int m_nNumber = 0;                // running over the whole book, from 0
};

class CGBookChapter : public QX20::CRefCounter {
public:
    QX20::CGRefArray<CGBookChapterPage> m_arrPages;
    QX20::CStrLocTable m_Attributes;
};

class CGBook : public QX20::CRefCounter {
public:
    // "story.xml" through the search folders, else its fallback name.
    bool Load();
    // True whenever the file could be read, however little it holds.
    bool Parse(QX20::CGFile& file);
    void ParseText(const CGXmlText& doc);

    // Copies the progress; the listed chapters are clamped into the book and
    // the page into the current chapter.
    void SetProgress(const QX20::CGBookProgress& progress);
    const QX20::CGBookProgress& GetProgress() const { return m_Progress; }
    bool HasPrev() const;
    bool HasNext() const;
    // Each does nothing where the matching Has... answers false.
    void NextPage();
    void PrevPage();

    // About the current page; null or 0 where it or the item does not exist.
    const char16_t* GetPageAttribute(const char16_t* name) const;
    int GetTextCount() const;
    const char16_t* GetTextCtrlID(int index) const;
    const char16_t* GetText(int index) const;

    int GetChapterCount() const { return static_cast<int>(m_arrChapters.GetCount()); }
    CGBookChapter* GetChapter(int index) const;
    CGBookChapterPage* GetCurrentPage() const;
    const QX20::CStrLocTable& GetAttributes() const { return m_Attributes; }

    QX20::CGBookProgress m_Progress;

private:
    int PageCount(int chapter) const;
    // One past the last entry that may be shown.
    int EntryEnd() const;

    QX20::CGRefArray<CGBookChapter> m_arrChapters;
    QX20::CStrLocTable m_Attributes;  // of the "STORY" tag
};
