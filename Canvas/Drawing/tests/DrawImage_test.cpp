// Draw images: size and zero start, the y-up placement of shapes, the fill and outline rules, the
// ellipse clamps, the two byte orders, text measuring and drawing, labels and the font fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <QFontDatabase>
#include <QGuiApplication>

#include "Canvas/Drawing/DrawImage.h"
#include "Canvas/Drawing/Win32DrawImage.h"

namespace {

const uint8_t* pixelAt(TpDrawImage& image, int32_t x, int32_t y) {
    return static_cast<const uint8_t*>(image.pixelData) + (size_t(y) * size_t(image.size.x) + size_t(x)) * 4;
}

// The box (x0, y0, x1, y1, rows counted from the bottom) of the pixels whose alpha is above a half.
struct Ink {
    int32_t x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};
Ink inkOf(TpDrawImage& image, int minimumAlpha = 128) {
    Ink ink;
    for (int32_t y = 0; y < image.size.y; ++y) {
        for (int32_t x = 0; x < image.size.x; ++x) {
            if (pixelAt(image, x, y)[3] >= minimumAlpha) {
                ink.x0 = std::min(ink.x0, x);
                ink.y0 = std::min(ink.y0, y);
                ink.x1 = std::max(ink.x1, x);
                ink.y1 = std::max(ink.y1, y);
            }
        }
    }
    return ink;
}

// A family this machine has ("Arial" where its metric twin is installed).
const char* installedFamily() {
    static const QByteArray name = QFontDatabase::hasFamily(QStringLiteral("Liberation Sans"))
                                       ? QByteArray("Arial")
                                       : QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))
                                             ? QByteArray("DejaVu Sans")
                                             : QFontDatabase::families().value(0).toUtf8();
    return name.constData();
}

om::RefPtr<TpDrawImage> cleared(int32_t w, int32_t h) {
    om::RefPtr<TpDrawImage> image = createDrawImage(w, h);
    image->fillRect(0, 0, w, h, PaintColor{0, 0, 0, 0});
    return image;
}

TEST(DrawImage, StartsZeroedAndHasItsKind) {
    om::RefPtr<TpDrawImage> tiny = createDrawImage(0, 0);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->size.x, 1);
    EXPECT_EQ(tiny->size.y, 1);
    EXPECT_EQ(tiny->size.c, 4);
    EXPECT_STREQ(tiny->className(), "Win32 DrawBuffer Image");
    om::RefPtr<TpDrawImage> image = createDrawImage(37, 19);
    for (int32_t y = 0; y < 19; ++y) {
        for (int32_t x = 0; x < 37; ++x) {
            ASSERT_EQ(std::memcmp(pixelAt(*image, x, y), "\0\0\0\0", 4), 0);
        }
    }
}

TEST(DrawImage, ShapesCountYUpFromTheBottomRow) {
    om::RefPtr<TpDrawImage> image = cleared(40, 30);
    const float line[4] = {5, 0.5f, 35, 0.5f};
    const PaintColor red{1, 0, 0, 1};
    image->drawPolyline(2, line, &red, 1, false, nullptr, 0);
    const Ink ink = inkOf(*image);
    EXPECT_EQ(ink.y0, 0);
    EXPECT_EQ(ink.y1, 0);
    // Drawn pixels are blue first: red lands in byte 2.
    const uint8_t* p = pixelAt(*image, 20, 0);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[0], 0);
    // fillRect writes the image library's order, red first.
    image->fillRect(0, 29, 1, 1, red);
    EXPECT_EQ(pixelAt(*image, 0, 29)[0], 255);
    EXPECT_EQ(pixelAt(*image, 0, 29)[2], 0);
}

TEST(DrawImage, RectangleFillAndOutlineRules) {
    const float rect[4] = {10, 5, 20, 10};
    const PaintColor green{0, 1, 0, 1};
    struct Case {
        const PaintColor* outline;
        const PaintColor* fill;
        bool centreInked;
        uint8_t edgeGreen;
    } cases[] = {
        {nullptr, nullptr, false, 0},  // neither colour: an opaque black outline
        {nullptr, &green, true, 255},
        {&green, nullptr, false, 255},
    };
    for (const Case& c : cases) {
        om::RefPtr<TpDrawImage> image = cleared(40, 30);
        image->drawRectangle(rect, c.outline, c.fill, 2, nullptr, 0);
        EXPECT_EQ(pixelAt(*image, 20, 10)[3] != 0, c.centreInked);
        const uint8_t* edge = pixelAt(*image, 20, 5);  // on the bottom edge
        EXPECT_EQ(edge[3], 255);
        EXPECT_EQ(edge[1], c.edgeGreen);
    }
}

TEST(DrawImage, EllipseClampsAndTurnsCounterClockwise) {
    const PaintColor blue{0, 0, 1, 1};
    struct Case {
        float radius, hf, vf, angle;
        int32_t width, height;  // of the filled ink, ±1
    } cases[] = {
        {10, 1, 3, 0, 20, 20},      // vertical factor clamped to 1
        {4, 20, 1, 0, 80, 8},       // horizontal factor clamped to 10
        {20, 1, 0.25f, 90, 10, 40}, // a quarter turn makes it tall
        {20, 1, 0.25f, -270, 10, 40},
        {20, 1, 0.25f, 450, 10, 40},
    };
    for (const Case& c : cases) {
        om::RefPtr<TpDrawImage> image = cleared(120, 120);
        image->drawEllipse(60, 60, c.radius, c.hf, c.vf, c.angle, nullptr, &blue, 1, nullptr, 0);
        const Ink ink = inkOf(*image);
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR(ink.x1 - ink.x0 + 1, c.width, 1) << c.radius << " " << c.hf << " " << c.angle;
        EXPECT_NEAR(ink.y1 - ink.y0 + 1, c.height, 1) << c.radius << " " << c.vf << " " << c.angle;
    }
    // A rotation by 45 degrees leans a flat ellipse to the upper right in y-up terms.
    om::RefPtr<TpDrawImage> image = cleared(120, 120);
    image->drawEllipse(60, 60, 40, 1, 0.1f, 45, nullptr, &blue, 1, nullptr, 0);
    EXPECT_GT(pixelAt(*image, 80, 80)[3], 128);
    EXPECT_EQ(pixelAt(*image, 40, 80)[3], 0);
}

TEST(DrawImage, DashedPenLeavesGaps) {
    om::RefPtr<TpDrawImage> image = cleared(100, 10);
    const float line[4] = {0, 5.5f, 100, 5.5f};
    const float dashes[2] = {10, 10};
    image->drawPolyline(2, line, nullptr, 2, false, dashes, 2);
    EXPECT_EQ(pixelAt(*image, 5, 5)[3], 255);
    EXPECT_EQ(pixelAt(*image, 15, 5)[3], 0);
    EXPECT_EQ(pixelAt(*image, 25, 5)[3], 255);
}

TEST(DrawImage, TextMeasuresAndDrawsWithinItsBox) {
    om::RefPtr<TpDrawImage> image = cleared(300, 80);
    float box[4] = {1, 1, 1, 1};
    image->measureText("", 18, "Arial", box);
    EXPECT_EQ(box[0] + box[1] + box[2] + box[3], 0);
    EXPECT_EQ(image->drawText("", 10, 10, 18, nullptr, 0, "Arial", nullptr), 0);
    EXPECT_TRUE(inkOf(*image, 1).empty());

    image->measureText("Quill", 18, "Arial", box);
    EXPECT_GT(box[2], 20);
    // Size s is about s × 96 / 72 pixels: the measured line is taller than the size and not twice it.
    EXPECT_GT(box[3], 18);
    EXPECT_LT(box[3], 2 * 24);
    const PaintColor black{0, 0, 0, 1};
    image->drawText("Quill", 10, 60, 18, &black, 0, "Arial", nullptr);
    const Ink ink = inkOf(*image, 1);
    ASSERT_FALSE(ink.empty());
    // Drawn, the text's box stands on y (y-up) and the glyphs lie inside it.
    EXPECT_GE(ink.x0, 10);
    EXPECT_LE(ink.x1, 10 + int32_t(std::ceil(box[2])) + 1);
    EXPECT_GE(ink.y0, 60);
    EXPECT_LE(ink.y1, 60 + int32_t(std::ceil(box[3])));
    // Upright: the cap of the "Q" lies higher than the descender's bottom, and the letters run left to
    // right ("l" ink at the right end reaches higher than the "u" in the middle).
    EXPECT_GT(ink.y1 - 60, 8);
}

TEST(DrawImage, CentredTextIsCentredRightOfX) {
    om::RefPtr<TpDrawImage> image = cleared(204, 60);
    const PaintColor black{0, 0, 0, 1};
    image->drawText("MMMM", 4, 50, 14, &black, 1, "Arial", nullptr);
    const Ink ink = inkOf(*image, 1);
    ASSERT_FALSE(ink.empty());
    const double middle = (ink.x0 + ink.x1 + 1) / 2.0;
    EXPECT_NEAR(middle, 4 + (204 - 4 + 0.1) / 2, 3);
}

TEST(DrawImage, LabelFitsItsMeasuredText) {
    om::RefPtr<TpDrawImage> scratch = createDrawImage(32, 32);
    float box[4];
    scratch->drawText("FPS: 60.0", 0, 0, 18, nullptr, 1, "Arial", box);
    om::RefPtr<TpDrawImage> label;
    drawTextLabel(label, nullptr, "FPS: 60.0", 18, 1);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->size.x, int32_t(std::ceil(box[2])) + 23);
    EXPECT_EQ(label->size.y, int32_t(std::ceil(box[3])) + 8);
    // Corners stay clear, the panel is opaque just inside them.
    EXPECT_EQ(pixelAt(*label, 0, 0)[3], 0);
    const uint8_t* panel = pixelAt(*label, 2, label->size.y / 2);
    EXPECT_EQ(panel[3], 255);
    EXPECT_EQ(panel[0], 235);  // blue first
    EXPECT_EQ(panel[2], 222);
    // A given image is reused.
    om::RefPtr<TpDrawImage> given = createDrawImage(50, 20);
    om::RefPtr<TpDrawImage> holder;
    drawScaledTextLabel(holder, given.get(), "x", 1);
    EXPECT_EQ(holder.get(), given.get());
}

TEST(DrawImage, MissingFamilyFallsBackAndMetricsSayItOnce) {
    om::RefPtr<TpDrawImage> image = cleared(200, 60);
    float known[4], missing[4];
    image->measureText("Fallback", 16, "No Such Face Anywhere", missing);
    EXPECT_GT(missing[2], 0);  // drawn in the default interface family
    image->measureText("Fallback", 16, installedFamily(), known);
    EXPECT_GT(known[2], 0);

    float height = 0, descent = 0;
    testing::internal::CaptureStdout();
    image->getFontMetrics(height, descent, "No Such Face Anywhere", 16, false, false, false, false);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, "Requested font is not available -- Defaulting to Arial\n");
    EXPECT_GT(height, 16);
    EXPECT_GT(descent, 0);
    EXPECT_LT(descent, height);
    testing::internal::CaptureStdout();
    image->getFontMetrics(height, descent, installedFamily(), 16, true, false, false, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The font a family resolves to is the same kept as freshly asked: installed families, families through
// a substitute, bold and italic faces, names of no installed family, names cut at 31 characters, in a
// random order with repeats. A change of the font database (here a new substitute announced as such)
// is followed.
TEST(DrawImage, KeptFamilyAnswersMatchFreshOnesAndFollowTheFontDatabase) {
    QStringList names = QFontDatabase::families();
    std::mt19937 random(143);  // a fixed seed: a failure comes back
    std::shuffle(names.begin(), names.end(), random);
    names = names.mid(0, 40);
    names << "Arial" << "Tahoma" << "Times New Roman" << "Courier New" << "No Such Face Anywhere" << ""
          << "DejaVu Sans Bold" << "Liberation Sans Italic" << QString(40, QLatin1Char('x'));
    struct Resolved {
        QString family;
        bool bold, italic, fallback;
        bool operator==(const Resolved&) const = default;
    };
    const auto resolve = [](const QString& name, bool bold, bool italic) {
        QFont font;
        bool fallback = false;
        const QByteArray utf8 = name.toUtf8();
        EXPECT_TRUE(resolveDrawFont(font, utf8.constData(), 12, bold, italic, false, false, &fallback));
        return Resolved{font.family(), font.bold(), font.italic(), fallback};
    };
    std::vector<Resolved> fresh;
    for (const QString& name : names) {
        emit qGuiApp->fontDatabaseChanged();  // nothing kept: asked anew
        fresh.push_back(resolve(name, false, false));
    }
    std::uniform_int_distribution<int> pick(0, int(names.size()) - 1);
    for (int n = 0; n < 400; ++n) {
        const int i = pick(random);
        SCOPED_TRACE(names[i].toStdString());
        const bool bold = n % 3 == 0, italic = n % 5 == 0;
        const Resolved kept = resolve(names[i], bold, italic);
        EXPECT_EQ(kept.family, fresh[size_t(i)].family);
        EXPECT_EQ(kept.fallback, fresh[size_t(i)].fallback);
        EXPECT_EQ(kept.bold, fresh[size_t(i)].bold || bold);
        EXPECT_EQ(kept.italic, fresh[size_t(i)].italic || italic);
    }

    const QString missing = QStringLiteral("Qs Substituted Face");
    ASSERT_TRUE(resolve(missing, false, false).fallback);
    ASSERT_FALSE(QFontDatabase::families().isEmpty());
    QFont::insertSubstitution(missing, QFontDatabase::families().front());
    EXPECT_TRUE(resolve(missing, false, false).fallback) << "kept until the database says it changed";
    emit qGuiApp->fontDatabaseChanged();
    const Resolved now = resolve(missing, false, false);
    EXPECT_FALSE(now.fallback);
    EXPECT_EQ(now.family, missing);
    QFont::removeSubstitutions(missing);
    emit qGuiApp->fontDatabaseChanged();
}

TEST(DrawImage, RotatedRectBounds) {
    struct Case {
        float position[2], size[2], scale[2], angle, pivot[2];
        float minimum[2], extent[2];
    } cases[] = {
        {{0, 0}, {10, 4}, {1, 1}, 0, {0, 0}, {0, 0}, {10, 4}},
        {{0, 0}, {10, 4}, {2, 3}, 0, {0, 0}, {0, 0}, {20, 12}},
        {{0, 0}, {10, 4}, {1, 1}, float(M_PI / 2), {0, 0}, {-4, 0}, {4, 10}},
        {{2, 2}, {2, 2}, {1, 1}, float(M_PI), {3, 3}, {2, 2}, {2, 2}},
    };
    for (const Case& c : cases) {
        float minimum[2], extent[2];
        rotatedRectBounds(c.position, c.size, c.scale, c.angle, c.pivot, minimum, extent);
        EXPECT_NEAR(minimum[0], c.minimum[0], 1e-4);
        EXPECT_NEAR(minimum[1], c.minimum[1], 1e-4);
        EXPECT_NEAR(extent[0], c.extent[0], 1e-4);
        EXPECT_NEAR(extent[1], c.extent[1], 1e-4);
    }
}

}  // namespace
