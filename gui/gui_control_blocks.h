#pragma once
// The saved states of the push button, the tab control and the lever: what a
// level may have changed of a button (its channel), the active sheet, the
// lever's position.

#include <cstdint>

#include "core/string.h"
#include "gui/gui_data_block.h"

namespace QX20 {

class CGChanelData;

// Type 2: the button's current channel, counted. The recharging button's
// block (type 1) has the same record.
class CGUIButtonDataBlock : public CGUIControlDataBlock {
public:
    static constexpr int32_t kVersion = 1;

    explicit CGUIButtonDataBlock(int32_t type = nGUIDB_Button) : CGUIControlDataBlock(type) {}
    ~CGUIButtonDataBlock() override;

    // The base record, then int32 version 1 and the channel behind a presence word.
    bool Serialize(CGRecord& r) override;

    CGChanelData* PeekChanel() const { return m_pChanelCmd; }
    // Holds the channel (counted); null drops it.
    void SetChanel(CGChanelData* chanel);

private:
    CGChanelData* m_pChanelCmd = nullptr;  // counted
};

// Type 7: a container block with the name of the active sheet.
class CGUITabControlDataBlock : public CGUIContainerDataBlock {
public:
    static constexpr int32_t kVersion = 1;

    CGUITabControlDataBlock() : CGUIContainerDataBlock(nGUIDB_TabControl) {}

    // The container block's record, then int32 version 1 and the name.
    bool Serialize(CGRecord& r) override;

    CGString m_strActiveSheetName;
};

// Type 9: the lever's position.
class CGUILeverDataBlock : public CGUIControlDataBlock {
public:
    static constexpr int32_t kVersion = 1;

    CGUILeverDataBlock() : CGUIControlDataBlock(nGUIDB_Lever) {}

    // The base record, then int32 version 1 and the position.
    bool Serialize(CGRecord& r) override;

    int32_t m_nCurrentState = 0;
};

} // namespace QX20
