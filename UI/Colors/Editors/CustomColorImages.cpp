/*
 * Keeps the picture slots and ties together the views, the storage and the extraction thread. A
 * picture from a file or the clipboard is first stored through TpCustomColorImagesIO, then wrapped
 * in a TpCustomColorImage and placed by setImage(), which notifies the views and saves. The
 * current image properties are all derived from the current index and its slot, so they are
 * announced together. shutdown() ends the thread, saves and empties the list, after which the
 * range checks turn slot calls into no-ops.
 */
#include "UI/Colors/Editors/CustomColorImages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <algorithm>
#include <atomic>

#include "UI/Colors/Editors/CustomColorExtraction.h"
#include "UI/Colors/Editors/CustomColorImagesIO.h"
#include "XML/UserPreferences.h"

Q_LOGGING_CATEGORY(lcColorImages, "custom.colors.images")

namespace {
std::atomic<int> g_urlSequence{0};
}

TpCustomColorImage::TpCustomColorImage(const QString& name, const QString& path) : m_path(path) {
    setName(name);
    if (!m_path.isEmpty()) {
        m_url = QUrl::fromLocalFile(m_path);
        // The fragment sets objects with the same path apart: the first gets #0, the next #1. An
        // object without a path takes no number and keeps an empty URL.
        m_url.setFragment(QString::number(g_urlSequence++));
    }
}

TpCustomColorImages* TpCustomColorImages::instance() {
    static TpCustomColorImages images;
    return &images;
}

TpCustomColorImages::TpCustomColorImages()
    : m_currentIndex(omUserPreference::registerInt(u"Custom Colors Current Image Index", 0, 0)) {
    // m_currentIndex is a reference to the registered preference, so clamping corrects the
    // preference value itself: 15 becomes 11 and -3 becomes 0.
    m_currentIndex = std::clamp<std::int32_t>(m_currentIndex, 0, kSlotCount - 1);
    m_thread = new TpCustomColorExtractionThread;
    // The list holds kSlotCount entries from the start, null for an empty slot, so rows change
    // content but not number until shutdown().
    m_slots = QList<TpCustomColorImage*>(kSlotCount, nullptr);
    // The worker emits from its own thread while this model lives on the main thread, so Qt queues
    // those signals and the receivers run here.
    connect(m_thread, &TpCustomColorExtractionThread::activeChanged, this, &TpCustomColorImages::extractionStateChanged);
    connect(m_thread, &TpCustomColorExtractionThread::colorsExtracted, this, &TpCustomColorImages::colorsExtracted);
    // Passing this as context makes the lambda run on the model's thread, so m_extractionProgress
    // needs no lock.
    connect(m_thread, &TpCustomColorExtractionThread::progressChanged, this, [this](int progress) {
        m_extractionProgress = progress;
        emit extractionProgressChanged();
    });
    m_thread->start(QThread::InheritPriority);
    // The cast fails when the application object has no GUI, and the clipboard is then left alone.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app->clipboard(), &QClipboard::dataChanged, this, &TpCustomColorImages::onClipboardChanged);
}

TpCustomColorImages::~TpCustomColorImages() {
    // Null once shutdown() has run, which has already ended and deleted the thread.
    if (m_thread) {
        m_thread->stop();
        delete m_thread;
    }
}

void TpCustomColorImages::onClipboardChanged() {
    // Caches the answer, so reading the property does not fetch the clipboard picture again.
    m_imageDataOnClipboard = !QGuiApplication::clipboard()->image(QClipboard::Clipboard).isNull();
    emit imageDataOnClipboardChanged();
}

int TpCustomColorImages::rowCount(const QModelIndex&) const { return int(m_slots.size()); }

QVariant TpCustomColorImages::data(const QModelIndex& index, int role) const {
    // The upper bound also covers the time after shutdown(), when the list is empty. An empty slot
    // passes this test and yields a variant holding a null pointer.
    if (role != kModelDataRole || !index.isValid() || index.row() >= m_slots.size())
        return {};
    return QVariant::fromValue(m_slots[index.row()]);
}

QHash<int, QByteArray> TpCustomColorImages::roleNames() const {
    static const QHash<int, QByteArray> names{{kModelDataRole, "modelData"}};
    return names;
}

// Null means either an index out of range or an empty slot. The current image getters rely on this
// to return empty values.
TpCustomColorImage* TpCustomColorImages::at(int i) const {
    return i >= 0 && i < m_slots.size() ? m_slots[i] : nullptr;
}

TpCustomColorImage* TpCustomColorImages::current() const { return at(m_currentIndex); }

// Called after a change to any slot, not just the current one; views then simply read the same
// values again.
void TpCustomColorImages::emitCurrentImageSignals() {
    emit currentImageIndexChanged();
    emit currentImageNameChanged();
    emit currentImageUrlChanged();
    emit currentImageValidChanged();
}

void TpCustomColorImages::setCurrentImageIndex(int index) {
    // Writes through the reference into the preference value, so no separate copy has to be kept
    // in step.
    m_currentIndex = index;
    emitCurrentImageSignals();
}

QString TpCustomColorImages::currentImageName() const {
    const TpCustomColorImage* image = current();
    return image ? image->name() : QString();
}

void TpCustomColorImages::setCurrentImageName(const QString& name) {
    if (TpCustomColorImage* image = current())
        image->setName(name);
    // Emitted even for an empty slot, so that bound views go back to the name the model holds.
    emit currentImageNameChanged();
}

QUrl TpCustomColorImages::currentImageUrl() const {
    const TpCustomColorImage* image = current();
    return image ? image->url() : QUrl();
}

bool TpCustomColorImages::currentImageValid() const {
    const TpCustomColorImage* image = current();
    return image && image->isValid();
}

void TpCustomColorImages::setImage(int slot, TpCustomColorImage* image) {
    // The cast folds both bounds into one test, as -1 becomes 4294967295. Ownership passes to this
    // call in either case, so a rejected image is deleted here.
    if (unsigned(slot) >= unsigned(m_slots.size())) {
        delete image;
        return;
    }
    // image must not be null, and must not be the object already in the slot, which is about to be
    // deleted; clearImage() is the way to empty a slot.
    image->setParent(this);
    // Deletion waits for the event loop, since a view may still be using the old object during
    // this call.
    if (m_slots[slot])
        m_slots[slot]->deleteLater();
    m_slots[slot] = image;
    // Sent after the slot is filled, because views read the row again in response. The empty role
    // list stands for all roles.
    emit dataChanged(index(slot), index(slot), {});
    emitCurrentImageSignals();
    TpCustomColorImagesIO::instance()->saveAll();
}

TpCustomColorImage* TpCustomColorImages::loadImage(int slot, const QString& sourcePath) {
    // With the slot checked here, setImage() keeps the new object instead of deleting it, so the
    // pointer returned at the end is valid.
    if (slot < 0 || slot >= m_slots.size())
        return nullptr;
    const QUrl url = QUrl::fromUserInput(sourcePath, QString(), QUrl::AssumeLocalFile);
    const QString localFile = url.isLocalFile() ? url.toLocalFile() : QString();
    if (localFile.isEmpty()) {
        qCWarning(lcColorImages) << "not a local file" << sourcePath;
        return nullptr;
    }
    const QString stored = TpCustomColorImagesIO::instance()->importImage(slot, localFile);
    // An empty path signals failure; the slot then keeps the picture object it had.
    if (stored.isEmpty())
        return nullptr;
    // The name comes from the source file, not the stored one, and ends at the first dot:
    // photo.old.png gives "photo".
    auto* image = new TpCustomColorImage(QFileInfo(sourcePath).baseName(), stored);
    setImage(slot, image);
    TpCustomColorImagesIO::instance()->saveAll();
    return image;
}

void TpCustomColorImages::setImageFromClipboard(int slot) {
    if (slot < 0 || slot >= m_slots.size())
        return;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a GUI application there is no clipboard to ask, and the null picture ends the call
    // below.
    const QImage picture = app ? app->clipboard()->image(QClipboard::Clipboard) : QImage();
    if (picture.isNull())
        return;
    const QString stored = TpCustomColorImagesIO::instance()->saveImage(slot, tr("Clipboard"), picture);
    if (stored.isEmpty())
        return;
    setImage(slot, new TpCustomColorImage(tr("Unnamed"), stored));
    emitCurrentImageSignals();
    TpCustomColorImagesIO::instance()->saveAll();
}

void TpCustomColorImages::extractColorsFromImage(int slot, int maxColors, ExtractionMode extractionMode,
                                                 MergeMode mergeMode, int mergeTolerance) {
    if (slot < 0 || slot >= kSlotCount) {
        qCDebug(lcColorImages) << "invalid slot" << slot;
        return;
    }
    const TpCustomColorImage* image = at(slot);
    const QString path = image ? image->path() : QString();
    if (path.isEmpty() || !m_thread) {
        qCDebug(lcColorImages) << "no image in slot" << slot;
        return;
    }
    qCDebug(lcColorImages) << "extract" << "slot" << slot << "max colors" << maxColors << "extraction mode"
                           << int(extractionMode) << "merge mode" << int(mergeMode) << "tolerance" << mergeTolerance;
    // The worker gets a path rather than the image object, so replacing the slot meanwhile leaves
    // no dangling pointer. The signal that returns the colours does not say which slot they came
    // from.
    m_thread->extractColors(path, maxColors, extractionMode, mergeMode, mergeTolerance);
}

void TpCustomColorImages::clearImage(int slot) {
    // A slot that is already empty causes neither signals nor a save.
    if (slot < 0 || slot >= m_slots.size() || !m_slots[slot])
        return;
    m_slots[slot]->deleteLater();
    m_slots[slot] = nullptr;
    emit dataChanged(index(slot), index(slot), {});
    emitCurrentImageSignals();
    TpCustomColorImagesIO::instance()->saveAll();
}

void TpCustomColorImages::clearAll() {
    // Iterates by reference to the pointer, so that the null assignment reaches the list itself.
    for (TpCustomColorImage*& image : m_slots) {
        if (image)
            image->deleteLater();
        image = nullptr;
    }
    // After shutdown() there are no rows, and index(-1) would not be a valid end of the range.
    if (!m_slots.isEmpty())
        emit dataChanged(index(0), index(int(m_slots.size()) - 1), {});
    emitCurrentImageSignals();
}

void TpCustomColorImages::shutdown() {
    // Shutdown may run twice; the second must not write an empty model over the descriptions.
    if (m_shutDown)
        return;
    // The thread goes first, so no extraction is running while the slots are saved and deleted.
    // Clearing the pointer makes later extraction calls return early.
    if (m_thread) {
        m_thread->stop();
        delete m_thread;
        m_thread = nullptr;
    }
    // Saving has to come before the list is emptied. m_shutDown is set afterwards, so isShutDown()
    // still reports false during this save.
    TpCustomColorImagesIO::instance()->saveAll();
    m_shutDown = true;
    beginResetModel();
    // Deletes at once rather than through the event loop, which may not run again during shutdown.
    // The reset around it tells views to let go of their rows, and clearing removes the dangling
    // pointers.
    qDeleteAll(m_slots);
    m_slots.clear();
    endResetModel();
}
