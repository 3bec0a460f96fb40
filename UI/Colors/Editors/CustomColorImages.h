#pragma once
// The twelve picture slots of the custom colours window: a QML list model whose rows hold a picture
// (TpCustomColorImage) or nothing, with the current slot kept in the preference "Custom Colors Current
// Image Index". Pictures come from files and the clipboard; the files and descriptions on disk belong to
// TpCustomColorImagesIO, which every slot change calls. Colour extraction from a slot's picture runs on
// the model's TpCustomColorExtractionThread and comes back through the signals.
//
// One instance, main thread only. Debug lines go to "custom.colors.images".

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QColor>

#include <cstdint>

#include "Brushes/Presets/TpPresetLocalization.h"

class TpCustomColorExtractionThread;

// One stored picture: its display name (with translations for the built-in ones) and its file. Each
// object with a file gets a URL of its own, so a replaced picture is never taken from a view's cache.
class TpCustomColorImage : public TpPresetLocalization {
    Q_OBJECT
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QUrl url READ url CONSTANT)
public:
    TpCustomColorImage(const QString& name, const QString& path);

    const QString& path() const { return m_path; }
    const QUrl& url() const { return m_url; }
    bool isValid() const { return !m_path.isEmpty(); }

private:
    QString m_path;
    QUrl m_url;
};

class TpCustomColorImages : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int currentImageIndex READ currentImageIndex WRITE setCurrentImageIndex NOTIFY currentImageIndexChanged)
    Q_PROPERTY(QString currentImageName READ currentImageName WRITE setCurrentImageName NOTIFY currentImageNameChanged)
    Q_PROPERTY(QUrl currentImageUrl READ currentImageUrl NOTIFY currentImageUrlChanged)
    Q_PROPERTY(bool currentImageValid READ currentImageValid NOTIFY currentImageValidChanged)
    Q_PROPERTY(bool imageDataOnClipboard READ imageDataOnClipboard NOTIFY imageDataOnClipboardChanged)
    Q_PROPERTY(int extractionProgress READ extractionProgress NOTIFY extractionProgressChanged)

public:
    enum ExtractionMode { Frequency = 0, Brightest = 1, Darkest = 2 };
    Q_ENUM(ExtractionMode)
    enum MergeMode { DontMerge = 0, Hue = 1, Lightness = 2, RGB = 3, Saturation = 4 };
    Q_ENUM(MergeMode)

    static constexpr int kSlotCount = 12;
    static constexpr int kModelDataRole = Qt::UserRole;

    static TpCustomColorImages* instance();
    ~TpCustomColorImages() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE TpCustomColorImage* at(int i) const;
    // Reads the picture named by a file URL (or path) and stores it in the slot; null when it failed.
    Q_INVOKABLE TpCustomColorImage* loadImage(int slot, const QString& sourcePath);
    Q_INVOKABLE void setImageFromClipboard(int slot);
    Q_INVOKABLE void extractColorsFromImage(int slot, int maxColors, ExtractionMode extractionMode,
                                            MergeMode mergeMode, int mergeTolerance);
    Q_INVOKABLE void clearImage(int slot);

    int currentImageIndex() const { return m_currentIndex; }
    void setCurrentImageIndex(int index);
    QString currentImageName() const;
    void setCurrentImageName(const QString& name);
    QUrl currentImageUrl() const;
    bool currentImageValid() const;
    bool imageDataOnClipboard() const { return m_imageDataOnClipboard; }
    int extractionProgress() const { return m_extractionProgress; }

    // Places image in the slot (the model owns it), replacing what was there, and saves the slots.
    void setImage(int slot, TpCustomColorImage* image);
    // Empties every slot without writing anything (before the storage loads).
    void clearAll();
    // Ends the extraction thread, saves the slots and empties the model. A second call does nothing.
    void shutdown();
    bool isShutDown() const { return m_shutDown; }
    const QList<TpCustomColorImage*>& images() const { return m_slots; }

signals:
    void colorsExtracted(QList<QColor> colors);
    void extractionStateChanged(bool running);
    void imageDataOnClipboardChanged();
    void currentImageUrlChanged();
    void currentImageValidChanged();
    void currentImageIndexChanged();
    void currentImageNameChanged();
    void extractionProgressChanged();

private:
    TpCustomColorImages();
    TpCustomColorImage* current() const;
    void emitCurrentImageSignals();
    void onClipboardChanged();

    std::int32_t& m_currentIndex;
    QList<TpCustomColorImage*> m_slots;
    bool m_imageDataOnClipboard = false;
    int m_extractionProgress = 0;
    bool m_shutDown = false;
    TpCustomColorExtractionThread* m_thread = nullptr;
};
