/*
 * Keeps the gradients in memory and mirrors each change to a JSON file. Both ways of changing the
 * list signal first and write second, so directly connected slots run before the file is replaced.
 * Reading builds a complete new list before handing it over, which is why a refusal halfway
 * through leaves the old one untouched. A loaded list passes through the same setter as an edited
 * one and is therefore written back in this code's own layout.
 */
#include "Colors/Model/UserGradients.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QStandardPaths>

#include "Colors/Model/ColorFiles.h"

namespace {

Q_LOGGING_CATEGORY(gradientsLog, "colors.gradients.io")

constexpr qint64 kGradientsMaxBytes = 1 << 20;
// The editor shows one row per gradient.
constexpr qsizetype kMaxGradients = 64;

QList<QList<QColor>> factoryGradients() {
    const QColor red(255, 0, 0), blue(0, 0, 255), yellow(255, 255, 0), white(255, 255, 255), black(0, 0, 0);
    return {{red, blue}, {blue, yellow}, {yellow, red}, {white, black}};
}

}  // namespace

TpUserGradients::TpUserGradients(QObject* parent) : QObject(parent), m_colors(factoryGradients()) {
    emit colorsChanged();
}

void TpUserGradients::updateColors(int index, QColor from, QColor to) {
    // The bound is the current size, not four, since a file may have brought anything from 0 to 64
    // gradients.
    if (index < 0 || index >= m_colors.size()) {
        return;
    }
    m_colors[index] = QList<QColor>{from, to};
    emit colorsChanged();
    save();
}

void TpUserGradients::setColors(const QList<QList<QColor>>& colors) {
    m_colors = colors;
    emit colorsChanged();
    save();
}

// The result is dropped: after a failed write the list in memory keeps the change and only the
// warning tells of it.
void TpUserGradients::save() { writeUserGradientsFile(*this, userGradientsFilePath()); }

QString userGradientsFilePath() {
    // The version is part of the path, so it has to be set on the application before the first
    // call, and each version has a file of its own.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') +
                           QCoreApplication::applicationVersion();
    QDir().mkpath(folder);
    return folder + QLatin1String("/userGradients.json");
}

bool readUserGradientsFile(TpUserGradients& gradients, const QString& path) {
    QByteArray bytes;
    // The limit of 1,048,576 bytes is handed to the reader, so an oversized file does not get as
    // far as the JSON parser.
    const colorfiles::ReadResult read = colorfiles::readSmallFile(path, kGradientsMaxBytes, bytes);
    if (read != colorfiles::ReadResult::ok) {
        colorfiles::warnRefusedRead(gradientsLog(), read, path, kGradientsMaxBytes);
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A parse error gives a null document. The text "[]" is not null and passes all checks,
    // leaving an empty list.
    if (document.isNull()) {
        qCWarning(gradientsLog) << "invalid JSON in file" << path << error.errorString();
        return false;
    }
    if (!document.isArray()) {
        qCWarning(gradientsLog) << "JSON in file" << path << "must be an array";
        return false;
    }
    const QJsonArray array = document.array();
    if (array.size() > kMaxGradients) {
        qCWarning(gradientsLog) << "JSON in file" << path << "holds more than" << kMaxGradients << "gradients";
        return false;
    }
    QList<QList<QColor>> colors;
    for (const QJsonValue& element : array) {
        if (!element.isArray()) {
            qCWarning(gradientsLog) << "gradient in file" << path << "must be an array";
            return false;
        }
        const QJsonArray pair = element.toArray();
        if (pair.size() != 2) {
            qCWarning(gradientsLog) << "gradient in file" << path << "must contain two colors";
            return false;
        }
        // Only the count of two is checked, not the content. An element that is not a string reads
        // as an empty one and becomes an invalid QColor, which is kept in its place.
        colors.append(QList<QColor>{QColor(pair.at(0).toString()), QColor(pair.at(1).toString())});
    }
    gradients.setColors(colors);
    return true;
}

bool writeUserGradientsFile(const TpUserGradients& gradients, const QString& path) {
    QJsonArray array;
    for (const QList<QColor>& gradient : gradients.colors()) {
        QJsonArray pair;
        for (const QColor& color : gradient) {
            // HexArgb keeps the alpha, which the default name format drops: red at alpha 128
            // becomes "#80ff0000".
            pair.append(color.name(QColor::HexArgb));
        }
        array.append(pair);
    }
    const QByteArray text = QJsonDocument(array).toJson(QJsonDocument::Indented);
    switch (colorfiles::replaceFile(path, text)) {
    case colorfiles::WriteResult::ok:
        return true;
    case colorfiles::WriteResult::cannotOpen:
        qCWarning(gradientsLog) << "could not open file" << path << "for writing";
        return false;
    case colorfiles::WriteResult::writeFailed:
        qCWarning(gradientsLog) << "could not write JSON file" << path;
        return false;
    }
    // Reached only for a value outside the cases above, and counts as a failure.
    return false;
}
