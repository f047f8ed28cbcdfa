// The named-property tables of the text classes: names, types and captions in
// order, what a set rebuilds, refuses or applies again, the enum and flag
// lists, the interfaces and the controllable members.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edit_params.h"
#include "objects/balloon.h"
#include "objects/counter.h"
#include "objects/edit_string.h"
#include "objects/number.h"
#include "objects/text_message.h"
#include "objects/text_string.h"
#include "text_fixture.h"

using namespace QX20;
using namespace texttest;

namespace {

struct TextParamsRow {
    const char16_t* name;
    EEditParamType type;
    const char16_t* caption;
};

// The group marker, the rows in order and the closing marker, after the base's entries.
void ExpectTable(CGLevelObject* object, const std::u16string& group, const std::vector<TextParamsRow>& rows)
{
    const int base = CGLevelObject::s_EditParams.GetTotalCount();
    ASSERT_EQ(object->GetParamCount(), base + static_cast<int>(rows.size()) + 2);
    EXPECT_EQ(Text(object->GetParamName(base)), group);
    EXPECT_EQ(object->GetParamType(group.c_str()), nEPT_GroupBegin);
    for (size_t i = 0; i < rows.size(); ++i) {
        const TextParamsRow& r = rows[i];
        EXPECT_EQ(Text(object->GetParamName(base + 1 + static_cast<int>(i))), Text(r.name)) << i;
        EXPECT_EQ(object->GetParamType(r.name), r.type) << "row " << i;
        EXPECT_EQ(Text(object->GetParamCaption(r.name)), Text(r.caption)) << "row " << i;
    }
    const std::u16string end = u"__" + group;
    EXPECT_EQ(Text(object->GetParamName(base + static_cast<int>(rows.size()) + 1)), end);
    EXPECT_EQ(object->GetParamType(end.c_str()), nEPT_GroupEnd);
    // The base's entries still answer.
    EXPECT_EQ(object->GetParamType(u"m_nFlags"), nEPT_Flags);
}

// The text flags, the interfaces and the two controllable members, alike for every text class.
template <class T>
void ExpectCommonBehaviour(T* object)
{
    EXPECT_EQ(object->GetFlagCount(u"m_dwFontTextParams"), 14);
    ASSERT_NE(object->GetFlagNames(u"m_dwFontTextParams"), nullptr);
    EXPECT_EQ(Text(object->GetFlagNames(u"m_dwFontTextParams")[2]), u"<hcenter>");
    EXPECT_EQ(Text(object->GetFlagNames(u"m_dwFontTextParams")[13]), u"<draw_stroke_8>");
    EXPECT_EQ(object->GetFlagValues(u"m_dwFontTextParams")[11], 0x200);

    CEditParamValue flags;
    flags.SetFlags(0x41);
    EXPECT_TRUE(object->SetParamValue(u"m_dwFontTextParams", flags));
    EXPECT_EQ(object->m_dwFontTextParams, 0x41u);
    CEditParamValue asInt;
    asInt.SetInt(0x3);
    EXPECT_TRUE(object->SetParamValue(u"m_dwFontTextParams", asInt));
    EXPECT_EQ(object->m_dwFontTextParams, 0x3u);
    CEditParamValue out;
    ASSERT_TRUE(object->GetParamValue(u"m_dwFontTextParams", out));
    EXPECT_EQ(out.m_nValue, 3);

    // Colours travel as four floats and are kept as an ARGB word.
    CEditParamValue color;
    color.SetColor(UnpackARGB(0x80FF0010u));
    EXPECT_TRUE(object->SetParamValue(u"m_dwFontColor", color));
    EXPECT_EQ(object->m_dwFontColor, 0x80FF0010u);
    CEditParamValue colorOut;
    ASSERT_TRUE(object->GetParamValue(u"m_dwFontColor", colorOut));
    EXPECT_EQ(colorOut.m_nType, nEPT_Color);
    EXPECT_EQ(PackARGB(colorOut.m_Color), 0x80FF0010u);

    const int refs = object->GetRefCount();
    for (int id : {int{nEIID_EditParams}, int{nEIID_Controllable}}) {
        CEditParams* p = object->QueryInterface(id);
        EXPECT_EQ(p, static_cast<CEditParams*>(object));
        EXPECT_EQ(object->GetRefCount(), refs + 1);
        if (p)
            p->Release();
    }
    EXPECT_EQ(object->QueryInterface(nEIID_VectorFunction), nullptr);
    EXPECT_EQ(object->GetRefCount(), refs);

    EXPECT_TRUE(object->IsControllableParam(u"m_vPos"));
    EXPECT_TRUE(object->IsControllableParam(u"m_fAlpha"));
    EXPECT_FALSE(object->IsControllableParam(u"m_strFontName"));
    EXPECT_EQ(object->GetControllableParamPtr(u"m_vPos"), static_cast<void*>(&object->m_vPos));
    EXPECT_EQ(object->GetControllableParamPtr(u"m_fAlpha"), static_cast<void*>(&object->m_fAlpha));

    // Wrong value types and unknown names change nothing; bad input never crashes.
    CEditParamValue wrong;
    wrong.SetString(u"x");
    EXPECT_FALSE(object->SetParamValue(u"m_fAlpha", wrong));
    EXPECT_FALSE(object->SetParamValue(u"m_noSuchMember", wrong));
    EXPECT_FALSE(object->SetParamValue(nullptr, wrong));
    EXPECT_FALSE(object->GetParamValue(nullptr, out));
}

class CountingTextString : public CGTextStringLevelObject {
public:
    void RebuildText() override
    {
        ++m_nRebuilds;
        CGTextStringLevelObject::RebuildText();
    }
    int m_nRebuilds = 0;
};

class CountingTxtMsg : public CGTxtMsgLevelObject {
public:
    void Relayout() override
    {
        ++m_nRelayouts;
        CGTxtMsgLevelObject::Relayout();
    }
    int m_nRelayouts = 0;
};

class CountingBalloon : public CGBalonMsgLevelObject {
public:
    void Relayout() override
    {
        ++m_nRelayouts;
        CGBalonMsgLevelObject::Relayout();
    }
    int m_nRelayouts = 0;
};

class TextParams : public TextWorld {
protected:
    template <class T>
    T* Own()
    {
        auto* o = new T();
        m_world->m_objects.push_back(CRefPtr<CGLevelObject>::Adopt(o));
        Scene()->AddChild(o);
        return o;
    }
};

CEditParamValue& IntValue(CEditParamValue& v, int32_t n)
{
    v.SetInt(n);
    return v;
}

TEST_F(TextParams, TextStringTableRebuildsOnTextMembersOnly)
{
    auto* t = Own<CountingTextString>();
    ExpectTable(t, u"TextString Level Object",
                {{u"m_vPos", nEPT_Vector3, u"Position"},
                 {u"m_fAlpha", nEPT_Float, u"Alpha"},
                 {u"m_strFontName", nEPT_String, u"Font name"},
                 {u"m_strLocID", nEPT_String, u"Loc string"},
                 {u"m_fTextWidth", nEPT_Float, u"Text width"},
                 {u"m_dwFontColor", nEPT_Color, u"Font color"},
                 {u"m_dwGreyFontColor", nEPT_Color, u"Grey Font color"},
                 {u"m_dwFontTextParams", nEPT_Flags, u"Text anchors"},
                 {u"m_strCounterPrefix", nEPT_String, u"Counter Prefix"},
                 {u"m_nCounter", nEPT_Int, u"Counter"},
                 {u"m_blForceShowNumber", nEPT_Bool, u"Always show Counter"}});
    ExpectCommonBehaviour(t);

    t->m_nRebuilds = 0;
    CEditParamValue v;
    EXPECT_TRUE(t->SetParamValue(u"m_vPos", (v.SetVector3({1, 2, 3}), v)));
    EXPECT_TRUE(t->SetParamValue(u"m_dwGreyFontColor", (v.SetColor(UnpackARGB(0xFF404040u)), v)));
    EXPECT_EQ(t->m_nRebuilds, 0);
    EXPECT_EQ(t->m_dwGreyFontColor, 0xFF404040u);

    SetText(u"apple", u"Apple");
    EXPECT_TRUE(t->SetParamValue(u"m_strFontName", (v.SetString(u"mono"), v)));
    EXPECT_TRUE(t->SetParamValue(u"m_strLocID", (v.SetString(u"apple"), v)));
    EXPECT_TRUE(t->SetParamValue(u"m_nCounter", IntValue(v, 3)));
    EXPECT_TRUE(t->SetParamValue(u"m_strCounterPrefix", (v.SetString(u" x"), v)));
    EXPECT_EQ(t->m_nRebuilds, 4);
    EXPECT_EQ(Text(t->ComposeText().c_str()), u"Apple x3");
    EXPECT_EQ(Text(t->GetName()), u"apple");

    // A float for the counter is refused without a rebuild.
    EXPECT_FALSE(t->SetParamValue(u"m_nCounter", (v.SetFloat(2.0f), v)));
    EXPECT_EQ(t->m_nCounter, 3);
    EXPECT_EQ(t->m_nRebuilds, 4);
}

TEST_F(TextParams, TxtMsgTableRelaysOutAndRestartsItsDelay)
{
    auto* m = Own<CountingTxtMsg>();
    ExpectTable(m, u"TxtMsg Level Object",
                {{u"m_vPos", nEPT_Vector3, u"Position"},
                 {u"m_fAlpha", nEPT_Float, u"Alpha"},
                 {u"m_fDelayComplete", nEPT_Float, u"Delay Complete"},
                 {u"m_strFontName", nEPT_String, u"Font name"},
                 {u"m_strLocID", nEPT_String, u"Loc string"},
                 {u"m_fTextWidth", nEPT_Float, u"Text width"},
                 {u"m_dwFontColor", nEPT_Color, u"Font color"},
                 {u"m_dwFontTextParams", nEPT_Flags, u"Text anchors"},
                 {u"m_dwBackColor", nEPT_Color, u"Back color"},
                 {u"m_dwBorderColor", nEPT_Color, u"Border color"},
                 {u"m_fBorderMarginH", nEPT_Float, u"Horisontal margin"},
                 {u"m_fBorderMarginV", nEPT_Float, u"Verical margin"},
                 {u"m_fIconMargin", nEPT_Float, u"Icon margin"},
                 {u"m_blFullScreenRect", nEPT_Bool, u"Fullscreen rect"}});
    ExpectCommonBehaviour(m);

    m->m_nRelayouts = 0;
    CEditParamValue v;
    EXPECT_TRUE(m->SetParamValue(u"m_dwBackColor", (v.SetColor(UnpackARGB(0xFF000000u)), v)));
    EXPECT_TRUE(m->SetParamValue(u"m_fAlpha", (v.SetFloat(0.5f), v)));
    EXPECT_EQ(m->m_nRelayouts, 0);
    EXPECT_TRUE(m->SetParamValue(u"m_fDelayComplete", (v.SetFloat(2.5f), v)));
    EXPECT_FLOAT_EQ(m->m_fDelayComplete, 2.5f);
    EXPECT_FLOAT_EQ(m->m_fDelayTimer, 2.5f);
    EXPECT_EQ(m->m_nRelayouts, 0);

    SetText(u"msg", u"Hello");
    EXPECT_TRUE(m->SetParamValue(u"m_strFontName", (v.SetString(u"mono"), v)));
    EXPECT_TRUE(m->SetParamValue(u"m_strLocID", (v.SetString(u"msg"), v)));
    EXPECT_TRUE(m->SetParamValue(u"m_fBorderMarginH", (v.SetFloat(7.0f), v)));
    EXPECT_TRUE(m->SetParamValue(u"m_blFullScreenRect", (v.SetBool(false), v)));
    EXPECT_EQ(m->m_nRelayouts, 4);
    EXPECT_FALSE(m->m_blFullScreenRect);
    // The box was laid out around "Hello" with the 7-pixel margins.
    EXPECT_GT(m->m_rcFrame.right - m->m_rcFrame.left, 5.0f * kAdvance);
}

TEST_F(TextParams, BalloonTableAddsItsTilesEnumsAndModality)
{
    auto* b = Own<CountingBalloon>();
    ExpectTable(b, u"TxtMsg Level Object",
                {{u"m_vPos", nEPT_Vector3, u"Position"},
                 {u"m_fAlpha", nEPT_Float, u"Alpha"},
                 {u"m_fDelayComplete", nEPT_Float, u"Delay Complete"},
                 {u"m_strFontName", nEPT_String, u"Font name"},
                 {u"m_strLocID", nEPT_String, u"Loc string"},
                 {u"m_fTextWidth", nEPT_Float, u"Text width"},
                 {u"m_dwFontColor", nEPT_Color, u"Font color"},
                 {u"m_dwFontTextParams", nEPT_Flags, u"Text anchors"},
                 {u"m_dwBackColor", nEPT_Color, u"Back color"},
                 {u"m_dwBorderColor", nEPT_Color, u"Border color"},
                 {u"m_fBorderMarginH", nEPT_Float, u"Horisontal margin"},
                 {u"m_fBorderMarginV", nEPT_Float, u"Verical margin"},
                 {u"m_fIconMargin", nEPT_Float, u"Icon margin"},
                 {u"m_blFullScreenRect", nEPT_Bool, u"Fullscreen rect"},
                 {u"m_strTexName", nEPT_FileName, u"Tiles texture"},
                 {u"m_nTileSize", nEPT_Enum, u"TexTile size"},
                 {u"m_nAppendixType", nEPT_Enum, u"Appendix type"},
                 {u"m_fAppendixPos", nEPT_Float, u"Appendix pos [0, 1]"},
                 {u"m_blEnableAddCorner", nEPT_Bool, u"Enable Add Corners"},
                 {u"m_nAddCornerDX", nEPT_Int, u"Add Corner DX"},
                 {u"m_nAddCornerDY", nEPT_Int, u"Add Corner DY"},
                 {u"m_blEnableTopCenter", nEPT_Bool, u"Enable Top Center"},
                 {u"m_blEnableBtmCenter", nEPT_Bool, u"Enable Bottom Center"},
                 {u"m_nCenterDX", nEPT_Int, u"Center DX"},
                 {u"m_nCenterDY", nEPT_Int, u"Center DY"},
                 {u"m_blModalDialog", nEPT_Bool, u"Modal Dialog"},
                 {u"m_strOnCloseVarName", nEPT_String, u"OnClose Var Name"},
                 {u"m_blGenerateVar", nEPT_Bool, u"Generate Var"},
                 {u"m_blModalDialogPosByTemplate", nEPT_Bool, u"Modal Dialog Pos By Template"}});
    ExpectCommonBehaviour(b);

    EXPECT_EQ(b->GetEnumCount(u"m_nTileSize"), 4);
    EXPECT_EQ(b->GetEnumValueType(u"m_nTileSize"), nEPT_Int);
    EXPECT_EQ(Text(b->GetEnumNames(u"m_nTileSize")[3]), u"128 x 128");
    EXPECT_EQ(b->GetEnumValues(u"m_nTileSize")[3], 128);
    EXPECT_EQ(b->GetEnumCount(u"m_nAppendixType"), 9);
    EXPECT_EQ(Text(b->GetEnumNames(u"m_nAppendixType")[5]), u"Top-Left");
    EXPECT_EQ(b->GetEnumValues(u"m_nAppendixType")[8], 8);
    EXPECT_EQ(b->GetEnumCount(u"m_nViewMode"), CGLevelObject::s_EditParams.Find(u"m_nViewMode")->pEnum->nCount);

    CEditParamValue v;
    EXPECT_TRUE(b->SetParamValue(u"m_nAppendixType", IntValue(v, CGBalonMsgLevelObject::kAppendixTopRight)));
    EXPECT_EQ(b->m_nAppendixType, CGBalonMsgLevelObject::kAppendixTopRight);
    EXPECT_TRUE(b->SetParamValue(u"m_nTileSize", IntValue(v, 64)));
    EXPECT_EQ(b->m_nTileSize, 64);

    EXPECT_TRUE(b->SetParamValue(u"m_fAppendixPos", (v.SetFloat(1.7f), v)));
    ASSERT_TRUE(b->GetParamValue(u"m_fAppendixPos", v));
    EXPECT_FLOAT_EQ(v.m_fValue, 1.0f);
    EXPECT_TRUE(b->SetParamValue(u"m_fAppendixPos", (v.SetFloat(-0.2f), v)));
    EXPECT_FLOAT_EQ(b->m_fAppendixPos, 0.0f);

    // The texture name comes as a file name or a string; an int is refused.
    EXPECT_TRUE(b->SetParamValue(u"m_strTexName", (v.SetString(u"tiles.png"), v)));
    EXPECT_EQ(Text(b->m_strTexName.c_str()), u"tiles.png");
    CEditParamValue file;
    file.SetFileName(u"other.png", kEditFilterImage);
    EXPECT_TRUE(b->SetParamValue(u"m_strTexName", file));
    EXPECT_EQ(Text(b->m_strTexName.c_str()), u"other.png");
    EXPECT_FALSE(b->SetParamValue(u"m_strTexName", IntValue(v, 1)));
    CEditParamValue filterOut;
    ASSERT_TRUE(b->GetParamValue(u"m_strTexName", filterOut));
    EXPECT_EQ(filterOut.m_nType, nEPT_FileName);

    // Modal on: WantUI made available and set; modal off: the field only.
    b->m_nAvailableFlags &= ~kFlagWantUI;
    b->m_nFlags &= ~kFlagWantUI;
    b->m_nFlags |= 0x100000u;  // not available: trimmed
    EXPECT_TRUE(b->SetParamValue(u"m_blModalDialog", (v.SetBool(true), v)));
    EXPECT_TRUE(b->m_blModalDialog);
    EXPECT_NE(b->m_nAvailableFlags & kFlagWantUI, 0u);
    EXPECT_NE(b->m_nFlags & kFlagWantUI, 0u);
    EXPECT_EQ(b->m_nFlags & ~b->m_nAvailableFlags, 0u);
    EXPECT_TRUE(b->SetParamValue(u"m_blModalDialog", (v.SetBool(false), v)));
    EXPECT_FALSE(b->m_blModalDialog);
    EXPECT_NE(b->m_nFlags & kFlagWantUI, 0u);

    b->m_nRelayouts = 0;
    EXPECT_TRUE(b->SetParamValue(u"m_nCenterDX", IntValue(v, 4)));
    EXPECT_EQ(b->m_nRelayouts, 0);
    EXPECT_TRUE(b->SetParamValue(u"m_fTextWidth", (v.SetFloat(300.0f), v)));
    EXPECT_EQ(b->m_nRelayouts, 1);
}

TEST_F(TextParams, NumberTableKeepsTheValueInItsLimits)
{
    auto* n = Add<CGNumberLevelObject>(LOTID_Number);
    ExpectTable(n, u"Number Level Object",
                {{u"m_vPos", nEPT_Vector3, u"Position"},
                 {u"m_fAlpha", nEPT_Float, u"Alpha"},
                 {u"m_strFontName", nEPT_String, u"Font name"},
                 {u"m_dwFontColor", nEPT_Color, u"Font color"},
                 {u"m_dwFontTextParams", nEPT_Flags, u"Text anchors"},
                 {u"m_nMinValue", nEPT_Int, u"Min value"},
                 {u"m_nMaxValue", nEPT_Int, u"Max value"},
                 {u"m_nValue", nEPT_Int, u"Value"},
                 {u"m_nTrueValue", nEPT_Int, u"True Value"}});
    ExpectCommonBehaviour(n);

    CEditParamValue v;
    EXPECT_TRUE(n->SetParamValue(u"m_strFontName", (v.SetString(u"mono"), v)));
    ASSERT_NE(n->PeekFont(), nullptr);
    EXPECT_TRUE(n->SetParamValue(u"m_nValue", IntValue(v, 100)));
    EXPECT_EQ(n->m_nValue, 9);
    EXPECT_EQ(Text(n->m_strText.c_str()), u"9");
    EXPECT_TRUE(n->SetParamValue(u"m_nMaxValue", IntValue(v, 5)));
    EXPECT_EQ(n->m_nValue, 5);
    EXPECT_EQ(n->m_nFlags & kSolvedStateBits, 0u);
    // The value is applied again, but the solved bits are judged once until a counter event asks anew.
    EXPECT_TRUE(n->SetParamValue(u"m_nTrueValue", IntValue(v, 5)));
    EXPECT_EQ(n->m_nFlags & kSolvedStateBits, 0u);
    n->m_blFlagsApplied = false;
    EXPECT_TRUE(n->SetParamValue(u"m_nTrueValue", IntValue(v, 5)));
    EXPECT_EQ(n->m_nFlags & kSolvedStateBits, kSolvedStateBits & n->m_nAvailableFlags);
    EXPECT_FALSE(n->SetParamValue(u"m_nValue", (v.SetBool(true), v)));
    EXPECT_EQ(n->m_nValue, 5);
}

TEST_F(TextParams, CounterTableComposesItsTextAgain)
{
    auto* c = Add<CGCounterLevelObject>(LOTID_Counter);
    ExpectTable(c, u"Counter Level Object",
                {{u"m_vPos", nEPT_Vector3, u"Position"},
                 {u"m_nCounterPosType", nEPT_Enum, u"Counter Pos Type"},
                 {u"m_vCounterPos", nEPT_Vector3, u"Counter Pos"},
                 {u"m_fAlpha", nEPT_Float, u"Alpha"},
                 {u"m_strFontName", nEPT_String, u"Font name"},
                 {u"m_dwFontColor", nEPT_Color, u"Font color"},
                 {u"m_dwFontTextParams", nEPT_Flags, u"Text anchors"},
                 {u"m_strPrefix", nEPT_String, u"Prefix"},
                 {u"m_strSeparator", nEPT_String, u"Separator"},
                 {u"m_strSuffix", nEPT_String, u"Suffix"},
                 {u"m_nValue", nEPT_Int, u"Value"},
                 {u"m_nTotal", nEPT_Int, u"Total"},
                 {u"m_blShowTotal", nEPT_Bool, u"Show Total"},
                 {u"m_blTotalForwardCounter", nEPT_Bool, u"Is Total Forward Counter"},
                 {u"m_blInvisibleWhenZero", nEPT_Bool, u"Invisible if (value <= 0)"}});
    ExpectCommonBehaviour(c);

    EXPECT_EQ(c->GetEnumCount(u"m_nCounterPosType"), 10);
    EXPECT_EQ(Text(c->GetEnumNames(u"m_nCounterPosType")[9]), u"Right-Bottom");
    EXPECT_EQ(c->GetEnumValues(u"m_nCounterPosType")[4], CGCounterLevelObject::kPosLeftCenter);

    CEditParamValue v;
    EXPECT_TRUE(c->SetParamValue(u"m_strFontName", (v.SetString(u"mono"), v)));
    EXPECT_TRUE(c->SetParamValue(u"m_nValue", IntValue(v, 2)));
    EXPECT_EQ(c->GetValue(), 2);
    EXPECT_TRUE(c->SetParamValue(u"m_nTotal", IntValue(v, 7)));
    EXPECT_TRUE(c->SetParamValue(u"m_blTotalForwardCounter", (v.SetBool(true), v)));
    EXPECT_TRUE(c->SetParamValue(u"m_blShowTotal", (v.SetBool(true), v)));
    EXPECT_EQ(Text(c->m_strText.c_str()), u"2/7");
    EXPECT_TRUE(c->SetParamValue(u"m_strSeparator", (v.SetString(u" of "), v)));
    EXPECT_TRUE(c->SetParamValue(u"m_strPrefix", (v.SetString(u"["), v)));
    EXPECT_TRUE(c->SetParamValue(u"m_strSuffix", (v.SetString(u"]"), v)));
    EXPECT_EQ(Text(c->m_strText.c_str()), u"[2 of 7]");
    EXPECT_TRUE(c->SetParamValue(u"m_nCounterPosType", IntValue(v, CGCounterLevelObject::kPosCenter)));
    EXPECT_EQ(c->m_nCounterPosType, CGCounterLevelObject::kPosCenter);
    EXPECT_FALSE(c->SetParamValue(u"m_nCounterPosType", (v.SetFloat(1.0f), v)));
    EXPECT_EQ(c->m_nCounterPosType, CGCounterLevelObject::kPosCenter);
}

TEST_F(TextParams, EditStringTableCutsAndComparesAgain)
{
    auto* s = Add<CGEditStringLevelObject>(LOTID_EditString);
    ExpectTable(s, u"String Level Object",
                {{u"m_vPos", nEPT_Vector3, u"Position"},
                 {u"m_fAlpha", nEPT_Float, u"Alpha"},
                 {u"m_strFontName", nEPT_String, u"Font name"},
                 {u"m_dwFontColor", nEPT_Color, u"Font color"},
                 {u"m_dwFontTextParams", nEPT_Flags, u"Text anchors"},
                 {u"m_strValue", nEPT_String, u"Value"},
                 {u"m_strTrueValue", nEPT_String, u"True Value"},
                 {u"m_nMaxStrLen", nEPT_Int, u"Max Text Length"},
                 {u"str_object_help", nEPT_HelpText, u"Help"}});
    ExpectCommonBehaviour(s);

    CEditParamValue help;
    ASSERT_TRUE(s->GetParamValue(u"str_object_help", help));
    EXPECT_EQ(help.m_nType, nEPT_HelpText);
    EXPECT_EQ(Text(help.m_strValue.c_str()),
              u"CmdStringEvent:\r\nCmdID = <добавляемое значение>\r\nОчистить содержимое строки: CmdID = cmd_clean");
    EXPECT_FALSE(s->SetParamValue(u"str_object_help", help));

    CEditParamValue v;
    EXPECT_TRUE(s->SetParamValue(u"m_strFontName", (v.SetString(u"mono"), v)));
    EXPECT_TRUE(s->SetParamValue(u"m_strTrueValue", (v.SetString(u"xyz"), v)));
    EXPECT_TRUE(s->SetParamValue(u"m_strValue", (v.SetString(u"abcdef"), v)));
    EXPECT_EQ(Text(s->m_strValue.c_str()), u"abcdef");
    const float wide = s->m_rcText.right;
    EXPECT_GT(wide, 0.0f);
    EXPECT_TRUE(s->SetParamValue(u"m_nMaxStrLen", IntValue(v, 3)));
    EXPECT_EQ(Text(s->m_strValue.c_str()), u"abc");
    EXPECT_LT(s->m_rcText.right, wide);
    EXPECT_EQ(s->m_nFlags & kSolvedStateBits, 0u);
    EXPECT_TRUE(s->SetParamValue(u"m_strTrueValue", (v.SetString(u"abc"), v)));
    EXPECT_EQ(s->m_nFlags & kSolvedStateBits, kSolvedStateBits & s->m_nAvailableFlags);
    EXPECT_FALSE(s->SetParamValue(u"m_nMaxStrLen", (v.SetString(u"3"), v)));
    EXPECT_EQ(s->m_nMaxStrLen, 3);
}

} // namespace
