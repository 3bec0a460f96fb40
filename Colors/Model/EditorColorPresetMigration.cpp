/*
 * Turns the colours of old XML preset files into new colour sets, one set for each file, and
 * remembers in a JSON record which files are done. Two paths are tried in turn, the current data
 * folder first; a file is parsed to its end before its set is made, so a malformed one adds
 * nothing. Colours pass through a member list that the parser fills and the set builder empties.
 * The record must be read before the first conversion and is rewritten after each.
 */
#include "Colors/Model/EditorColorPresetMigration.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QXmlStreamReader>

#include <cmath>

#include "Brushes/Presets/UserDataFolders.h"
#include "Colors/Model/ColorFiles.h"
#include "Colors/Model/CustomColorSets.h"
#include "Platform/ResourceManager.h"

namespace {

Q_LOGGING_CATEGORY(migrationLog, "colors.custom.set.migrate.editorcolor")

constexpr qint64 kOldPresetsMaxBytes = qint64(16) << 20;
constexpr qint64 kRecordMaxBytes = 1 << 20;
constexpr qsizetype kMaxRecordedFiles = 1000;
constexpr const char* kOldPresetsFileName = "/editorColorPreset.xml";

// A colour component of the old file: a part that is no number counts as 0; the rest is held to 0..1.
float componentFrom(QStringView text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || std::isnan(value)) {
        return 0.0f;
    }
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

QString myColorsName() {
    // Called before current is read; its result is not used. With no current manager the key
    // itself serves as the name.
    omResourceManager::instance();
    const omString::IString key(u"My Colors");
    const omString::IString text =
        omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
    return QString::fromUtf16(text.c_str(), text.length());
}

}  // namespace

TpEditorColorPresetMigration::TpEditorColorPresetMigration(TpCustomColorSets* list) : m_list(list) {}

QString TpEditorColorPresetMigration::currentFilePath() {
    return userDataFolder() + QLatin1String(kOldPresetsFileName);
}

QString TpEditorColorPresetMigration::previousVersionFilePath() {
    return legacyUserDataFolder() + QLatin1String(kOldPresetsFileName);
}

QString TpEditorColorPresetMigration::recordFilePath() { return userDataFolder() + QLatin1String("/Migrations.json"); }

// True only when a set was added and neither file failed. A failure on the second file answers
// false even after the first was converted; that set stays in the list, and the end of the hold
// still asks for its save.
bool TpEditorColorPresetMigration::migrate() {
    m_firstNewIndex = static_cast<int>(m_list->list().size());
    readRecord();
    // Each converted colour changes a palette; the user-colours file is written once at the end.
    TpCustomColorSets::DeferredSave saveOnce(*m_list);
    bool createdHere = false;
    if (!convertFile(currentFilePath(), createdHere)) {
        return false;
    }
    bool createdThere = false;
    // Should both folders be the same, this call finds the path recorded by the first one and
    // converts nothing.
    if (!convertFile(previousVersionFilePath(), createdThere)) {
        return false;
    }
    writeRecord();
    return createdHere || createdThere;
}

bool TpEditorColorPresetMigration::convertFile(const QString& path, bool& created) {
    created = false;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return true;
    }
    if (m_record.contains(path)) {
        return true;
    }
    qCDebug(migrationLog) << "try to migrate from" << path;
    QByteArray bytes;
    const colorfiles::ReadResult read = colorfiles::readSmallFile(path, kOldPresetsMaxBytes, bytes);
    if (read != colorfiles::ReadResult::ok) {
        colorfiles::warnRefusedRead(migrationLog(), read, path, kOldPresetsMaxBytes);
        return false;
    }
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("colorPresets")) {
        qCWarning(migrationLog) << "invalid start tag in file" << path << ", expected 'colorPresets'";
        return false;
    }
    // Both members outlive one file, so without this the second file's set would start from what
    // the first left behind.
    m_colors.clear();
    m_colorsRead = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("flatColors")) {
                if (!readFlatColors(xml)) {
                    // One bad colour refuses the whole file; it stays unrecorded and is tried
                    // again at the next start.
                    return false;
                }
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    if (xml.hasError()) {
        qCWarning(migrationLog) << "XML error in 'colorPresets' tag" << xml.errorString();
        return false;
    }
    createMyColors();
    created = true;
    m_record.append(path);
    // Recorded at once: a later failure must not make this file convert again at the next start.
    writeRecord();
    return true;
}

bool TpEditorColorPresetMigration::readFlatColors(QXmlStreamReader& xml) {
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("flatColor") && !readFlatColor(xml)) {
                return false;
            }
            // readFlatColor looks only at the attributes and leaves the reader on the start tag,
            // so this moves past the element and anything nested in it.
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError()) {
        qCWarning(migrationLog) << "XML error in 'flatColors' tag" << xml.errorString();
        return false;
    }
    return true;
}

bool TpEditorColorPresetMigration::readFlatColor(QXmlStreamReader& xml) {
    const QString value = xml.attributes().value(QLatin1String("value")).toString();
    // "1,0.5,0,1" gives red, green, blue and alpha. Empty parts do not count: "1,,0,1" has three
    // and is refused, while a comma at the end changes nothing.
    const QList<QStringView> parts = QStringView(value).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 4) {
        qCWarning(migrationLog) << "invalid number of color components in 'flatColor' tag" << xml.errorString();
        return false;
    }
    // Colours beyond what a set holds are checked but not kept.
    if (m_colorsRead++ < kMaxColors) {
        m_colors.append(QColor::fromRgbF(componentFrom(parts[0]), componentFrom(parts[1]), componentFrom(parts[2]),
                                         componentFrom(parts[3])));
    }
    return true;
}

// A file without colours still adds a set, with twelve empty palettes.
void TpEditorColorPresetMigration::createMyColors() {
    TpCustomColorSet* set = m_list->createColorSet(myColorsName(), {});
    const QList<TpCustomColorPalette*> palettes = set->palettes();
    int index = 0;
    while (!m_colors.isEmpty()) {
        // Palettes fill in order, each to its capacity before the next; once the twelfth is full
        // the remaining colours are dropped. Every pass takes one colour or leaves the loop, so it
        // ends.
        if (palettes.at(index)->colorCount() >= TpCustomColorModel::kCapacity) {
            if (++index == palettes.size() || index == TpCustomColorSet::kPaletteCount) {
                break;
            }
        }
        palettes.at(index)->addColor(m_colors.takeFirst());
    }
    m_colors.clear();
}

// A missing, oversized or malformed record, or one with more than 1000 entries, leaves the list
// empty; both old files then count as not yet converted.
void TpEditorColorPresetMigration::readRecord() {
    m_record.clear();
    QByteArray bytes;
    if (colorfiles::readSmallFile(recordFilePath(), kRecordMaxBytes, bytes) != colorfiles::ReadResult::ok) {
        return;
    }
    const QJsonArray files = QJsonDocument::fromJson(bytes).object().value(QLatin1String("files")).toArray();
    if (files.size() > kMaxRecordedFiles) {
        return;
    }
    for (const QJsonValue& file : files) {
        if (file.isString()) {
            m_record.append(file.toString());
        }
    }
}

// Writes the whole list, including the entries read at the start, so earlier ones are kept. The
// result of replaceFile is not looked at, and the migration goes on either way.
void TpEditorColorPresetMigration::writeRecord() const {
    QJsonObject record;
    record.insert(QLatin1String("files"), QJsonArray::fromStringList(m_record));
    colorfiles::replaceFile(recordFilePath(), QJsonDocument(record).toJson(QJsonDocument::Indented));
}
