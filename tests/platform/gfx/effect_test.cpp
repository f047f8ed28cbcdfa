// Effects: the effect file format, parameters, technique choice and the state
// that Begin saves and End restores.

#include <string>

#include <gtest/gtest.h>

#include "support/gfx_fixture.h"
#include "platform/gfx/gfx_effect.h"

using namespace qxplat;
using qxtest::GfxFixture;

namespace {

// Technique 0 carries the word invalid after its name and fails validation, while the fallback has
// two passes. The "\r\n" line is a blank line in CRLF form, and '#' starts a comment.
const char kEffect[] =
    "qxfx 1\n"
    "# a comment\n"
    "program fixed_textured\n"
    "param matrix g_mtrxWVP\n"
    "param texture g_texDiffuse\n"
    "param int g_dwTexFilter\n"
    "\r\n"
    "technique RenderScene_norm invalid\n"
    "pass P0\n"
    "technique RenderScene_fallback\n"
    "pass P0\n"
    "pass P1\n";

// Wraps D3DXCreateEffect. Any error buffer's text is copied into *error when error is given, and
// the buffer is then released. The check also requires success to match a non-null effect.
GfxEffect* Make(GfxDevice* dev, const std::string& text, std::string* error = nullptr) {
    GfxEffect* fx = nullptr;
    GfxBuffer* err = nullptr;
    HRESULT hr = D3DXCreateEffect(dev, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, nullptr, &fx,
                                  &err);
    if (err) {
        if (error) *error = static_cast<const char*>(err->GetBufferPointer());
        err->Release();
    }
    EXPECT_EQ(SUCCEEDED(hr), fx != nullptr);
    return fx;
}

} // namespace

TEST(GfxEffect, BadEffectFilesFailWithALineAndAReason) {
    GfxFixture f;
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", nullptr},  // no bytes at all: an invalid call, no text
        {"qxfx 2\n", "line 1: expected \"qxfx 1\""},
        {"qxfx 1\nprogram no_such_program\n", "line 2: unknown program 'no_such_program'"},
        {"qxfx 1\nprogram fixed_textured\npass P0\n", "line 3: pass outside a technique"},
        {"qxfx 1\nprogram fixed_textured\nparam colour x\n", "line 3: param needs a type and a name"},
        {"qxfx 1\nprogram fixed_textured\nparam int a\nparam float a\n", "line 4: parameter 'a' declared twice"},
        {"qxfx 1\nprogram fixed_textured\n", "no technique"},
        {"qxfx 1\nprogram fixed_textured\ntechnique T\n", "technique 'T' has no pass"},
        {"qxfx 1\ntechnique T\npass P\n", "no program named"},
        {"qxfx 1\nshader x\n", "line 2: unknown keyword 'shader'"},
    };
    for (const Case& c : cases) {
        std::string error;
        GfxEffect* fx = Make(f.Dev(), c.text, &error);
        EXPECT_EQ(fx, nullptr);
        EXPECT_EQ(error, c.error ? c.error : "") << c.text;
    }
}

TEST(GfxEffect, TechniquesAreChosenByValidityAndParametersByType) {
    GfxFixture f;
    GfxEffect* fx = Make(f.Dev(), kEffect);
    ASSERT_NE(fx, nullptr);
    D3DXHANDLE t = nullptr;
    // Searching from null skips technique 0, which fails validation, and lands on technique 1.
    // Searching after 1 succeeds but yields null.
    ASSERT_EQ(fx->FindNextValidTechnique(nullptr, &t), D3D_OK);
    ASSERT_EQ(t, fx->GetTechnique(1));
    EXPECT_EQ(fx->FindNextValidTechnique(t, &t), D3D_OK);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(fx->ValidateTechnique(fx->GetTechnique(0)), E_FAIL);
    // The current technique starts as technique 0 even though it is not valid.
    EXPECT_EQ(fx->GetCurrentTechnique(), fx->GetTechnique(0));
    ASSERT_EQ(fx->SetTechnique(fx->GetTechniqueByName("RenderScene_fallback")), D3D_OK);
    D3DXTECHNIQUE_DESC desc;
    ASSERT_EQ(fx->GetTechniqueDesc(fx->GetCurrentTechnique(), &desc), D3D_OK);
    EXPECT_STREQ(desc.Name, "RenderScene_fallback");
    EXPECT_EQ(desc.Passes, 2u);

    D3DXHANDLE filter = fx->GetParameterByName(nullptr, "g_dwTexFilter");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(fx->GetParameterByName(nullptr, "g_missing"), nullptr);
    EXPECT_EQ(fx->SetInt(filter, 2), D3D_OK);
    // A parameter declared int refuses SetFloat; SetInt and GetInt round-trip the 2.
    EXPECT_EQ(fx->SetFloat(filter, 2.0f), D3DERR_INVALIDCALL);  // wrong type
    int v = 0;
    EXPECT_EQ(fx->GetInt(filter, &v), D3D_OK);
    EXPECT_EQ(v, 2);
    // A texture parameter holds a reference until it is replaced or the effect goes.
    GfxTexture* tex = f.Texture(1, 1, {0xFFFFFFFF});
    ASSERT_EQ(fx->SetTexture(fx->GetParameterByName(nullptr, "g_texDiffuse"), tex), D3D_OK);
    // The count rises from 1 to 2 while the effect holds the texture, and returns to 1 when the
    // effect is released.
    EXPECT_EQ(tex->RefCount(), 2u);
    EXPECT_EQ(fx->Release(), 0u);
    EXPECT_EQ(tex->RefCount(), 1u);
    tex->Release();
}

TEST(GfxEffect, PassesSetTheDeviceAndEndRestoresItsState) {
    GfxFixture f;
    GfxEffect* fx = Make(f.Dev(), kEffect);
    ASSERT_NE(fx, nullptr);
    fx->SetTechnique(fx->GetTechnique(1));
    GfxTexture* tex = f.Texture(1, 1, {0x80FF0000});
    fx->SetTexture(fx->GetParameterByName(nullptr, "g_texDiffuse"), tex);
    // Maps the 16-pixel target to clip space: x=0 gives 2/16·0−1=−1 and x=16 gives 1; y is
    // flipped, so y=0 gives 1 and y=16 gives −1.
    D3DMATRIX wvp;  // the fixture's own projection, now handed in through the effect
    wvp.m[0][0] = 2.0f / 16;
    wvp.m[1][1] = -2.0f / 16;
    wvp.m[3][0] = -1.0f;
    wvp.m[3][1] = 1.0f;
    fx->SetMatrix(fx->GetParameterByName(nullptr, "g_mtrxWVP"), &wvp);
    D3DMATRIX identity;
    f.Dev()->SetTransform(D3DTS_PROJECTION, &identity);

    f.Fill(0xFF0000FF);
    UINT passes = 0;
    ASSERT_EQ(fx->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 2u);
    // A second Begin while the effect is already begun is refused.
    EXPECT_EQ(fx->Begin(&passes, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(fx->BeginPass(0), D3D_OK);
    EXPECT_EQ(fx->BeginPass(1), D3DERR_INVALIDCALL);  // the first pass is still open
    ASSERT_EQ(f.Quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xFFFFFFFF), D3D_OK);
    // The result matches source-alpha blending on all four channels. Red is 255·128/255 = 0x80,
    // blue is 255·127/255 = 0x7F, and alpha is 128·128/255 + 255·127/255 ≈ 0xBF.
    EXPECT_EQ(f.Pixel(8, 8), 0xBF80007Fu);  // half-transparent red over blue
    DWORD blend = 0;
    f.Dev()->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 1u);
    EXPECT_EQ(fx->EndPass(), D3D_OK);
    // End restores the alpha-blend state, the empty texture stage and the projection saved by
    // Begin.
    EXPECT_EQ(fx->End(), D3D_OK);
    f.Dev()->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 0u);
    GfxTexture* bound = nullptr;
    f.Dev()->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    D3DMATRIX proj;
    f.Dev()->GetTransform(D3DTS_PROJECTION, &proj);
    EXPECT_EQ(proj.m[0][0], 1.0f);
    // OnLostDevice leaves the effect reporting lost until OnResetDevice.
    EXPECT_EQ(fx->OnLostDevice(), D3D_OK);
    EXPECT_TRUE(fx->IsLost());
    EXPECT_EQ(fx->OnResetDevice(), D3D_OK);
    fx->Release();
    EXPECT_EQ(tex->Release(), 0u);
}

TEST(GfxEffect, RegisteredProgramsReplaceByName) {
    GfxFixture f;
    // Static so the capture-less lambdas below can reach it; set to 0 on each run because a static
    // keeps its value between runs.
    static int applied;
    applied = 0;
    GfxEffectProgram p;
    p.name = "test_counting";
    // Each apply adds the pass index plus the current value of g_n.
    p.applyPass = [](GfxDevice*, const GfxEffect& fx, UINT, UINT pass) {
        applied += static_cast<int>(pass) + fx.Int("g_n");
        return true;
    };
    // Technique "Never" fails validation, so the search starts at technique 1.
    p.validate = [](const GfxEffect& fx, UINT t) { return fx.TechniqueName(t) != "Never"; };
    RegisterGfxEffectProgram(p);
    GfxEffect* fx = Make(f.Dev(), "qxfx 1\nprogram test_counting\nparam int g_n\ntechnique Never\npass A\n"
                                  "technique Ok\npass A\npass B\n");
    ASSERT_NE(fx, nullptr);
    D3DXHANDLE t = nullptr;
    fx->FindNextValidTechnique(nullptr, &t);
    EXPECT_EQ(t, fx->GetTechnique(1));
    fx->SetTechnique(t);
    fx->SetInt(fx->GetParameterByName(nullptr, "g_n"), 10);
    UINT passes = 0;
    fx->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    fx->BeginPass(1);
    fx->CommitChanges();
    fx->EndPass();
    fx->End();
    // Only pass 1 is applied, once by BeginPass and once by CommitChanges, with g_n at 10:
    // (1+10)·2 = 22.
    EXPECT_EQ(applied, 22);
    fx->Release();
}
