#pragma once
// Colour extraction from a picture file on a thread of its own: the distinct colours are counted (or
// ranked by lightness), sorted, merged where they are alike in ranges of 10000 on the application's
// thread pool and once more over the combined list, and at most maxColors of them are delivered through
// a queued signal. One request runs at a time; a newer request replaces those still waiting.
//
// stop() also aborts a running extraction (its result is dropped), so that shutdown never waits for a
// worst-case picture. Debug lines go to "custom.colors.images.extract".

#include <QtCore/QList>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <atomic>

Q_DECLARE_LOGGING_CATEGORY(lcColorExtraction)

struct TpColorExtractionRequest {
    QString path;
    int maxColors = 0;
    int extractionMode = 0;  // TpCustomColorImages::ExtractionMode
    int mergeMode = 0;       // TpCustomColorImages::MergeMode
    int mergeTolerance = 0;  // percent
};

struct TpExtractedColor {
    int value = 0;  // pixel count (Frequency) or HSL lightness (Brightest, Darkest)
    QColor color;
};

// Greedy merge: each record is dropped when an earlier kept one is close to it by the merge mode. Kept
// records never change. A limit above 0 ends the walk once that many are kept (the later ones could only
// be appended after them). abort, when set, ends the walk early with what is kept.
QList<TpExtractedColor> mergeExtractedColors(const QList<TpExtractedColor>& colors,
                                             const TpColorExtractionRequest& request, int limit = 0,
                                             const std::atomic<bool>* abort = nullptr);

class TpCustomColorExtractionThread : public QThread {
    Q_OBJECT
public:
    static constexpr int kRangeSize = 10000;

    TpCustomColorExtractionThread();
    ~TpCustomColorExtractionThread() override;

    // Main thread: reports progress 0 and queues the request in place of any still waiting.
    void extractColors(const QString& path, int maxColors, int extractionMode, int mergeMode, int mergeTolerance);
    // Main thread, before deletion: ends the thread, aborting a running extraction, and waits for it.
    void stop();

    // The colours to deliver for an image already converted to ARGB32; empty when aborted.
    QList<TpExtractedColor> extractFromImage(const QImage& image, const TpColorExtractionRequest& request);

signals:
    void activeChanged(bool active);
    void colorsExtracted(QList<QColor> colors);
    void progressChanged(int progress);

protected:
    void run() override;

private:
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stop = false;
    QList<TpColorExtractionRequest> m_queue;
    std::atomic<bool> m_abort{false};
};
