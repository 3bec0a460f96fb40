#include "Colors/Model/MagnifierBitmap.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>

namespace {

// Alpha along the row through the centre, from the centre outwards.
QList<int> ringAlongRadius(const QImage& image) {
    QList<int> alpha;
    const int c = image.width() / 2;
    for (int x = c; x < image.width(); ++x)
        alpha.append(qAlpha(image.pixel(x, c)));
    return alpha;
}

TEST(MagnifierBitmap, TouchRingAtScaleOneIsTwentySixWideEndingAtSixty) {
    TpQMagnifierBitmap bitmap;
    const QImage ring = bitmap.touchRingImage(QColor(200, 30, 40), 136, 34, 60, 1.0, 1.0).toImage();
    ASSERT_EQ(ring.size(), QSize(136, 136));
    EXPECT_EQ(bitmap.touchDensity(), 1);
    const int c = 68;
    // Solid in the picked colour from the inner to the outer radius, clear inside the inner one.
    for (int r = 35; r <= 58; ++r)
        EXPECT_EQ(ring.pixelColor(c + r, c).rgb(), QColor(200, 30, 40).rgb()) << r;
    EXPECT_EQ(qAlpha(ring.pixel(c + 20, c)), 0);
    EXPECT_NE(ring.pixelColor(c + 63, c).rgb(), QColor(200, 30, 40).rgb());
    int width = 0;
    for (int a : ringAlongRadius(ring))
        width += a == 255 ? 1 : 0;
    EXPECT_GE(width, 25);
    EXPECT_LE(width, 28);  // the ring, plus at most the frame's own outline pixels
}

TEST(MagnifierBitmap, MagnifierShowsTheAreaInsideTheDiscAndPicksTheFrameByScale) {
    TpQMagnifierBitmap bitmap;
    QImage black = bitmap.magnifierImage(136, 60, 1.0, 1.0).toImage();
    EXPECT_EQ(bitmap.magnifierDensity(), 1);
    EXPECT_EQ(black.pixelColor(68 + 10, 68 + 10).rgb(), QColor(Qt::black).rgb());  // no area: black disc
    EXPECT_EQ(qAlpha(black.pixel(1, 1)), 0);                                        // outside the frame

    QPixmap area(136, 136);
    area.fill(QColor(0, 160, 0));
    bitmap.setCapturedArea(area);
    const QImage large = bitmap.magnifierImage(136, 60, 1.5, 1.0).toImage();
    EXPECT_EQ(large.size(), QSize(204, 204));
    EXPECT_EQ(bitmap.magnifierDensity(), 2);  // 1.5 already uses the "@2x" frame
    EXPECT_EQ(large.pixelColor(102 + 20, 102 + 20).rgb(), QColor(0, 160, 0).rgb());
    bitmap.magnifierImage(136, 60, 1.0, 1.0);
    EXPECT_EQ(bitmap.magnifierDensity(), 1);  // back at 1: the normal one again
    bitmap.magnifierImage(136, 60, 1.0, 2.0);
    EXPECT_EQ(bitmap.magnifierDensity(), 2);
}

}  // namespace
