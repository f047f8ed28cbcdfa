// What the texture cache loads: pictures in Common/data drawn by the entry.
// A PNG with alpha, a JPEG with a separate grey alpha PNG, a 600 x 300 picture
// (its surface is rounded up to 1024 x 512), one stored only under its ".a"
// fallback name, and a sign whose English copy makes it a language picture.

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/file.h"
#include "platform/image_encode.h"
#include "sample_data.h"

namespace sampledata {

namespace {

using PicturesShade = std::function<uint32_t(int x, int y)>;

std::vector<uint32_t> Paint(int width, int height, const PicturesShade& shade) {
    std::vector<uint32_t> px(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px[static_cast<size_t>(y) * width + x] = shade(x, y);
    return px;
}

bool WritePicturesBytes(const char16_t* name, const std::vector<uint8_t>& bytes) {
    QX20::CGFile file;
    return !bytes.empty() && file.Create(name) && file.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool WritePng(const char16_t* name, int width, int height, bool alpha, const PicturesShade& shade) {
    std::vector<uint8_t> bytes;
    const std::vector<uint32_t> px = Paint(width, height, shade);
    return qxplat::EncodePng(px.data(), width, height, alpha, &bytes) && WritePicturesBytes(name, bytes);
}

uint32_t PictureArgb(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// A soft disc: opaque in the middle, clear at the rim.
int DiscAlpha(int x, int y, int size) {
    const int r = size / 2, dx = x - r, dy = y - r;
    const int d2 = dx * dx + dy * dy;
    return d2 >= r * r ? 0 : 255 - d2 * 255 / (r * r);
}

bool WriteGlow() {
    return WritePng(u"glow.png", 128, 128, true,
                    [](int x, int y) { return PictureArgb(DiscAlpha(x, y, 128), 255, 200 + x / 3, 64 + y); });
}

bool WritePanel() {
    constexpr int kW = 200, kH = 150;
    std::vector<uint8_t> jpeg;
    const std::vector<uint32_t> colour =
        Paint(kW, kH, [](int x, int y) { return PictureArgb(255, 40 + x / 2, 90 + y / 2, 160); });
    if (!qxplat::EncodeJpeg(colour.data(), kW, kH, 90, &jpeg) || !WritePicturesBytes(u"panel.jpg", jpeg))
        return false;
    // Rounded corners and a see-through middle band, as grey levels.
    std::vector<uint8_t> alpha(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int cx = x < 20 ? 20 - x : (x >= kW - 20 ? x - (kW - 21) : 0);
            const int cy = y < 20 ? 20 - y : (y >= kH - 20 ? y - (kH - 21) : 0);
            const bool outside = cx * cx + cy * cy > 400;
            alpha[static_cast<size_t>(y) * kW + x] = outside ? 0 : (y > 60 && y < 90 ? 96 : 255);
        }
    std::vector<uint8_t> png;
    return qxplat::EncodeGreyPng(alpha.data(), kW, kH, &png) && WritePicturesBytes(u"panel_alpha.png", png);
}

bool WriteBanner() {
    return WritePng(u"banner.png", 600, 300, false, [](int x, int y) {
        const bool stripe = ((x + y) / 25) % 2 == 0;
        return PictureArgb(255, stripe ? 30 : 60, 40 + y / 3, 90 + x / 8);
    });
}

// Found only through the extension fallback: "badge.png" is read as "badge.a".
// Its sides are powers of two: a picture that is not fills only the top left
// of its texture, and so lies off the middle of the square that shows it.
bool WriteBadge() {
    return WritePng(u"badge.a", 128, 128, true,
                    [](int x, int y) { return PictureArgb(DiscAlpha(x, y, 128), 250, 210, 40); });
}

// Blue in the data folder, red in the English folder: the red one is loaded
// while English is the language, and is loaded again after a switch.
bool WriteSigns() {
    auto sign = [](int r, int b) {
        return [r, b](int x, int y) {
            const bool border = x < 4 || y < 4 || x >= 124 || y >= 60;
            return border ? PictureArgb(255, 240, 240, 240) : PictureArgb(255, r, 30, b);
        };
    };
    // The step started in the data root, which is the home folder.
    const QX20::CGString root(QX20::g_HomeFolder);
    return WritePng(u"sign.png", 128, 64, false, sign(30, 200)) && QX20::SetCurrentFolder(root.c_str(), false) &&
           WritePng(u"English\\sign.png", 128, 64, false, sign(200, 30));
}

// The materials' pictures: two to blend through a ring-shaped mask, and a
// grey value noise that the electric strip scrolls.
bool WriteMaterialPictures() {
    const bool pictures =
        WritePng(u"mask_top.png", 256, 256, false,
                 [](int x, int y) {
                     return ((x / 32 + y / 32) % 2) ? PictureArgb(255, 200, 60, 40) : PictureArgb(255, 240, 220, 90);
                 }) &&
        WritePng(u"mask_bottom.png", 256, 256, false,
                 [](int x, int y) { return PictureArgb(255, 20 + x / 4, 120 + y / 3, 200 - x / 4); });
    // Clear (top picture) outside, rubbed (bottom picture) in a ring.
    const bool mask = WritePng(u"mask.png", 256, 256, true, [](int x, int y) {
        const int dx = x - 128, dy = y - 128, d2 = dx * dx + dy * dy;
        return PictureArgb(d2 > 40 * 40 && d2 < 100 * 100 ? 255 : 0, 255, 255, 255);
    });
    // Smooth noise: a few sines of different periods, as grey levels.
    const bool noise = WritePng(u"noise.png", 128, 128, false, [](int x, int y) {
        const double v = std::sin(x * 0.19) + std::sin(y * 0.23 + x * 0.07) + std::sin((x + 2 * y) * 0.41);
        const int g = static_cast<int>(128.0 + 42.0 * v);
        return PictureArgb(255, g, g, g);
    });
    return pictures && mask && noise;
}

} // namespace

bool WritePictureData() {
    if (!MakeFolder(u"Common\\data") || !MakeFolder(u"English") || !QX20::SetCurrentFolder(u"Common\\data", false))
        return false;
    return WriteGlow() && WritePanel() && WriteBanner() && WriteBadge() && WriteMaterialPictures() && WriteSigns();
}

} // namespace sampledata
