// The blit of a layered window's picture: a bitmap's rectangle drawn over a painter is the same as the
// copy-and-mirror it replaced, for bottom-up and top-down bitmaps, rectangles inside and reaching past
// the bitmap, any opacity and composition mode, on random pictures.
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Native/gdi/GdiObjects.h"

namespace {

// The drawing as it was: the rectangle copied out of the memory rows, then mirrored for bottom-up rows.
void paintBitmapOverByCopy(QPainter& painter, int x, int y, int width, int height, const native::BitmapObject& source,
                           int sx, int sy) {
    const QImage view = native::memoryImage(source);
    const int top = source.bottomUp ? source.height - sy - height : sy;
    QImage part = view.copy(sx, top, width, height);
    if (source.bottomUp) {
        part = part.mirrored(false, true);
    }
    painter.drawImage(QPoint(x, y), part);
}

// A 32-bit bitmap of random premultiplied pixels over memory of its own.
struct RandomBitmap {
    std::vector<std::uint32_t> pixels;
    native::BitmapObject bitmap;
    RandomBitmap(int width, int height, bool bottomUp, std::mt19937& random) : pixels(std::size_t(width) * height) {
        std::uniform_int_distribution<std::uint32_t> byte(0, 255);
        for (std::uint32_t& p : pixels) {
            const std::uint32_t a = byte(random) < 64 ? 0 : byte(random);
            const auto c = [&] { return a == 0 ? 0u : byte(random) * a / 255; };
            p = a << 24 | c() << 16 | c() << 8 | c();
        }
        native::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(native::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = bottomUp ? height : -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = native::BI_RGB;
        EXPECT_TRUE(native::wrapDib(&info, pixels.data(), &bitmap));
    }
};

TEST(PaintBitmapOver, DrawsWhatTheCopyAndMirrorDrew) {
    std::mt19937 random(143);  // a fixed seed: a failure comes back
    std::uniform_int_distribution<int> size(1, 90);
    const QPainter::CompositionMode modes[] = {QPainter::CompositionMode_SourceOver, QPainter::CompositionMode_Source};
    for (int n = 0; n < 300; ++n) {
        const int width = size(random), height = size(random);
        const bool bottomUp = n % 2 == 0;
        RandomBitmap source(width, height, bottomUp, random);
        // Mostly inside; one in four reaches past an edge.
        const bool past = n % 4 == 3;
        std::uniform_int_distribution<int> sxs(past ? -10 : 0, width - 1), sys(past ? -10 : 0, height - 1);
        const int sx = sxs(random), sy = sys(random);
        std::uniform_int_distribution<int> ws(1, past ? width + 20 : width - std::max(sx, 0)),
            hs(1, past ? height + 20 : height - std::max(sy, 0));
        const int w = ws(random), h = hs(random);
        const int x = int(random() % 8), y = int(random() % 8);
        const QPainter::CompositionMode mode = modes[n % 3 == 0 ? 1 : 0];
        const double opacity = n % 5 == 0 ? 0.5 : 1.0;
        QImage background(w + 10, h + 10, QImage::Format_ARGB32_Premultiplied);
        background.fill(QColor(20 + n % 200, 90, 160, 200));
        QImage expected = background, seen = background;
        {
            QPainter painter(&expected);
            painter.setCompositionMode(mode);
            painter.setOpacity(opacity);
            paintBitmapOverByCopy(painter, x, y, w, h, source.bitmap, sx, sy);
        }
        {
            QPainter painter(&seen);
            painter.setCompositionMode(mode);
            painter.setOpacity(opacity);
            native::paintBitmapOver(painter, x, y, w, h, source.bitmap, sx, sy);
        }
        ASSERT_EQ(seen, expected) << "case " << n << ": " << width << "x" << height << (bottomUp ? " bottom-up" : " top-down")
                                  << " rectangle " << sx << "," << sy << " " << w << "x" << h << " mode " << int(mode);
    }
}

}  // namespace
