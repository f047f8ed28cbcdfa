#pragma once
// The language list "languages.xml": the languages' titles, their folders
// and which one the game starts in.

#include "core/ref_counter.h"
#include "core/string.h"
#include "core/typed_array.h"

namespace QX20 {
class CGFile;
}

class CGXmlText;

class CLang : public QX20::CRefCounter {
public:
    bool m_blDefault = false;
    QX20::CGString m_strTitle;   // shown in the language list
    QX20::CGString m_strFolder;  // the language folder under the program folder
};

class CLangXmlParser : public QX20::CRefCounter {
public:
    ~CLangXmlParser() override { Clear(); }

    // "languages.xml" through the search folders, else under its fallback
    // name; false (list unchanged) when neither opens.
    bool Load();
    // Appends the entries of the document in the open file; a document
    // without a language list is an empty one.
    bool Parse(QX20::CGFile& file);
    void ParseText(const CGXmlText& doc);
    // The first entry marked default, with a reference for the caller; null when none.
    CLang* GetDefault() const;
    void Clear() { m_arrLangs.ReleaseAll(); }

    int GetCount() const { return static_cast<int>(m_arrLangs.GetCount()); }
    CLang* GetAt(int i) const { return i < 0 ? nullptr : m_arrLangs.ObjectAt(static_cast<uint32_t>(i)); }

private:
    QX20::CGRefArray<CLang> m_arrLangs;
};
