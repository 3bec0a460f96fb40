/*
 * Keeps the picture slots on disk and the TpCustomColorImages model in step. load() copies the
 * built-in pictures in when they are not yet marked as copied, then loadImages() empties the model
 * and fills it from the descriptions; saveAll() goes the other way and writes one description per
 * slot. A new picture passes from importImage() through saveImage(), which writes the PNG, to
 * writeImageJson(), which writes the description naming it; neither step touches the model. m_busy
 * is set while the model is being filled, so that a saveAll() arriving then writes nothing.
 */
#include "UI/Colors/Editors/CustomColorImagesIO.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtGui/QImageReader>

#include "Brushes/Presets/UserDataFolders.h"
#include "Colors/Model/ColorFiles.h"
#include "UI/Colors/Editors/CustomColorImages.h"

Q_LOGGING_CATEGORY(lcColorImagesIO, "custom.colors.images.io")

namespace {

// Files copied out of Qt resources arrive read-only, so the copies and any file about to be
// replaced are first given these permissions.
constexpr QFileDevice::Permissions kUserReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser;

// Pads to two digits with a leading zero: slot 7 gives "07" and slot 12 gives "12".
QString twoDigits(int slot) { return QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0')); }

}  // namespace

TpCustomColorImagesIO* TpCustomColorImagesIO::instance() {
    static TpCustomColorImagesIO io;
    return &io;
}

// Makes the folder on each call, so callers can append a file name at once, even just after
// reset() has removed it.
QString TpCustomColorImagesIO::folder() const {
    const QString path = userDataFolder() + QLatin1String("/ImageSets");
    QDir().mkpath(path);
    return path;
}

bool TpCustomColorImagesIO::isDefaultImagesDeployed() const {
    const QString meta = folder() + QLatin1String("/meta.json");
    // Tested before reading, so that a first start without the file logs no warning from
    // readJson().
    if (!QFileInfo::exists(meta))
        return false;
    // An unreadable or unparsable file yields a null document, whose object is empty, so the
    // answer is false and the copying runs again.
    return readJson(meta).object().value(QLatin1String("defaultImagesDeployed")).toBool(false);
}

// Runs its copying only while the mark in "meta.json" is absent. A built-in picture deleted later
// therefore stays deleted until reset() removes the mark as well.
void TpCustomColorImagesIO::deployDefaultImages() {
    if (isDefaultImagesDeployed())
        return;
    const QString target = folder();
    const QDir resources(QStringLiteral(":/ImageSets"));
    const QStringList entries = resources.entryList({QStringLiteral("image_*.json"), QStringLiteral("*.png")},
                                                    QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& entry : entries) {
        const QString copy = target + QLatin1Char('/') + entry;
        if (!QFile::copy(resources.filePath(entry), copy))
            continue;  // never over a file the user already has
        QFile file(copy);
        if (!file.setPermissions(kUserReadWrite))
            qCWarning(lcColorImagesIO) << "could not set permissions on file" << copy << file.errorString();
    }
    // Written after the loop: a run cut off while copying leaves no mark, and the next load()
    // copies what is still missing.
    writeMetaData();
}

void TpCustomColorImagesIO::writeMetaData() {
    const QString path = folder() + QLatin1String("/meta.json");
    const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("defaultImagesDeployed"), true}}).toJson();
    if (colorfiles::replaceFile(path, text) != colorfiles::WriteResult::ok)
        qCWarning(lcColorImagesIO) << "could not write meta data JSON" << path;
}

// The name pattern keeps "meta.json" out of the result. Sorting by name without regard to case
// gives loadImages() the same order on each run.
QStringList TpCustomColorImagesIO::imageJsonFiles() const {
    const QDir dir(folder());
    if (!dir.isReadable())
        return {};
    QStringList paths;
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("image_*.json")}, QDir::Files,
                                                   QDir::Name | QDir::IgnoreCase))
        paths.append(info.absoluteFilePath());
    return paths;
}

// Returns a null document on any failure, so callers can chain object() and value() and end up
// with their defaults. A refusal other than cannotOpen logs its reason in addition to the general
// warning.
QJsonDocument TpCustomColorImagesIO::readJson(const QString& path) const {
    QByteArray bytes;
    const colorfiles::ReadResult read = colorfiles::readSmallFile(path, kMaxDescriptionBytes, bytes);
    if (read != colorfiles::ReadResult::ok) {
        if (read != colorfiles::ReadResult::cannotOpen)
            colorfiles::warnRefusedRead(lcColorImagesIO(), read, path, kMaxDescriptionBytes);
        qCWarning(lcColorImagesIO) << "could not load JSON file" << path;
        return {};
    }
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcColorImagesIO) << "could not parse JSON file" << path << error.errorString();
        return {};
    }
    return document;
}

// Judges the text first and the file system second. "image_03.png" passes the text test;
// "a/b.png", "..\\b.png" and also "a..b.png" fail it. The length counts UTF-8 bytes, not
// characters, so 200 letters of two bytes each are 400 and refused.
QString TpCustomColorImagesIO::picturePath(const QString& image) const {
    if (image.isEmpty() || image.contains(QLatin1Char('/')) || image.contains(QLatin1Char('\\')) ||
        image.contains(QLatin1String("..")) || QDir::isAbsolutePath(image) || image.toUtf8().size() > 255)
        return {};
    // The folder is made canonical too, since it is compared with a canonical path below;
    // otherwise a data folder reached through a link would refuse its own pictures.
    const QString dir = QFileInfo(folder()).canonicalFilePath();
    const QFileInfo info(dir + QLatin1Char('/') + image);
    // A link may stay inside the folder; one that leads out is refused like a missing file.
    const QString resolved = info.canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist. The parent must equal the
    // folder itself, so a link into a subfolder is refused as well.
    if (resolved.isEmpty() || !info.isFile() || QFileInfo(resolved).absolutePath() != dir)
        return {};
    // Returns the path under the name asked for, not the link's target, so the file name still
    // matches the description.
    return info.absoluteFilePath();
}

// Replaces the whole content of the model. A faulty description costs only its own slot: it is
// logged and skipped, and the rest still load.
bool TpCustomColorImagesIO::loadImages() {
    TpCustomColorImages* model = TpCustomColorImages::instance();
    model->clearAll();
    for (const QString& path : imageJsonFiles()) {
        const QJsonObject object = readJson(path).object();
        const QJsonValue slotValue = object.value(QLatin1String("slot"));
        // A missing slot, a string or a fraction such as 2.5 all become -1 and fail the range test
        // below.
        const int slot = slotValue.isDouble() ? slotValue.toInt(-1) : -1;
        if (slot < 0 || slot >= TpCustomColorImages::kSlotCount) {
            qCWarning(lcColorImagesIO) << "invalid image slot in file" << path;
            continue;
        }
        const QString name = object.value(QLatin1String("name")).toString();
        const QString image = object.value(QLatin1String("image")).toString();
        QString picture;
        // An empty "image" is valid and gives an entry without a picture, as saveAll() writes for
        // empty slots. Only a name that leads to no usable file drops the entry.
        if (!image.isEmpty()) {
            picture = picturePath(image);
            if (picture.isEmpty()) {
                qCWarning(lcColorImagesIO) << "image file" << QDir(folder()).absoluteFilePath(image) << "does not exist";
                continue;
            }
        }
        // Handed to the model as a raw pointer once its localization is read; nothing here deletes
        // it.
        auto* entry = new TpCustomColorImage(name, picture);
        readPresetLocalization(*entry, object);
        model->setImage(slot, entry);
    }
    return true;
}

bool TpCustomColorImagesIO::load() {
    deployDefaultImages();
    if (m_busy)
        return true;
    // Without this, a save set off while the model fills would write empty descriptions over slots
    // not read yet.
    m_busy = true;
    const bool loaded = loadImages();
    m_busy = false;
    return loaded;
}

// Removes the user's pictures along with "meta.json"; with the mark gone, load() copies the
// built-in pictures again.
bool TpCustomColorImagesIO::reset() {
    QDir(folder()).removeRecursively();
    return load();
}

bool TpCustomColorImagesIO::saveAll() {
    const TpCustomColorImages* model = TpCustomColorImages::instance();
    // Nothing while loading, and nothing once shut down: the model is empty then, not the slots.
    if (m_busy || model->isShutDown())
        return true;
    const QList<TpCustomColorImage*>& images = model->images();
    for (int slot = 0; slot < images.size(); ++slot) {
        const TpCustomColorImage* image = images[slot];
        // Only the file name is stored, because picturePath() refuses anything with a separator.
        // An empty slot is written as an empty description rather than skipped, so an old one
        // cannot bring its picture back.
        if (image)
            writeImageJson(slot, image->name(), QFileInfo(image->path()).fileName());
        else
            writeImageJson(slot, QString(), QString());
    }
    return true;
}

// 4096 x 1024 becomes 2048 x 512, and 1000 x 3000 becomes 683 x 2048. The shorter side is at least
// 1: 10000 x 1 would otherwise round to a height of 0. Multiplying as double avoids integer
// overflow. Sizes within the limit come back unchanged, so applying it twice does no harm.
QSize TpCustomColorImagesIO::limitedSize(const QSize& size) {
    const int w = size.width(), h = size.height();
    if (w > h && w > kMaxSide)
        return {kMaxSide, qMax(1, qRound(double(h) * kMaxSide / w))};
    if (h >= w && h > kMaxSide)
        return {qMax(1, qRound(double(w) * kMaxSide / h)), kMaxSide};
    return size;
}

QString TpCustomColorImagesIO::importImage(int slot, const QString& localFile) {
    QImage picture;
    if (QFileInfo(localFile).isFile()) {
        QImageReader reader(localFile);
        reader.setAllocationLimit(kPictureAllocationLimitMiB);
        // Invalid when the format cannot tell its size before decoding; the picture is then read
        // unscaled and saveImage() reduces it.
        const QSize size = reader.size();
        // Decoded straight at the stored size, so a huge picture never has to fit in memory whole.
        if (size.isValid() && limitedSize(size) != size)
            reader.setScaledSize(limitedSize(size));
        picture = reader.read();
    }
    if (picture.isNull()) {
        qCWarning(lcColorImagesIO) << "could not load image" << localFile;
        return {};
    }
    return saveImage(slot, QFileInfo(localFile).baseName(), picture);
}

// Returns the stored picture's path, or an empty string on failure. The picture is written before
// the description, so a failed picture write leaves the old description as it was.
QString TpCustomColorImagesIO::saveImage(int slot, const QString& name, const QImage& image) {
    const QSize size = limitedSize(image.size());
    const QImage limited =
        size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString fileName = QStringLiteral("image_%1.png").arg(twoDigits(slot));
    const QString path = QStringLiteral("%1/%2").arg(folder(), fileName);
    QFile existing(path);
    if (existing.exists() && !existing.setPermissions(kUserReadWrite))
        qCWarning(lcColorImagesIO) << "could not set permissions on file" << path << existing.errorString();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded in memory first, so a failed encoding never reaches the file.
    if (!limited.save(&buffer, "PNG") || colorfiles::replaceFile(path, png) != colorfiles::WriteResult::ok) {
        qCWarning(lcColorImagesIO) << "could not save image" << path;
        return {};
    }
    if (!writeImageJson(slot, name, fileName))
        return {};
    return path;
}

// The slot goes into both the file name and the object: slot 7 is written to "image_07.json" with
// "slot" 7. loadImages() goes by the value in the object, not by the name.
bool TpCustomColorImagesIO::writeImageJson(int slot, const QString& name, const QString& image) {
    const QJsonObject object{{QStringLiteral("slot"), slot}, {QStringLiteral("name"), name},
                             {QStringLiteral("image"), image}};
    const QString path = folder() + QLatin1String("/image_") + twoDigits(slot) + QLatin1String(".json");
    QFile file(path);
    if (file.exists() && !file.setPermissions(kUserReadWrite)) {
        qCWarning(lcColorImagesIO) << "could not set permissions on file" << path << file.errorString();
        return false;
    }
    switch (colorfiles::replaceFile(path, QJsonDocument(object).toJson(QJsonDocument::Indented))) {
    case colorfiles::WriteResult::ok: return true;
    case colorfiles::WriteResult::cannotOpen:
        qCWarning(lcColorImagesIO) << "could not open file" << path << "for writing" << file.errorString();
        return false;
    case colorfiles::WriteResult::writeFailed:
        qCWarning(lcColorImagesIO) << "could not write image JSON file" << path << file.errorString();
        return false;
    }
    return false;
}
