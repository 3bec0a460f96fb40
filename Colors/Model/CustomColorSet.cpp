/*
 * Converts colour sets between memory and JSON and keeps a set's palettes and current index in
 * step. A read goes from the file's bytes through one parsed document to single set objects; each
 * is checked in full before its palettes replace the twelve a new set starts with, and only then
 * is the set handed to the list. Writing builds the same layout, so the keys and the version
 * number in the reading and writing helpers must change together. One busy flag, shared by reads
 * and writes, turns the saves that a half-read list asks for into no-ops.
 */
#include "Colors/Model/CustomColorSet.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>

#include "Brushes/Presets/UserDataFolders.h"
#include "Colors/Model/ColorFiles.h"
#include "Colors/Model/CustomColorSets.h"

namespace {

Q_LOGGING_CATEGORY(setIOLog, "colors.custom.set.io")

constexpr qint64 kUserColorsMaxBytes = qint64(64) << 20;
constexpr qint64 kColorSetFileMaxBytes = qint64(16) << 20;
// The limits are inclusive, as the checks compare with ">": 10000 sets pass and 10001 are refused.
constexpr qsizetype kMaxSetsInFile = 10000;
constexpr qsizetype kMaxPalettesInSet = 64;
constexpr qsizetype kMaxColorsInPalette = 4096;
constexpr qsizetype kMaxNameLength = 4096;
constexpr qsizetype kMaxLocalizations = 64;

// The name and the localized names of a set or palette object, within the bounds; false (with one
// warning) beyond them.
bool readNames(TpPresetLocalization& target, const QJsonObject& object, const QString& path) {
    const QJsonObject localizations = object.value(QLatin1String("localizations")).toObject();
    if (localizations.size() > kMaxLocalizations) {
        qCWarning(setIOLog) << "more than" << kMaxLocalizations << "localized names in file" << path;
        return false;
    }
    if (object.value(QLatin1String("name")).toString().size() > kMaxNameLength) {
        qCWarning(setIOLog) << "name longer than" << kMaxNameLength << "characters in file" << path;
        return false;
    }
    for (auto it = localizations.begin(); it != localizations.end(); ++it) {
        if (it.value().toString().size() > kMaxNameLength) {
            qCWarning(setIOLog) << "name longer than" << kMaxNameLength << "characters in file" << path;
            return false;
        }
    }
    return readPresetLocalization(target, object);
}

// "#" and the text as a Qt colour name: 3, 6, 8, 9 or 12 hexadecimal digits; anything else is an
// invalid colour.
QColor colorFromText(const QJsonValue& value) {
    // Eight digits put the alpha first: 80ff0000 is a half-transparent red. A bare JSON number
    // such as 112233 is no string and gives an invalid colour.
    return value.isString() ? QColor(QLatin1Char('#') + value.toString()) : QColor();
}

// Six lower-case digits of red, green and blue; the alpha is not stored.
QString customColorSetColorText(const QColor& color) { return color.name(QColor::HexRgb).mid(1); }

QJsonObject localizationsObject(const TpPresetLocalization& names) {
    QJsonObject object;
    const TpPresetLocalization::Translations& table = names.localizedNames();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        object.insert(it.key(), it.value());
    }
    return object;
}

// Palettes are written in list order because "currentPalette" is only a position in that array:
// with index 2 the third entry is current again after a reload.
QJsonObject setObject(const TpCustomColorSet& set) {
    QJsonArray palettes;
    for (const TpCustomColorPalette* palette : set.palettes()) {
        QJsonArray colors;
        for (const QColor& color : palette->colorList()) {
            colors.append(customColorSetColorText(color));
        }
        QJsonObject object;
        object.insert(QLatin1String("name"), palette->name());
        object.insert(QLatin1String("localizations"), localizationsObject(*palette));
        object.insert(QLatin1String("colors"), colors);
        palettes.append(object);
    }
    QJsonObject object;
    object.insert(QLatin1String("version"), 1);
    object.insert(QLatin1String("name"), set.name());
    object.insert(QLatin1String("localizations"), localizationsObject(set));
    object.insert(QLatin1String("currentPalette"), set.currentIndex());
    object.insert(QLatin1String("colorsets"), palettes);
    return object;
}

// One set from its object into set (made by the caller with the list as parent).
bool readSet(TpCustomColorSet& set, const QJsonObject& object, const QString& path) {
    // toInt answers the default 0 for a missing value, a string or a fraction, so "1" in quotes
    // and 1.5 are both refused as version 0.
    const int version = object.value(QLatin1String("version")).toInt(0);
    if (version != 1) {
        qCWarning(setIOLog) << "unsupported color preset version" << version << "in file" << path;
        return false;
    }
    if (!readNames(set, object, path)) {
        return false;
    }
    const QJsonArray entries = object.value(QLatin1String("colorsets")).toArray();
    if (entries.isEmpty()) {
        qCWarning(setIOLog) << "missing or empty 'colorsets' tag" << "in file" << path;
        return false;
    }
    if (entries.size() > kMaxPalettesInSet) {
        qCWarning(setIOLog) << "more than" << kMaxPalettesInSet << "palettes in 'colorsets'" << "of file" << path;
        return false;
    }
    QList<TpCustomColorPalette*> palettes;
    // Deletes the palettes made so far; the set still holds the twelve from its constructor.
    // Deleting a child also takes it out of its parent, so the set does not delete it a second
    // time.
    auto refuse = [&palettes] {
        qDeleteAll(palettes);
        return false;
    };
    for (const QJsonValue& entry : entries) {
        const QJsonObject paletteObject = entry.toObject();
        // An entry that is no object, such as a number or a string, also turns into an empty
        // object and is refused here.
        if (paletteObject.isEmpty()) {
            qCWarning(setIOLog) << "empty entry in 'colorsets'" << "of file" << path;
            return refuse();
        }
        auto* palette = new TpCustomColorPalette(&set);
        palettes.append(palette);
        if (!readNames(*palette, paletteObject, path)) {
            return refuse();
        }
        const QJsonArray colorArray = paletteObject.value(QLatin1String("colors")).toArray();
        if (colorArray.size() > kMaxColorsInPalette) {
            qCWarning(setIOLog) << "more than" << kMaxColorsInPalette << "colors in a palette" << "of file" << path;
            return refuse();
        }
        QList<QColor> colors;
        colors.reserve(colorArray.size());
        for (const QJsonValue& value : colorArray) {
            // Text that names no colour still takes its place in this list, so the colours after
            // it keep their positions.
            colors.append(colorFromText(value));
        }
        palette->setColors(colors);
    }
    // A file with 5 palettes gets 7 empty ones; one with 20 keeps all 20.
    while (palettes.size() < TpCustomColorSet::kPaletteCount) {
        palettes.append(new TpCustomColorPalette(&set));
    }
    set.setPalettes(palettes);
    // Must follow setPalettes, which resets the current index to 0. The number is stored as read;
    // outside the list currentPalette() answers null.
    set.setCurrentIndex(object.value(QLatin1String("currentPalette")).toInt(0));
    return true;
}

}  // namespace

// ---- TpCustomColorSet -------------------------------------------------------------------------------

TpCustomColorSet::TpCustomColorSet(QObject* parent) : TpPresetLocalization(parent) {
    // Every change of the index also announces the current palette, so the methods below emit
    // currentIndexChanged alone.
    connect(this, &TpCustomColorSet::currentIndexChanged, this, &TpCustomColorSet::currentPaletteChanged);
    QList<TpCustomColorPalette*> palettes;
    for (int i = 0; i < kPaletteCount; ++i) {
        palettes.append(new TpCustomColorPalette(this));
    }
    setPalettes(palettes);
    // Connected after the first palettes: a set not yet in the list changes nothing its save writes.
    if (auto* list = qobject_cast<TpCustomColorSets*>(parent)) {
        connect(this, &TpCustomColorSet::currentIndexChanged, list, &TpCustomColorSets::save);
        connect(this, &TpCustomColorSet::palettesChanged, list, &TpCustomColorSets::save);
    }
}

TpCustomColorSet::~TpCustomColorSet() = default;

// Entries must not be null, since the parent of each is looked at. A palette in both the old and
// the new list is kept, so a caller may pass a reordered or extended copy of palettes().
void TpCustomColorSet::setPalettes(const QList<TpCustomColorPalette*>& palettes) {
    // The member is emptied before any deletion, so code run by a dying palette finds an empty
    // list instead of dangling pointers.
    const QList<TpCustomColorPalette*> old = std::exchange(m_palettes, QList<TpCustomColorPalette*>());
    for (TpCustomColorPalette* palette : old) {
        if (!palettes.contains(palette)) {
            delete palette;
        }
    }
    m_palettes = palettes;
    for (TpCustomColorPalette* palette : m_palettes) {
        if (palette->parent() != this) {
            palette->setParent(this);
        }
    }
    // The state is final before the signals go out, because connected slots read it at once. The
    // index signal is sent even when the index was 0 already, as the palette behind it may be a
    // new one.
    m_currentIndex = 0;
    emit palettesChanged();
    emit currentIndexChanged();
}

void TpCustomColorSet::replacePalette(int index, TpCustomColorPalette* palette) {
    if (index < 0 || index >= m_palettes.size()) {
        return;
    }
    TpCustomColorPalette* old = m_palettes.at(index);
    m_palettes[index] = palette;
    // Passing the palette already in that place only makes it current; without this test it would
    // be deleted while still listed.
    if (old != palette) {
        delete old;
    }
    if (palette != nullptr && palette->parent() != this) {
        palette->setParent(this);
    }
    m_currentIndex = index;
    emit palettesChanged();
    emit currentIndexChanged();
}

void TpCustomColorSet::setCurrentIndex(int index) {
    // Leaving early keeps an unchanged index from rewriting the file through the save connection.
    if (index == m_currentIndex) {
        return;
    }
    m_currentIndex = index;
    emit currentIndexChanged();
}

TpCustomColorPalette* TpCustomColorSet::currentPalette() const {
    return m_currentIndex >= 0 && m_currentIndex < m_palettes.size() ? m_palettes.at(m_currentIndex) : nullptr;
}

// ---- TpCustomColorSetIO -----------------------------------------------------------------------------

TpCustomColorSetIO& TpCustomColorSetIO::instance() {
    static TpCustomColorSetIO io;
    return io;
}

QString TpCustomColorSetIO::userColorsFilePath() const {
    return userDataFolder() + QLatin1String("/userColors.json");
}

bool TpCustomColorSetIO::read(TpCustomColorSets* list, const QString& path) {
    if (m_busy) {
        return true;
    }
    // Raised around the whole of readFile, so that each of its early returns ends here and lowers
    // it again. While it is up, the save that appendSet asks for after each set does nothing.
    m_busy = true;
    const bool result = readFile(list, path);
    m_busy = false;
    return result;
}

bool TpCustomColorSetIO::readFile(TpCustomColorSets* list, const QString& path) {
    const qint64 cap = path == userColorsFilePath() ? kUserColorsMaxBytes : kColorSetFileMaxBytes;
    QByteArray bytes;
    const colorfiles::ReadResult read = colorfiles::readSmallFile(path, cap, bytes);
    if (read == colorfiles::ReadResult::cannotOpen) {
        qCWarning(setIOLog) << "could not open custom colors file" << path << "for reading";
        return false;
    }
    if (read != colorfiles::ReadResult::ok) {
        colorfiles::warnRefusedRead(setIOLog(), read, path, cap);
        return false;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(setIOLog) << "JSON parser error while reading file" << path << error.errorString();
        return false;
    }
    QJsonArray elements;
    if (document.isArray()) {
        elements = document.array();
        if (elements.size() > kMaxSetsInFile) {
            qCWarning(setIOLog) << "more than" << kMaxSetsInFile << "color sets in file" << path;
            return false;
        }
    } else if (document.isObject()) {
        // A single set becomes an array of one, so an export and the list file share the loop
        // below.
        elements.append(document.object());
    } else {
        qCWarning(setIOLog) << "JSON document" << path << "must have an object or array at the root in file" << path;
        return false;
    }
    for (const QJsonValue& element : elements) {
        auto* set = new TpCustomColorSet(list);
        // An element that is no object becomes an empty one and fails the version check.
        if (!readSet(*set, element.toObject(), path)) {
            delete set;
            return false;
        }
        list->appendSet(set);
    }
    return true;
}

bool TpCustomColorSetIO::writeSets(const TpCustomColorSets* list, const QString& path) {
    // Without this test a save during a read would replace the file with the sets read so far:
    // after the second of five, three would be lost.
    if (m_busy) {
        return true;
    }
    QJsonArray sets;
    for (const TpCustomColorSet* set : list->list()) {
        sets.append(setObject(*set));
    }
    return write(QJsonDocument(sets).toJson(QJsonDocument::Indented), path);
}

bool TpCustomColorSetIO::writeSet(const TpCustomColorSet* set, const QString& path) {
    if (m_busy) {
        return true;
    }
    return write(QJsonDocument(setObject(*set)).toJson(QJsonDocument::Indented), path);
}

bool TpCustomColorSetIO::write(const QByteArray& text, const QString& path) {
    switch (colorfiles::replaceFile(path, text)) {
    case colorfiles::WriteResult::ok:
        return true;
    case colorfiles::WriteResult::cannotOpen:
        qCWarning(setIOLog) << "could not open custom colors file" << path << "for writing";
        return false;
    case colorfiles::WriteResult::writeFailed:
        qCWarning(setIOLog) << "could not write custom colors file" << path;
        return false;
    }
    return false;
}
