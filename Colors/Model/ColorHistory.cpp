/*
 * Keeps the recently used colors, newest first, and stores them as a JSON array of color strings.
 * The class holds the list and its signal, while the free functions do the file work and reach the
 * list through colors() and setColors(). A file is checked completely before setColors is called,
 * so a refused one changes nothing and emits nothing.
 */
#include "Colors/Model/ColorHistory.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>

#include "Brushes/Presets/UserDataFolders.h"
#include "Colors/Model/ColorFiles.h"

namespace {

Q_LOGGING_CATEGORY(historyLog, "colors.history.io")

// Far above any history the program writes (nine entries of twelve bytes).
constexpr qint64 kHistoryMaxBytes = 1 << 20;
// The byte cap alone would still let through about 349000 entries of the form "", at three bytes
// each.
constexpr qsizetype kHistoryMaxEntries = 1000;

// A fresh or reset history is already full, so the first added color pushes out a white one.
QList<QColor> whiteColors() { return QList<QColor>(TpColorHistory::kMaxColors, QColor(Qt::white)); }

// Compares the 8-bit channels, alpha included. QColor's own comparison would also tell apart the
// same color held as RGB and as HSV.
bool sameColor(const QColor& a, const QColor& b) { return a.rgba() == b.rgba(); }

}  // namespace

TpColorHistory::TpColorHistory() : m_colors(whiteColors()) {}

TpColorHistory* TpColorHistory::instance() {
    static TpColorHistory history;
    return &history;
}

// Only the newest entry is checked for a repeat, so adding A, B, A keeps both A entries. Fully
// transparent colors are not recorded. Neither case emits the signal.
void TpColorHistory::addColor(const QColor& color) {
    if (!m_colors.isEmpty() && sameColor(m_colors.first(), color)) {
        return;
    }
    if (color.alpha() == 0) {
        return;
    }
    m_colors.prepend(color);
    // A loop, because setColors does not trim: after a longer list was loaded, one added color may
    // have to drop several old ones.
    while (m_colors.size() > kMaxColors) {
        m_colors.removeLast();
    }
    emit colorsChanged();
}

// Stores the list as given and emits even when nothing changed.
void TpColorHistory::setColors(const QList<QColor>& colors) {
    m_colors = colors;
    emit colorsChanged();
}

void TpColorHistory::resetColors() { setColors(whiteColors()); }

// The result is dropped: if the read fails, the current colors stay and the log has the reason.
void TpColorHistory::load() { readColorHistoryFile(this, colorHistoryFilePath()); }

void TpColorHistory::save() { writeColorHistoryFile(this, colorHistoryFilePath()); }

QString colorHistoryFilePath() { return userDataFolder() + QLatin1String("/colorHistory.json"); }

bool readColorHistoryFile(TpColorHistory* history, const QString& path) {
    QByteArray bytes;
    const colorfiles::ReadResult read = colorfiles::readSmallFile(path, kHistoryMaxBytes, bytes);
    if (read != colorfiles::ReadResult::ok) {
        colorfiles::warnRefusedRead(historyLog(), read, path, kHistoryMaxBytes);
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (document.isNull()) {
        qCWarning(historyLog) << "invalid JSON in file" << path << error.errorString();
        return false;
    }
    // An object at the top level is valid JSON too, so it needs its own refusal.
    if (!document.isArray()) {
        qCWarning(historyLog) << "JSON in file" << path << "must be an array";
        return false;
    }
    const QJsonArray array = document.array();
    if (array.size() > kHistoryMaxEntries) {
        qCWarning(historyLog) << "JSON in file" << path << "holds more than" << kHistoryMaxEntries << "colors";
        return false;
    }
    QList<QColor> colors;
    colors.reserve(array.size());
    for (const QJsonValue& value : array) {
        colors.append(QColor(value.toString()));
    }
    history->setColors(colors);
    return true;
}

bool writeColorHistoryFile(const TpColorHistory* history, const QString& path) {
    QJsonArray array;
    for (const QColor& color : history->colors()) {
        // HexArgb keeps the alpha, which the plain name would lose. Half-transparent red is
        // written as "#80ff0000", a form the QColor constructor in the reader understands.
        array.append(color.name(QColor::HexArgb));
    }
    const QByteArray text = QJsonDocument(array).toJson(QJsonDocument::Indented);
    switch (colorfiles::replaceFile(path, text)) {
    case colorfiles::WriteResult::ok:
        return true;
    case colorfiles::WriteResult::cannotOpen:
        qCWarning(historyLog) << "could not open file" << path << "for writing";
        return false;
    case colorfiles::WriteResult::writeFailed:
        qCWarning(historyLog) << "could not write JSON file" << path;
        return false;
    }
    // Reached only for a value outside the enumerators, since each case above returns.
    return false;
}
