#pragma once
// What the tests of the centred grids and the sudokus share: the base part of
// a fresh puzzle of a class with its own construction flags.

#include <string>

#include "logic_support.h"

namespace logictest {

// The base record of a fresh puzzle of class T, by the base writer.
template <class T>
std::string BaseOf(int32_t typeId)
{
    auto base = QX20::CRefPtr<QX20::CGLevelObject>::Adopt(new QX20::CGLevelObject());
    base->m_nCLSID = typeId;
    base->m_nFlags = T::kFlags;
    base->m_nAvailableFlags = T::kAvailableFlags;
    return WriteWhole(*base);
}

} // namespace logictest
