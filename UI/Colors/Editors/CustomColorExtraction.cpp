/*
 * Decodes a picture on a worker thread and reduces its pixels to a short, ordered list of colours.
 * extractColors() leaves a request in a queue and wakes run(), which loads the file and passes the
 * pixels to extractFromImage(). The order produced by sorting there carries through to the end,
 * because mergeExtractedColors() favours whatever comes first. The queue and m_stop are shared
 * under m_mutex, while m_abort is atomic because pool tasks poll it without the lock. stop() has
 * to finish before the object is destroyed.
 */
#include "UI/Colors/Editors/CustomColorExtraction.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFuture>
#include <QtCore/QThreadPool>
#include <QtGui/QImageReader>

#include <algorithm>
#include <cmath>
#include <vector>

Q_LOGGING_CATEGORY(lcColorExtraction, "custom.colors.images.extract")

namespace {

// Must stay a power of two, since extractFromImage() picks a bucket by masking with kBuckets - 1.
constexpr int kBuckets = 8192;
// Pictures come from files the user picked or dropped: decoding is bounded in memory.
constexpr int kAllocationLimitMiB = 1024;

// Requests carry both modes as plain ints cast from the enums of TpCustomColorImages, so the
// numbers here and there must stay equal.
enum Mode { Frequency = 0, Brightest = 1, Darkest = 2 };
enum Merge { DontMerge = 0, Hue = 1, Lightness = 2, RGB = 3, Saturation = 4 };

// The channels a merge compares, read once per record.
struct Channels {
    // Hue is in degrees, 0 to 359, or -1 for black, white and greys; the other channels run from 0
    // to 255.
    int hue, saturation, lightness, red, green, blue;
};

Channels channelsOf(const QColor& c) {
    int h, s, l;
    c.getHsl(&h, &s, &l);
    return {h, s, l, c.red(), c.green(), c.blue()};
}

// The comparison is strict, so a tolerance of 0 matches nothing, not even equal channels. At 0.1 a
// difference of 25 is close (25/255 = 0.098) and 26 is not (0.102). RGB needs all three channels
// close, and an unknown mode keeps every colour.
bool close(const Channels& a, const Channels& b, int mode, float tolerance) {
    auto near = [tolerance](int x, int y) { return float(std::abs(x - y)) / 255.0f < tolerance; };
    switch (mode) {
    case Hue: return near(a.hue, b.hue);
    case Lightness: return near(a.lightness, b.lightness);
    case Saturation: return near(a.saturation, b.saturation);
    case RGB: return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue);
    default: return false;
    }
}

}  // namespace

QList<TpExtractedColor> mergeExtractedColors(const QList<TpExtractedColor>& colors,
                                             const TpColorExtractionRequest& request, int limit,
                                             const std::atomic<bool>* abort) {
    // Without merging, only the limit applies, and the list comes back in its given order.
    if (request.mergeMode == DontMerge)
        return limit > 0 && colors.size() > limit ? colors.first(limit) : colors;
    const float tolerance = std::clamp(float(request.mergeTolerance) / 100.0f, 0.0f, 1.0f);
    QList<TpExtractedColor> kept;
    std::vector<Channels> keptChannels;
    for (const TpExtractedColor& record : colors) {
        if (limit > 0 && kept.size() >= limit)
            break;
        if (abort && abort->load(std::memory_order_relaxed))
            break;
        const Channels channels = channelsOf(record.color);
        // Compares with kept colours only, so closeness does not chain. With lightness 100, 120,
        // 140 and a tolerance of 10 percent, 120 is dropped against 100 (20/255 = 0.078), yet 140
        // stays (40/255 = 0.157) although it is close to the dropped 120.
        const bool dropped = std::any_of(keptChannels.begin(), keptChannels.end(), [&](const Channels& other) {
            return close(other, channels, request.mergeMode, tolerance);
        });
        if (!dropped) {
            kept.append(record);
            keptChannels.push_back(channels);
        }
    }
    return kept;
}

// run() starts no event loop, so calls queued to this object would not be delivered; requests
// travel through m_queue instead.
TpCustomColorExtractionThread::TpCustomColorExtractionThread() { moveToThread(this); }

// run() uses members of this class, so the thread has to end before they are destroyed.
TpCustomColorExtractionThread::~TpCustomColorExtractionThread() {
    if (isRunning())
        stop();
}

void TpCustomColorExtractionThread::extractColors(const QString& path, int maxColors, int extractionMode,
                                                  int mergeMode, int mergeTolerance) {
    // Emitted before the lock is taken, so a directly connected slot does not run while the mutex
    // is held. An extraction already running carries on and still delivers its colours before this
    // request starts.
    emit progressChanged(0);
    QMutexLocker lock(&m_mutex);
    m_queue.clear();
    m_queue.append({path, maxColors, extractionMode, mergeMode, mergeTolerance});
    m_wake.wakeOne();
}

void TpCustomColorExtractionThread::stop() {
    {
        // Setting m_stop under the mutex keeps the wake-up from falling between run()'s test of
        // the flag and its wait, which would leave the thread asleep. Neither flag is reset, so a
        // stopped object cannot be used again.
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_abort.store(true);
        m_wake.wakeOne();
    }
    // Waits with the mutex released, because run() needs it to see m_stop.
    wait();
}

void TpCustomColorExtractionThread::run() {
    for (;;) {
        m_mutex.lock();
        // Tested before the queue, so a stop wins over a request still waiting.
        if (m_stop) {
            m_mutex.unlock();
            emit activeChanged(false);
            return;
        }
        if (m_queue.isEmpty()) {
            // Waiting releases the mutex. After waking, the loop tests both conditions again,
            // which also covers spurious wake-ups.
            m_wake.wait(&m_mutex);
            m_mutex.unlock();
            continue;
        }
        const TpColorExtractionRequest request = m_queue.takeFirst();
        // Released before decoding, so that extractColors() does not block its caller for the
        // length of an extraction.
        m_mutex.unlock();
        emit activeChanged(true);

        QImageReader reader(request.path);
        // Qt keeps this limit for the whole process, not per reader. A picture that needs more, at
        // 4 bytes a pixel beyond about 268 million pixels, fails to load and read() returns a null
        // image.
        reader.setAllocationLimit(kAllocationLimitMiB);
        QImage image = reader.read();
        if (image.isNull()) {
            qCWarning(lcColorExtraction) << "could not load image" << request.path;
        } else {
            image = image.convertToFormat(QImage::Format_ARGB32);
            const QList<TpExtractedColor> records = extractFromImage(image, request);
            // An aborted extraction returns an empty list, which must not reach listeners as a
            // result. A file that fails to load emits no colours either, only the change of
            // activity.
            if (!m_abort.load()) {
                QList<QColor> colors;
                colors.reserve(records.size());
                for (const TpExtractedColor& record : records)
                    colors.append(record.color);
                qCDebug(lcColorExtraction) << "extracted" << records.size();
                emit colorsExtracted(colors);
            }
        }
        emit activeChanged(false);
    }
}

QList<TpExtractedColor> TpCustomColorExtractionThread::extractFromImage(const QImage& source,
                                                                        const TpColorExtractionRequest& request) {
    const int mode = request.extractionMode;
    if (mode != Frequency && mode != Brightest && mode != Darkest)
        return {};
    // The loop below reads each pixel as one 32-bit value, which depends on this format.
    const QImage image = source.format() == QImage::Format_ARGB32 ? source
                                                                   : source.convertToFormat(QImage::Format_ARGB32);
    // A negative maximum counts as 0, and 0 yields no colours rather than all of them.
    const int maxColors = std::max(0, request.maxColors);
    QElapsedTimer total, phase;
    total.start();
    phase.start();

    // Collect into the fixed bucket table: low 13 bits of the colour (blue and the low bits of green).
    qCDebug(lcColorExtraction) << "collect" << image.width() << image.height()
                               << qint64(image.width()) * image.height();
    std::vector<std::vector<std::pair<quint32, int>>> table(kBuckets);
    qsizetype distinct = 0;
    for (int y = 0; y < image.height(); ++y) {
        if (m_abort.load(std::memory_order_relaxed))
            return {};
        const quint32* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Forces full opacity, so pixels that differ only in alpha count as one colour.
            const quint32 rgb = row[x] | 0xFF000000u;
            // For example, 0xFF123456 & 0x1FFF gives bucket 0x1456, or 5206. Different colours can
            // share a bucket, hence the search by full value.
            auto& bucket = table[rgb & (kBuckets - 1)];
            auto found = std::find_if(bucket.begin(), bucket.end(), [rgb](const auto& e) { return e.first == rgb; });
            if (found != bucket.end()) {
                // In Brightest and Darkest mode the stored lightness is already the colour's own.
                if (mode == Frequency)
                    ++found->second;
            } else {
                bucket.emplace_back(rgb, mode == Frequency ? 1 : QColor::fromRgb(rgb).lightness());
                ++distinct;
            }
        }
    }
    qCDebug(lcColorExtraction) << "collect done" << distinct << phase.restart();

    QList<TpExtractedColor> records;
    records.reserve(distinct);
    for (const auto& bucket : table)
        for (const auto& [rgb, value] : bucket)
            records.append({value, QColor::fromRgb(rgb)});
    // The bucket entries are freed before sorting and merging, which work on records alone.
    table = {};
    qCDebug(lcColorExtraction) << "append done" << records.size() << phase.restart();

    // Stable, so that equal values keep the table's order and the result is reproducible.
    if (mode == Darkest)
        std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.value < b.value; });
    else
        std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.value > b.value; });
    qCDebug(lcColorExtraction) << "sort done" << records.size() << phase.restart();

    // Rounds up: 25000 records make 3 ranges of 10000, 10000 and 5000. No records make no tasks,
    // so the division by taskCount below is not reached.
    const qsizetype taskCount = (records.size() + kRangeSize - 1) / kRangeSize;
    qCDebug(lcColorExtraction) << "spreading" << records.size() << "colors over" << taskCount << "threads";
    QList<QFuture<QList<TpExtractedColor>>> tasks;
    for (qsizetype first = 0; first < records.size(); first += kRangeSize) {
        const qsizetype count = std::min<qsizetype>(kRangeSize, records.size() - first);
        qCDebug(lcColorExtraction) << "merge range in thread" << "first" << first << "count" << count;
        // Each task owns its copy of the range and the request but shares m_abort by pointer. That
        // holds because the loop below waits for every task before this function returns.
        tasks.append(QtConcurrent::run(QThreadPool::globalInstance(),
                                       [range = records.mid(first, count), request, abort = &m_abort] {
                                           return mergeExtractedColors(range, request, 0, abort);
                                       }));
    }
    qCDebug(lcColorExtraction) << "spread done" << phase.restart();

    qCDebug(lcColorExtraction) << "waiting for threads";
    QList<TpExtractedColor> combined;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        // Results are taken in range order, whichever task ends first, so combined keeps the sort
        // order the final merge relies on. Progress for 3 tasks reads 33, 66, 100, and 100 comes
        // before that merge.
        const QList<TpExtractedColor> part = tasks[i].result();
        emit progressChanged(int((i + 1) * 100 / taskCount));
        qCDebug(lcColorExtraction) << "thread" << i << "finished, produced" << part.size() << "colors";
        combined.append(part);
    }
    if (m_abort.load())
        return {};
    qCDebug(lcColorExtraction) << "wait done" << phase.restart() << "merging" << "remaining colors"
                               << combined.size();

    // Kept records are only ever appended, so the final merge may end once maxColors are kept.
    QList<TpExtractedColor> merged;
    // Guarded because mergeExtractedColors() takes a limit of 0 as no limit.
    if (maxColors > 0)
        merged = mergeExtractedColors(combined, request, maxColors, &m_abort);
    qCDebug(lcColorExtraction) << "final done" << phase.restart();
    qCDebug(lcColorExtraction) << "merge done" << records.size() << "=>" << merged.size() << phase.restart();
    if (merged.size() > maxColors)
        merged.resize(maxColors);
    qCDebug(lcColorExtraction) << "total time" << total.elapsed();
    return merged;
}
