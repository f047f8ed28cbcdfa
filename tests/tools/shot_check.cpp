// qx-shot-check FILE.bmp [X,Y,RRGGBB[,TOLERANCE] ...]: whether a saved frame
// shows what a person should see. The picture must not be black; at each point
// the mean colour of the 5 x 5 pixels around it must lie within the tolerance
// (64 unless given) of the given colour in every channel (an object drawn at
// its place). Prints each point with the
// colour found, then "all N places drawn" and exits 0, or says what is wrong
// and exits 1. Without points it prints the colours of a coarse grid, to help
// write them.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/image_decode.h"

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb MeanAround(const qxplat::DecodedImage& image, int x, int y)
{
    long r = 0, g = 0, b = 0, n = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= image.width || py >= image.height)
                continue;
            const uint32_t c = image.pixels[static_cast<size_t>(py) * static_cast<size_t>(image.width) + px];
            r += (c >> 16) & 0xFF;
            g += (c >> 8) & 0xFF;
            b += c & 0xFF;
            ++n;
        }
    if (n == 0)
        return {};
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

bool Near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qx-shot-check FILE.bmp [X,Y,RRGGBB[,TOLERANCE] ...]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    qxplat::DecodedImage image;
    if (bytes.empty() || !qxplat::DecodeImage(bytes.data(), bytes.size(), &image) || image.width <= 0 ||
        image.height <= 0) {
        std::printf("%s: no picture\n", argv[1]);
        return 1;
    }
    size_t lit = 0;
    for (uint32_t c : image.pixels)
        lit += (c & 0xFFFFFFu) != 0 ? 1 : 0;
    // A frame with next to nothing on it is as good as black.
    if (lit * 100 < image.pixels.size()) {
        std::printf("%s: the picture is black (%zu of %zu pixels lit)\n", argv[1], lit, image.pixels.size());
        return 1;
    }
    if (argc == 2) {
        for (int y = 32; y < image.height; y += 64)
            for (int x = 32; x < image.width; x += 64) {
                const Rgb c = MeanAround(image, x, y);
                std::printf("%d,%d,%02X%02X%02X\n", x, y, c.r, c.g, c.b);
            }
        return 0;
    }
    int wrong = 0;
    for (int i = 2; i < argc; ++i) {
        int x = 0, y = 0, tolerance = 64;
        unsigned rgb = 0;
        if (std::sscanf(argv[i], "%d,%d,%x,%d", &x, &y, &rgb, &tolerance) < 3) {
            std::printf("not a point: %s\n", argv[i]);
            return 2;
        }
        const Rgb want{static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)};
        const Rgb got = MeanAround(image, x, y);
        const bool ok = Near(got, want, tolerance);
        wrong += ok ? 0 : 1;
        std::printf("%s at %d,%d: %02X%02X%02X, wanted about %06X\n", ok ? "drawn" : "MISSING", x, y, got.r, got.g,
                    got.b, rgb);
    }
    if (wrong) {
        std::printf("%d of %d places not drawn as they should be\n", wrong, argc - 2);
        return 1;
    }
    std::printf("all %d places drawn\n", argc - 2);
    return 0;
}
