#pragma once
// The edit string (type 38): a one-line text field that command-string
// events fill, each appending its command id ("cmd_clean" empties it). While
// the field is not empty and equals the true value the object is solved.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "objects/text_line_object.h"

namespace QX20 {

class CGEditStringLevelObject : public CGTextLineObject {
public:
    static constexpr int32_t kClassVersion = 2;

    CGEditStringLevelObject();

    int GetClassID() const override { return 1108; }
    QX_DECLARE_EDIT_PARAMS();
    void OnEvent(CGEvent* event) override;
    void Clear() override;
    CGLevelObject* Clone() const override;
    bool Serialize(CGRecord& r) override;

    void RebuildText() override;
    void SetValue(const char16_t* text);
    void AppendValue(const char16_t* text);
    // Cut to the longest length, measured, and the solved bits judged.
    void ApplyValue();

    CGString m_strValue;
    CGString m_strTrueValue;
    int32_t m_nMaxStrLen = -1;

protected:
    const CGString& ShownText() const override { return m_strValue; }
};

} // namespace QX20
