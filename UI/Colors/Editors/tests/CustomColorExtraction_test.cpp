/*
 * Checks the colour extraction in two ways. Pictures handed straight to extractFromImage are
 * compared with a plain single-threaded version of the same steps, or, where ranges are merged
 * separately, with the properties the result must have. Picture files are then requested from the
 * running thread, whose signals are collected through the main event loop. There a request shows
 * as active, then perhaps a colour list, then inactive, and stop() adds one more inactive signal.
 * The tests wait on these signals before the next request or stop, because the order they check
 * depends on it.
 */
#include "UI/Colors/Editors/CustomColorExtraction.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <map>

namespace {

// The extraction written plainly on one thread: distinct colours in first-seen order, grouped by their
// table bucket, sorted stably by value, one greedy merge over the whole list, then the cut.
QList<QColor> reference(const QImage& source, const TpColorExtractionRequest& request) {
    // Brings the picture to one format with 8 bits per channel and colours not multiplied by
    // alpha, so equal colours give equal keys.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    if (request.extractionMode < 0 || request.extractionMode > 2)
        return {};
    // One entry per distinct colour: the colour and its sort value, which is the pixel count in
    // mode 0 and the lightness in modes 1 and 2.
    std::vector<std::pair<quint32, int>> seen;
    // Maps a colour to its position in the list above, which keeps first-seen order while lookups
    // stay quick.
    std::map<quint32, size_t> index;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced to opaque, so pixels that differ only in alpha count as one colour.
            const quint32 rgb = image.pixel(x, y) | 0xFF000000u;
            // emplace leaves an existing entry alone, so a repeated colour yields its old
            // position. A new one gets the current list size, which is the index it is about to be
            // stored at.
            auto [it, fresh] = index.emplace(rgb, seen.size());
            if (fresh)
                seen.emplace_back(rgb, request.extractionMode == 0 ? 0 : QColor::fromRgb(rgb).lightness());
            // Applies to new colours too: they are stored with 0, so the first pixel brings the
            // count to 1.
            if (request.extractionMode == 0)
                ++seen[it->second].second;
        }
    // Sorting by bucket first decides the order among equal values later, since the next sort is
    // stable. The low 13 bits are all of blue and the lower five bits of green: (10, 20, 30) and
    // (12, 20, 30) both give 20 * 256 + 30 = 5150 and keep their first-seen order.
    std::stable_sort(seen.begin(), seen.end(), [](auto& a, auto& b) { return (a.first & 0x1FFF) < (b.first & 0x1FFF); });
    // Mode 2 puts the darkest first; modes 0 and 1 put the most frequent or the brightest first.
    std::stable_sort(seen.begin(), seen.end(), [&](auto& a, auto& b) {
        return request.extractionMode == 2 ? a.second < b.second : a.second > b.second;
    });
    // Percent to a fraction, limited to 0 to 1, so 250 acts exactly like 100.
    const float tolerance = std::clamp(request.mergeTolerance / 100.0f, 0.0f, 1.0f);
    // The values two colours are compared by. An unknown merge mode gives no values, which the
    // loop below takes as "never merge".
    auto channel = [&](const QColor& c) {
        switch (request.mergeMode) {
        // Hue is compared as a plain number up to 359 while the divisor stays 255. Red at 0 and
        // 300 degrees give 300 / 255 = 1.18 and stay apart even at 100 %; a grey has hue -1 and is
        // only 1 / 255 away from red.
        case 1: return std::vector<int>{c.hslHue()};
        case 2: return std::vector<int>{c.lightness()};
        case 3: return std::vector<int>{c.red(), c.green(), c.blue()};
        case 4: return std::vector<int>{c.hslSaturation()};
        default: return std::vector<int>{};
        }
    };
    // Each colour is compared only with those already kept, so the one ranked higher survives, and
    // a dropped colour cannot pull others out with it.
    QList<QColor> kept;
    for (const auto& [rgb, value] : seen) {
        const QColor colour = QColor::fromRgb(rgb);
        bool drop = false;
        if (request.mergeMode != 0)
            for (const QColor& other : kept) {
                const auto a = channel(colour), b = channel(other);
                if (a.empty())
                    break;
                // Starts as true, so two empty value lists would count as a match; the break above
                // keeps that from dropping every colour after the first.
                bool all = true;
                // Every channel must be below the tolerance, and strictly so: at 0 nothing merges,
                // not even colours with equal hue. At 5 %, reds of 10 and 12 are 2 / 255 = 0.008
                // apart and do merge.
                for (size_t i = 0; i < a.size(); ++i)
                    all = all && float(std::abs(a[i] - b[i])) / 255.0f < tolerance;
                if (all) {
                    drop = true;
                    break;
                }
            }
        if (!drop)
            kept.append(colour);
    }
    // The cut comes after merging, so merged colours use up no places. A negative maximum counts
    // as 0 and gives an empty list.
    return kept.first(std::min<qsizetype>(kept.size(), std::max(0, request.maxColors)));
}

QList<QColor> colorsOf(const QList<TpExtractedColor>& records) {
    QList<QColor> colors;
    for (const auto& r : records)
        colors.append(r.color);
    return colors;
}

// A picture of the given colours, each repeated count(i) times in row order.
QImage pictureOf(const QList<QRgb>& colors, int width, const std::function<int(int)>& count = [](int) { return 1; }) {
    QList<QRgb> pixels;
    for (int i = 0; i < colors.size(); ++i)
        for (int n = 0; n < count(i); ++n)
            pixels.append(colors[i]);
    // Rounds up to whole rows: 16 pixels at width 4 make 4 rows, one pixel at width 2 makes one.
    const int height = int((pixels.size() + width - 1) / width);
    QImage image(width, height, QImage::Format_ARGB32);
    // Pixels left over in the last row take the last colour, so padding adds no colour of its own,
    // though it raises that colour's count.
    image.fill(colors.isEmpty() ? 0 : colors.last());
    for (int i = 0; i < pixels.size(); ++i)
        image.setPixel(i % width, i / width, pixels[i]);
    return image;
}

QImage manyColours(int count) {
    // Whole rows only: 25000 gives 98 rows, or 25088 pixels.
    QImage image(256, (count + 255) / 256, QImage::Format_ARGB32);
    // The first 65536 pixels all differ: red repeats only every 256 steps because 37 is odd, and
    // where red is equal, blue moves on with i >> 8.
    for (int i = 0; i < image.width() * image.height(); ++i)
        image.setPixel(i % 256, i / 256, qRgb((i * 37) & 0xFF, (i >> 3) & 0xFF, (i * 11 + (i >> 8)) & 0xFF));
    return image;
}

struct Case {
    const char* name;
    QImage image;
    // In the table the values stand for, after the first field left at its default: the maximum,
    // the extraction mode, the merge mode and the tolerance in percent.
    TpColorExtractionRequest request;
    QList<QRgb> expected;  // checked in addition to the reference when not empty
    // Left at -1, a non-empty expected list must be the whole result. When a count is given, the
    // expected colours are only checked as the start of it.
    int expectedCount = -1;
};

TEST(CustomColorExtraction, TableAgainstPlainReference) {
    const QRgb red = qRgb(255, 0, 0), grey = qRgb(128, 128, 128), magenta = QColor::fromHsl(300, 255, 128).rgb();
    const QList<QRgb> palette{qRgb(10, 20, 30), qRgb(12, 20, 30), qRgb(200, 20, 30), qRgb(0, 0, 0),
                              qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(40, 200, 90)};
    // Only the full 255 of lightness stays apart at 100 %.
    const QList<QRgb> bw{qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(128, 128, 128)};
    // Counts fall from 10 by one per colour, so the order in which colours are listed is also
    // their order by frequency.
    auto frequent = [](int i) { return 10 - i; };
    // Two of the lightness rows at 100 %: black and white differ by 255 / 255 = 1, which is not
    // below 1, so both stay, while 128 joins black. In the palette the first colour has lightness
    // 20, at most 235 from any other, so it takes in all of them.
    std::vector<Case> cases{
        {"one colour, any maximum", pictureOf({red}, 4, [](int) { return 16; }), {{}, 5, 0, 3, 5}, {red}},
        {"maximum 0", pictureOf(palette, 1, frequent), {{}, 0, 0, 3, 5}, {}, 0},
        {"maximum below 0", pictureOf(palette, 1, frequent), {{}, -1, 0, 3, 5}, {}, 0},
        {"tolerance 0 keeps all", pictureOf(palette, 1, frequent), {{}, 60, 0, 3, 0}, {}, int(palette.size())},
        {"tolerance 0, hue", pictureOf(palette, 1, frequent), {{}, 60, 0, 1, 0}, {}, int(palette.size())},
        {"tolerance 100 lightness", pictureOf(bw, 1, frequent), {{}, 60, 0, 2, 100}, {bw[0], bw[1]}},
        {"tolerance above 100", pictureOf(bw, 1, frequent), {{}, 60, 0, 2, 250}, {bw[0], bw[1]}},
        {"tolerance 100 merges all else", pictureOf(palette, 1, frequent), {{}, 60, 0, 2, 100}, {palette[0]}},
        {"grey against red in hue", pictureOf({red, grey}, 1, frequent), {{}, 60, 0, 1, 1}, {red}},
        {"red against 300 degrees", pictureOf({red, magenta}, 1, frequent), {{}, 60, 0, 1, 100}, {red, magenta}},
        {"brightest", pictureOf(palette, 1), {{}, 3, 1, 0, 0}, {qRgb(255, 255, 255)}, 3},
        {"darkest", pictureOf(palette, 1), {{}, 2, 2, 0, 0}, {qRgb(0, 0, 0)}, 2},
        {"unknown extraction mode", pictureOf(palette, 1), {{}, 60, 7, 3, 5}, {}, 0},
        {"unknown merge mode", pictureOf(palette, 1, frequent), {{}, 60, 0, 9, 100}, {}, int(palette.size())},
        {"frequency order", pictureOf(palette, 1, frequent), {{}, 60, 0, 0, 0}, palette, int(palette.size())},
    };
    // Fully transparent pixels count with their stored colour.
    QImage transparent(4, 4, QImage::Format_ARGB32);
    // Writes the raw pixel value, so the colour is stored beneath an alpha of 0.
    transparent.fill(qRgba(0, 90, 180, 0));
    cases.push_back({"transparent pixels", transparent, {{}, 5, 0, 3, 5}, {qRgb(0, 90, 180)}});

    // Never started: extractFromImage hands its result straight back to the caller, and one object
    // serves all the cases.
    TpCustomColorExtractionThread thread;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QColor> got = colorsOf(thread.extractFromImage(c.image, c.request));
        EXPECT_EQ(got, reference(c.image, c.request));
        if (c.expectedCount >= 0) {
            EXPECT_EQ(got.size(), c.expectedCount);
        }
        // Bounded by both lists, so a result that is too short shows up in the size checks instead
        // of an access past its end.
        for (int i = 0; i < c.expected.size() && i < got.size(); ++i)
            EXPECT_EQ(got[i].rgb(), c.expected[i]) << i;
        if (!c.expected.isEmpty() && c.expectedCount < 0) {
            EXPECT_EQ(got.size(), c.expected.size());
        }
    }
}

TEST(CustomColorExtraction, ManyColoursMergeInSeveralTasksWithProgress) {
    const QImage image = manyColours(25000);
    TpCustomColorExtractionThread thread;
    QList<int> progress;
    // With no receiver object given, the lambda runs directly inside the emitting call, so the
    // list is complete when extractFromImage returns.
    QObject::connect(&thread, &TpCustomColorExtractionThread::progressChanged, [&](int p) { progress.append(p); });

    // Unmerged, several ranges give the same list as the plain walk.
    const TpColorExtractionRequest plain{{}, 60, 0, 0, 0};
    EXPECT_EQ(colorsOf(thread.extractFromImage(image, plain)), reference(image, plain));
    EXPECT_EQ(progress, (QList<int>{33, 66, 100}));

    // Merged per range first: never more than asked, no two kept colours alike.
    progress.clear();
    const TpColorExtractionRequest merged{{}, 60, 0, 3, 20};
    // Not compared with the plain version: merging each range on its own may keep other colours
    // than one pass over the whole list. At 20 % the limit is 0.2 * 255 = 51, so two kept colours
    // must differ by at least 51 in some channel.
    const QList<QColor> got = colorsOf(thread.extractFromImage(image, merged));
    EXPECT_EQ(progress, (QList<int>{33, 66, 100}));
    ASSERT_FALSE(got.isEmpty());
    EXPECT_LE(got.size(), 60);
    for (int i = 0; i < got.size(); ++i)
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(std::abs(got[i].red() - got[j].red()) < 51 && std::abs(got[i].green() - got[j].green()) < 51 &&
                         std::abs(got[i].blue() - got[j].blue()) < 51);
}

// Collects what the thread delivers, on the main thread.
struct Deliveries : QObject {
    QList<QList<QColor>> results;
    QList<bool> active;
    // Passing this as the receiver queues signals from the worker to the thread this object lives
    // on. The lists thus need no lock, but they grow only while events are processed there.
    void follow(TpCustomColorExtractionThread& thread) {
        connect(&thread, &TpCustomColorExtractionThread::colorsExtracted, this, [this](QList<QColor> c) { results.append(c); });
        connect(&thread, &TpCustomColorExtractionThread::activeChanged, this, [this](bool a) { active.append(a); });
    }
};

TEST(CustomColorExtraction, RequestsOnTheThread) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.png"), second = dir.filePath("second.png");
    ASSERT_TRUE(pictureOf({qRgb(255, 0, 0)}, 2).save(first));
    ASSERT_TRUE(pictureOf({qRgb(0, 0, 255)}, 2).save(second));

    {  // Queued before the thread runs: the newer request replaces the waiting one.
        TpCustomColorExtractionThread thread;
        Deliveries seen;
        seen.follow(thread);
        thread.extractColors(first, 5, 0, 3, 5);
        thread.extractColors(second, 5, 0, 3, 5);
        thread.start();
        // Two activity changes mean one request has begun and ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.active.size() >= 2; }));
        thread.stop();
        // Delivers what was still queued when the thread stopped, so a second result would be seen
        // by the count below.
        QCoreApplication::processEvents();
        ASSERT_EQ(seen.results.size(), 1);
        EXPECT_EQ(seen.results[0], QList<QColor>{QColor(0, 0, 255)});
    }
    {  // Once the first has started, both arrive in order; a missing file delivers nothing.
        TpCustomColorExtractionThread thread;
        Deliveries seen;
        seen.follow(thread);
        thread.start();
        thread.extractColors(first, 5, 0, 3, 5);
        // Wait until the first request is under way; while it is still waiting, the second would
        // replace it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.active.isEmpty(); }));
        thread.extractColors(second, 5, 0, 3, 5);
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.results.size() == 2 && seen.active.size() == 4; }));
        thread.extractColors(dir.filePath("missing.png"), 5, 0, 3, 5);
        // The missing file still switches activity on and off, which is how its end can be noticed
        // without a result.
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.active.size() == 6; }));
        thread.stop();
        QCoreApplication::processEvents();
        EXPECT_EQ(seen.results, (QList<QList<QColor>>{{QColor(255, 0, 0)}, {QColor(0, 0, 255)}}));
        // Three on and off pairs, one per request, then the extra false that comes with stop().
        EXPECT_EQ(seen.active, (QList<bool>{true, false, true, false, true, false, false}));
        EXPECT_TRUE(thread.isFinished());
    }
}

}  // namespace

namespace {

TEST(CustomColorExtraction, StopAbortsARunningExtraction) {
    // A million distinct colours merged by RGB at 1 %: many seconds of work, dropped by stop().
    QTemporaryDir dir;
    const QString path = dir.filePath("million.png");
    QImage image(1024, 1024, QImage::Format_RGB32);
    // The 20 bits of the index are spread over the three channels, so each of the 1024 * 1024
    // pixels has its own colour.
    for (int i = 0; i < 1024 * 1024; ++i)
        image.setPixel(i % 1024, i / 1024, qRgb(i & 0xFF, (i >> 8) & 0xFF, (i >> 16) & 0xFF) | 0xFF000000u);
    ASSERT_TRUE(image.save(path));
    TpCustomColorExtractionThread thread;
    Deliveries seen;
    seen.follow(thread);
    thread.start();
    thread.extractColors(path, 60, 0, 3, 1);
    // Stopping before the work has begun would only drop a waiting request, so the test waits for
    // the active signal first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.active.isEmpty(); }));
    thread.stop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen.results.isEmpty());
    // The aborted run still reports its end, and stop() adds the second false.
    EXPECT_EQ(seen.active, (QList<bool>{true, false, false}));
}

}  // namespace
