/*
 * Draws caption text for a movie layer. The layer keeps a list of string IDs, looks up each one's
 * text, and lays those lines out with a font found by name, wrapped to the width of the text area.
 * Refresh rebuilds the font and the lines. It runs whenever the font name, the area or the anchor
 * flags are edited, and when the "Apply loc table" button is pressed. The colour and alpha are
 * applied only at draw time. Hit testing and depth use the text area moved by the layer's local
 * matrix.
 */
#include <new>

#include "core/record.h"
#include "core/record_fields.h"
#include "movie/movie_layers.h"
#include "render/img_font_r.h"
#include "render/renderer.h"

namespace QX20 {

namespace {

// The names pair by position with kTextFlagValues. "<left>" and "<top>" map to 0, so they stand
// for the absence of the centring and opposite-edge bits.
constexpr const char16_t* kTextFlagNames[] = {
    u"<left>",          u"<top>",          u"<hcenter>",      u"<vcenter>",          u"<right>",
    u"<bottom>",        u"<top_baseline>", u"<bottom_baseline>", u"<draw_filtered>", u"<draw_z_enable>",
    u"<draw_shadow>",   u"<draw_bright>",  u"<draw_stroke_4>", u"<draw_stroke_8>",
};
constexpr int32_t kTextFlagValues[] = {0, 0, 0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800};
constexpr CEditEnumTable kTextFlags = {kTextFlagNames, kTextFlagValues, 14};

// The layout's block sits centred on the text area's middle.
constexpr uint32_t kTextOriginCentre = 3;
constexpr uint32_t kTextOutlineColor = 0xFF000000u;

} // namespace

struct TextLayerParams {
    // Setters whose value changes the lines run the refresh after storing.
    template <auto M>
    static bool SetAndRefresh(CEditParams* self, const CEditParamDesc& d, const CEditParamValue& in)
    {
        // The refresh runs only when the value was stored, so a rejected edit leaves the lines as
        // they were.
        if (!editparam_detail::SetMember<M>(self, d, in))
            return false;
        static_cast<CGTextMovieLayer*>(self)->Refresh();
        return true;
    }
    static bool SetTextParams(CEditParams* self, const CEditParamDesc&, const CEditParamValue& in)
    {
        // The raw integer becomes the flag word without checking it against kTextFlags, and the
        // setter never fails.
        static_cast<CGTextMovieLayer*>(self)->m_dwFontTextParams = static_cast<uint32_t>(in.m_nValue);
        static_cast<CGTextMovieLayer*>(self)->Refresh();
        return true;
    }
};

// Editing the colour needs no refresh because DrawContent reads it each frame. Editing the StrID
// list does not relayout by itself; the Apply button calls Refresh.
constinit const CEditParamDesc CGTextMovieLayer::s_arrEditParams[] = {
    EditParamGroup(u"Text Movie Layer"),
    QX_MOVIE_TRANSFORM_PARAMS(CGTextMovieLayer),
    EditParamStringList<&CGTextMovieLayer::m_arrStrIDList>(u"m_arrStrIDList", u"StrID List"),
    EditParam<&CGTextMovieLayer::m_strFontName>(u"m_strFontName", u"Font name")
        .WithSet(&TextLayerParams::SetAndRefresh<&CGTextMovieLayer::m_strFontName>),
    EditParam<&CGTextMovieLayer::m_rcTextArea>(u"m_rcTextArea", u"Text area rect")
        .WithSet(&TextLayerParams::SetAndRefresh<&CGTextMovieLayer::m_rcTextArea>),
    EditParamColorWord<&CGTextMovieLayer::m_dwFontColor>(u"m_dwFontColor", u"Font color"),
    EditParamFlags<&CGTextMovieLayer::m_dwFontTextParams>(u"m_dwFontTextParams", u"Text anchors", &kTextFlags)
        .WithSet(&TextLayerParams::SetTextParams),
    EditParam<&CGTextMovieLayer::m_blDrawRect>(u"m_blDrawRect", u"Draw rect"),
    EditParamButton<&CGTextMovieLayer::Refresh>(u"m_blApplyLocTable", u"Apply loc table"),
    QX_EDIT_GROUP_END(u"Text Movie Layer"),
};
QX_DEFINE_EDIT_PARAMS(CGTextMovieLayer, &CGMovieLayer::s_EditParams);

CGTextMovieLayer::CGTextMovieLayer() : CGTransformMovieLayer(nMLK_Text)
{
    // Captions stay put on the screen unless a record says otherwise.
    m_blViewportSpace = true;
}

CGTextMovieLayer::~CGTextMovieLayer() { ReleaseAndNull(m_pFont); }

void CGTextMovieLayer::Clear()
{
    ReleaseAndNull(m_pFont);
    m_Layout.Clear();
    CGMovieLayer::Clear();
}

CGTextMovieLayer* CGTextMovieLayer::Clone() const
{
    auto* copy = NewTransformClone<CGTextMovieLayer>(*this);
    if (!copy)
        return nullptr;
    // The copy shares the font object, taking its own reference.
    AssignRef(copy->m_pFont, m_pFont);
    copy->m_strFontName.Assign(m_strFontName.c_str());
    copy->m_rcTextArea = m_rcTextArea;
    copy->m_dwFontColor = m_dwFontColor;
    copy->m_dwFontTextParams = m_dwFontTextParams;
    copy->m_blDrawRect = m_blDrawRect;
    return copy;
}

void CGTextMovieLayer::ReloadFont()
{
    // Releasing first means a failed lookup leaves m_pFont null instead of stale. Refresh and
    // DrawContent both skip work when it is null.
    ReleaseAndNull(m_pFont);
    // The movie's sources keep their fonts in caches of their own; the layer
    // holds a reference of its own besides.
    AssignRef(m_pFont, GetMovieFont(m_strFontName.c_str()));
}

void CGTextMovieLayer::Refresh()
{
    ReloadFont();
    m_Layout.ClearLines();
    m_Layout.SetWrapWidth(m_rcTextArea.Width());
    // Lines are laid out in list order. A null ID is looked up as an empty ID, and a missing text
    // or font adds no line.
    for (uint32_t i = 0; i < m_arrStrIDList.GetCount(); ++i) {
        const char16_t* id = m_arrStrIDList.GetText(i);
        const char16_t* text = GetMovieString(id ? id : u"");
        if (m_pFont && text)
            m_Layout.Layout(text, m_pFont);
    }
}

float CGTextMovieLayer::GetAlpha() const
{
    // Without a parent only the layer's own alpha counts and m_fAlphaFactor is ignored. With a
    // parent, 0.5 × 0.8 × 1.0 gives 0.4.
    if (!PeekParentLayer())
        return m_fAlpha;
    return PeekParentLayer()->GetAlpha() * m_fAlpha * m_fAlphaFactor;
}

bool CGTextMovieLayer::DrawContent(CQXRenderer* renderer, float alpha)
{
    renderer->ApplyTransforms();
    // Depth testing is switched off so the text is not hidden behind geometry already drawn.
    renderer->SetDepthTest(false);
    if (m_blDrawRect)
        renderer->DrawRect(m_rcTextArea, 0xFFFFFFFFu);
    if (m_pFont)
        m_Layout.Draw(renderer, m_pFont, m_rcTextArea, kTextOriginCentre, m_dwFontTextParams,
                      ScaleColorAlpha(m_dwFontColor, alpha), kTextOutlineColor);
    // The result is true even when no font is loaded and nothing is drawn.
    return true;
}

// A null renderer gives false. A null rect asks DrawByRule for an unclipped draw, as opposed to
// DrawInRect.
bool CGTextMovieLayer::Draw(CQXRenderer* renderer) { return renderer && DrawByRule(renderer, nullptr); }

bool CGTextMovieLayer::DrawInRect(CQXRenderer* renderer, const CGRect& rect)
{
    return renderer && DrawByRule(renderer, &rect);
}

bool CGTextMovieLayer::Serialize(CGRecord& r)
{
    if (!CGMovieLayer::Serialize(r))
        return false;
    int32_t version = kVersion;
    if (!r.Version(version, kVersion) || !SerializeTransform(r))
        return false;
    RectAsFiveFloats(r, m_rcTextArea);
    r.String(m_strFontName);
    r.UInt32(m_dwFontColor);
    r.UInt32(m_dwFontTextParams);
    r.Bool8(m_blDrawRect);
    // Only version 2 records carry this byte; it overrides the base record's flag.
    if (version == 2) {
        bool viewportSpace = m_blViewportSpace;
        // The stored flag changes only when the byte was actually read, so a short version 2
        // record keeps the base record's value.
        if (r.Bool8(viewportSpace))
            m_blViewportSpace = viewportSpace;
    }
    return r.Ok() && CountedStrings(r, m_arrStrIDList);
}

bool CGTextMovieLayer::HitTest(float x, float y, float* depth)
{
    CGRect area = m_rcTextArea;
    // The test is made in the parent's space after the layer's local transform. The depth reported
    // is the area's z plus the layer position's z.
    area.Transform(GetLocalMatrix());
    if (!area.ContainsPoint({x, y}))
        return false;
    if (depth)
        *depth = m_rcTextArea.z + m_vPos.z;
    return true;
}

bool CGTextMovieLayer::GetBoundingRect(CGRect& out) const
{
    // This is the untransformed area, unlike HitTest, and the call always succeeds.
    out = m_rcTextArea;
    return true;
}

} // namespace QX20
