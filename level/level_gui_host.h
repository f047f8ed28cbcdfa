#pragma once
// What a level asks of the GUI manager that hosts it: texts, fonts, and the
// channels its rules address to windows. The GUI manager implements it; a
// level without one answers with its own table or the id itself.

#include <cstdint>

#include "core/chanel_data.h"
#include "core/ref_counter.h"

namespace QX20 {

class CGImgFontR;

class IGLevelGUIHost : public CRefCounter, public IGLevelCommandReceiver {
public:
    // The text of the id; the id itself when it is missing.
    virtual const char16_t* GetLocString(const char16_t* id) = 0;
    // The text of the id, or null.
    virtual const char16_t* FindLocString(const char16_t* id) = 0;
    // The value as an integer; 0 when missing.
    virtual int32_t GetLocInt(const char16_t* key) = 0;
    // From the host's font cache (loaded once); null on failure. Not counted
    // for the caller: the cache keeps it.
    virtual CGImgFontR* GetFont(const char16_t* name) = 0;
};

} // namespace QX20
