#pragma once
// Makes a folder the current one for a scope: names that come from data are
// opened relative to it, as the file layer allows no other kind.

#include <string>

#include "platform/file_api.h"
#include "platform/text_convert.h"

namespace qxtest {

class InFolder {
public:
    explicit InFolder(const std::string& folder) : m_saved(qxplat::GetCurrentDirectory())
    {
        m_ok = qxplat::SetCurrentDirectory(qxplat::Utf8ToUtf16(folder).c_str());
    }
    ~InFolder() { qxplat::SetCurrentDirectory(m_saved.c_str()); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

    bool Ok() const { return m_ok; }

private:
    std::u16string m_saved;
    bool m_ok = false;
};

} // namespace qxtest
