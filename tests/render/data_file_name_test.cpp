// Picture names from data never leave the data folders: a refused name is
// logged and fails like a missing file, whether it names the picture or its
// alpha file, through the texture cache or without it.

#include "texture_fixture.h"

#include "render/texture.h"

namespace rendertest {
namespace {

using namespace qxplat;

TEST_F(TextureTest, PictureNamesThatLeaveTheDataFolderAreRefusedAndNeverOpened) {
    ASSERT_NE(Start(1024, 768), nullptr);
    // The picture lies two folders above the one the names are taken from.
    PutPlainPng("ok.png", 4, 4, 0xFF102030u);
    PutPlainPng("levels/a.png", 4, 4, 0xFF102030u);
    std::vector<uint8_t> png;
    ASSERT_TRUE(qxplat::EncodePng(std::vector<uint32_t>(16, 0xFFFFFFFFu).data(), 4, 4, true, &png));
    ASSERT_TRUE(qxtest::WriteFileBytes(m_dir / "secret.png", png.data(), png.size()));
    ASSERT_TRUE(QX20::SetCurrentFolder(Data("levels").c_str(), true));

    const struct {
        const char16_t* file;
        const char16_t* alpha;
        const char* refused;  // null: the texture loads
    } cases[] = {
        {u"a.png", nullptr, nullptr},
        {u"..\\ok.png", nullptr, "Refused data file name <..\\ok.png>"},
        {u"..\\..\\secret.png", nullptr, "Refused data file name <..\\..\\secret.png>"},
        {u"a.png", u"..\\..\\secret.png", "Refused data file name <..\\..\\secret.png>"},
        {u"C:\\secret.png", nullptr, "Refused data file name <C:\\secret.png>"},
    };
    for (bool cached : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(qxplat::Utf16ToUtf8(c.file) + (cached ? " cached" : " uncached"));
            Trace().clear();
            auto t = CRefPtr<CQXRTexture>::Adopt(m_r->CreateTextureFromFile(0, D3DPOOL_MANAGED, cached, c.file, c.alpha,
                                                                            D3DX_FILTER_NONE, D3DX_FILTER_NONE));
            if (!c.refused) {
                EXPECT_TRUE(t);
                EXPECT_EQ(LinesStartingWith("Refused"), 0);
                continue;
            }
            EXPECT_FALSE(t);
            EXPECT_EQ(LinesStartingWith(c.refused), 1);
        }
    }
}

} // namespace
} // namespace rendertest
