#pragma once
// The number (type 13): an integer limited to a range, drawn as one line of
// text, that counter events change; it sets its solved bits while its value
// equals its true value and clears them otherwise.

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "objects/text_line_object.h"

namespace QX20 {

class CGNumberLevelObject : public CGTextLineObject {
public:
    static constexpr int32_t kClassVersion = 2;

    CGNumberLevelObject();

    int GetClassID() const override { return 1109; }
    QX_DECLARE_EDIT_PARAMS();
    // Counter events: Add or Set, and the solved bits judged again.
    void OnEvent(CGEvent* event) override;
    void Clear() override;
    CGLevelObject* Clone() const override;
    bool Serialize(CGRecord& r) override;

    void RebuildText() override;
    // Limited to the range (the maximum wins over a minimum above it); the
    // solved bits are judged once per change request.
    void SetValue(int32_t value);
    int32_t GetValue() const { return m_nValue; }

    bool m_blFlagsApplied = false;
    CGString m_strText;
    int32_t m_nValue = 0;
    int32_t m_nTrueValue = -1;
    int32_t m_nMinValue = 0;
    int32_t m_nMaxValue = 9;

protected:
    const CGString& ShownText() const override { return m_strText; }
};

} // namespace QX20
