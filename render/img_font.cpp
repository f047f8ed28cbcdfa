#include "render/img_font.h"

#include <bit>
#include <new>

#include "core/file.h"
#include "core/record.h"

namespace QX20 {

// Glyph records and metrics are moved as they lie in memory.
static_assert(std::endian::native == std::endian::little, "glyph blocks are stored as they lie in memory");

namespace {

bool SerializeGroup(CGRecord& r, CFontSymbolsGroup& group)
{
    r.Int32(group.m_nFirst);
    r.Int32(group.m_nLast);
    if (!r.Count(group.m_nCount, sizeof(CFontSymbol)))
        return false;
    if (r.IsReading()) {
        // The glyph lookup reads glyph c - first for every c in first..last:
        // a group with fewer glyphs would send it past the block.
        if (group.m_nCount != int64_t{group.m_nLast} - group.m_nFirst + 1)
            return r.Fail();
        if (group.m_nCount > 0) {
            group.m_pSymbols = new (std::nothrow) CFontSymbol[static_cast<size_t>(group.m_nCount)];
            if (!group.m_pSymbols)
                return r.Fail();
        }
    }
    return r.Bytes(group.m_pSymbols, static_cast<uint32_t>(group.m_nCount) * sizeof(CFontSymbol));
}

// A counted part stored behind a present word: written when the slot holds
// one, read into a fresh object that the slot takes only when it is whole.
template <class T>
bool SerializePresent(CGRecord& r, T*& slot)
{
    int32_t present = slot ? 1 : 0;
    if (!r.Int32(present) || present == 0)
        return r.Ok();
    if (r.IsWriting())
        return slot->Serialize(r);
    auto part = CRefPtr<T>::Adopt(new (std::nothrow) T);
    if (!part || !part->Serialize(r))
        return r.Fail();
    AssignRef(slot, part.Get());
    return true;
}

} // namespace

void CFontSymbolsMarkup::Clear()
{
    m_arrGroups.DeleteAll();
}

bool CFontSymbolsMarkup::AddGroup(int32_t first, int32_t last, const CFontSymbol* symbols)
{
    const int64_t count = int64_t{last} - first + 1;
    if (!symbols || count <= 0 || count > INT32_MAX / static_cast<int64_t>(sizeof(CFontSymbol)))
        return false;
    auto* group = new (std::nothrow) CFontSymbolsGroup;
    if (!group)
        return false;
    group->m_nFirst = first;
    group->m_nLast = last;
    group->m_nCount = static_cast<int32_t>(count);
    group->m_pSymbols = new (std::nothrow) CFontSymbol[static_cast<size_t>(count)];
    if (!group->m_pSymbols || !m_arrGroups.Add(group)) {
        delete group;
        return false;
    }
    for (int64_t i = 0; i < count; ++i)
        group->m_pSymbols[i] = symbols[i];
    return true;
}

const CFontSymbolsGroup* CFontSymbolsMarkup::GetGroup(int i) const
{
    return i >= 0 ? m_arrGroups.PtrAt(static_cast<uint32_t>(i)) : nullptr;
}

const CFontSymbol* CFontSymbolsMarkup::FindSymbol(int32_t c) const
{
    for (uint32_t i = 0; i < m_arrGroups.GetCount(); ++i) {
        const CFontSymbolsGroup* group = m_arrGroups.PtrAt(i);
        if (group && group->m_nFirst <= c && c <= group->m_nLast)
            return &group->m_pSymbols[c - group->m_nFirst];
    }
    return nullptr;
}

bool CFontSymbolsMarkup::Serialize(CGRecord& r)
{
    if (r.IsReading())
        Clear();
    int32_t count = GetGroupCount();
    // A group is at least its three int32 words.
    if (r.Count(count, 12) && r.IsReading() && count > 0) {
        // Room for every group at once; the count is bounded by the bytes left.
        m_arrGroups.SetGrowStep(count);
        m_arrGroups.Grow();
        m_arrGroups.SetGrowStep(8);
    }
    for (int32_t i = 0; r.Ok() && i < count; ++i) {
        if (r.IsWriting()) {
            SerializeGroup(r, *m_arrGroups.PtrAt(static_cast<uint32_t>(i)));
            continue;
        }
        auto* group = new (std::nothrow) CFontSymbolsGroup;
        if (!group || !SerializeGroup(r, *group) || !m_arrGroups.Add(group)) {
            delete group;
            r.Fail();
        }
    }
    if (r.IsReading() && r.Failed())
        Clear();
    return r.Ok();
}

void CGImgFont::Clear()
{
    m_strName.Free();
    m_Metrics = {};
    AssignRef(m_pAtlas, static_cast<CGImg32*>(nullptr));
    AssignRef(m_pMarkup, static_cast<CFontSymbolsMarkup*>(nullptr));
}

bool CGImgFont::Serialize(CGRecord& r)
{
    if (r.IsReading())
        Clear();
    r.Bytes(&m_Metrics, sizeof(m_Metrics));
    SerializePresent(r, m_pMarkup);
    SerializePresent(r, m_pAtlas);
    if (r.IsReading() && r.Failed())
        Clear();
    return r.Ok();
}

bool CGImgFont::LoadFromFile(const char16_t* name)
{
    if (!name || !CheckDataFileName(name) || !ReadRecordFile(name, {}, [this](CGRecord& r) { return Serialize(r); }))
        return false;
    m_strName.Assign(name);
    return true;
}

bool CGImgFont::SaveToFile(const char16_t* name) const
{
    CGFile file;
    if (!name || !file.CreateReplacing(name) || !WriteRecord(*this, file))
        return false;  // an uncommitted file is abandoned: an old one stays
    return file.Commit();
}

} // namespace QX20
