/*
 * Shared record opening, copy and text form of logic variables, which each layer's kinds build on.
 */
#include "effects/logic_variable_base.h"

#include "core/record_fields.h"

namespace QX20 {

bool CGLogicVariableBase::Serialize(CGRecord& r)
{
    KindWordOnWrite(r, m_nCLSID);
    return AnyVersionWord(r, 1) && r.String(m_strName) && r.Int32(m_nFlags);
}

void CGLogicVariableBase::CopyCommon(const CGLogicVariableBase& other)
{
    m_nFlags = other.m_nFlags;
    m_strName = other.m_strName;
}

void CGLogicVariableBase::ComposeVariableText(CGString& out, const char16_t* word, const CGString& name, bool reading)
{
    out.Clear();
    out.Append(u" [");
    out.Append(word);
    out.Append(u" <");
    out.Append(name.c_str());
    out.Append(u"> = ");
    // With word Timer, name a and reading true the text is " [Timer <a> = TRUE]".
    out.Append(reading ? u"TRUE" : u"FALSE");
    out.Append(u"]");
}

} // namespace QX20
