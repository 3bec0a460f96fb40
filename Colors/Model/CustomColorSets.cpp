/*
 * Holds the one ordered list of colour sets, changes it on request and keeps the user's file in
 * step: the editing calls alter the list, signal and then save. Loading fills the list from the
 * user's file, or from the built-in sets when there is none, and then lets the migration append
 * more. A save has three gates: it is refused after an unreadable file could not be moved,
 * postponed while a hold lives, and skipped while a file is being read.
 */
#include "Colors/Model/CustomColorSets.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <utility>

#include "Colors/Model/EditorColorPresetMigration.h"
#include "XML/UserPreferences.h"

namespace {

Q_LOGGING_CATEGORY(setsLog, "color.custom.sets")

bool pathExists(const QString& path) {
    const QFileInfo info(path);
    // QFileInfo::exists() is false for a link whose target is gone; counting the link keeps load()
    // from taking that for a first start.
    return info.exists() || info.isSymLink();
}

}  // namespace

// m_currentIndex refers to the registered preference's own value, so each assignment to it changes
// the preference with no further call. The JSON file holds no index of the current set.
TpCustomColorSets::TpCustomColorSets()
    : m_currentIndex(omUserPreference::registerInt(u"Current Color Set", 0, 0)) {
    connect(this, &TpCustomColorSets::currentIndexChanged, this, &TpCustomColorSets::currentSetChanged);
}

TpCustomColorSets* TpCustomColorSets::instance() {
    static TpCustomColorSets sets;
    return &sets;
}

TpCustomColorSet* TpCustomColorSets::currentSet() const {
    return m_currentIndex >= 0 && m_currentIndex < m_sets.size() ? m_sets.at(m_currentIndex) : nullptr;
}

void TpCustomColorSets::setCurrentIndex(int index) {
    if (index == m_currentIndex) {
        return;
    }
    m_currentIndex = index;
    emitIndexSignals();
}

// Whether the current set is the last depends on the list's length too, so this is also called
// when the index stays: with 3 sets index 2 is the last, after an append it is not.
void TpCustomColorSets::emitIndexSignals() {
    emit currentIndexChanged();
    emit isCurrentFirstChanged();
    emit isCurrentLastChanged();
}

// itemAdded names the new last position, 3 when a fourth set arrives. During a file read the
// closing save does nothing, so loading many sets does not rewrite the file each time.
TpCustomColorSet* TpCustomColorSets::appendSet(TpCustomColorSet* set) {
    set->setParent(this);
    m_sets.append(set);
    emit listChanged();
    emit itemAdded(static_cast<int>(m_sets.size() - 1));
    emitIndexSignals();
    save();
    return set;
}

TpCustomColorSet* TpCustomColorSets::createColorSet(QString name, QList<TpCustomColorPalette*> palettes) {
    auto* set = new TpCustomColorSet(this);
    set->setName(name);
    QList<TpCustomColorPalette*> copies;
    for (const TpCustomColorPalette* source : palettes) {
        if (copies.size() == TpCustomColorSet::kPaletteCount) {
            break;
        }
        auto* copy = new TpCustomColorPalette(set);
        // A null source still yields an empty palette, so the palettes after it keep their
        // positions.
        if (source != nullptr) {
            copy->setName(source->localizedName(QString()));
            copy->setLocalizedNames(source->localizedNames());
            copy->setColors(source->colorList());
        }
        copies.append(copy);
    }
    while (copies.size() < TpCustomColorSet::kPaletteCount) {
        copies.append(new TpCustomColorPalette(set));
    }
    set->setPalettes(copies);
    return appendSet(set);
}

TpCustomColorSet* TpCustomColorSets::createColorSetAndPalette(QString name, int paletteIndex, QList<QColor> colors) {
    if (paletteIndex < 0 || paletteIndex >= TpCustomColorSet::kPaletteCount) {
        return nullptr;
    }
    auto* set = new TpCustomColorSet(this);
    set->setName(name);
    set->addLocalizedName(name, QString());
    auto* palette = new TpCustomColorPalette(set);
    palette->setColors(colors);
    set->replacePalette(paletteIndex, palette);
    return appendSet(set);
}

TpCustomColorSet* TpCustomColorSets::duplicateColorSet(int setIndex) {
    if (setIndex < 0 || setIndex >= m_sets.size()) {
        return nullptr;
    }
    const TpCustomColorSet* source = m_sets.at(setIndex);
    TpCustomColorSet* copy = createColorSet(source->name(), source->palettes());
    copy->setLocalizedNames(source->localizedNames());
    // createColorSet leaves palette 0 current, so the source's index can only be copied
    // afterwards.
    copy->setCurrentIndex(source->currentIndex());
    return copy;
}

void TpCustomColorSets::replaceColorSetPalette(int setIndex, int paletteIndex, QList<QColor> colors) {
    if (setIndex < 0 || setIndex >= m_sets.size() || paletteIndex < 0 ||
        paletteIndex >= TpCustomColorSet::kPaletteCount) {
        return;
    }
    TpCustomColorSet* set = m_sets.at(setIndex);
    const QList<TpCustomColorPalette*> palettes = set->palettes();
    if (paletteIndex < palettes.size() && palettes.at(paletteIndex) != nullptr) {
        // The palette object stays and only its colours change, so pointers to it remain valid and
        // the set's current index does not move.
        palettes.at(paletteIndex)->setColors(colors);
    } else {
        auto* palette = new TpCustomColorPalette(set);
        palette->setColors(colors);
        set->replacePalette(paletteIndex, palette);
    }
    emit listChanged();
    emitIndexSignals();
    save();
}

void TpCustomColorSets::destroyColorSet(int index) {
    if (index < 0 || index >= m_sets.size()) {
        return;
    }
    // Deleted only once control is back in the event loop, so slots run by the signals below may
    // still touch the set.
    m_sets.takeAt(index)->deleteLater();
    if (m_sets.isEmpty()) {
        createColorSet();
        return;
    }
    if (m_currentIndex >= m_sets.size()) {
        m_currentIndex = static_cast<int>(m_sets.size() - 1);
    }
    emit listChanged();
    emitIndexSignals();
    save();
}

void TpCustomColorSets::swapSets(int index1, int index2) {
    if (m_sets.isEmpty()) {
        return;
    }
    const int last = static_cast<int>(m_sets.size() - 1);
    // In a list of 3, swapping 0 with 7 exchanges 0 and 2. The test for an empty list comes first
    // because clamp needs a lower bound that is not above the upper one.
    m_sets.swapItemsAt(std::clamp(index1, 0, last), std::clamp(index2, 0, last));
    emit listChanged();
    save();
}

bool TpCustomColorSets::load() {
    // Each colour window asks on opening; reading again would append every set a second time and
    // save the doubled list.
    if (std::exchange(m_loaded, true)) {
        return true;
    }
    TpCustomColorSetIO& io = TpCustomColorSetIO::instance();
    const QString path = io.userColorsFilePath();
    if (!pathExists(path)) {
        for (const char* builtIn : kBuiltInSets) {
            if (!io.read(this, QString::fromLatin1(builtIn))) {
                return false;
            }
        }
        // Saves asked for during the reads were skipped, so the built-in sets reach the user's
        // file only here.
        save();
    } else if (!io.read(this, path)) {
        setAsideUnreadableFile(path);
        return false;
    }
    // The position of the first set the migration may append: 3 after the three built-in sets.
    // When it converts something, that set becomes the current one.
    const int before = static_cast<int>(m_sets.size());
    TpEditorColorPresetMigration migration(this);
    if (migration.migrate()) {
        m_currentIndex = before;
    } else if (m_currentIndex >= m_sets.size()) {
        m_currentIndex = static_cast<int>(m_sets.size() - 1);
    }
    emitIndexSignals();
    return true;
}

bool TpCustomColorSets::setAsideUnreadableFile(const QString& path) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QLatin1String(".unreadable-") + stamp;
    // Files set aside within the same second share the stamp; the second one gets "-2", the next
    // "-3".
    for (int n = 2; pathExists(aside); ++n) {
        aside = path + QLatin1String(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    }
    if (QFile::rename(path, aside)) {
        qCWarning(setsLog) << "could not read color file" << path << "in full; kept it as" << aside;
        return true;
    }
    // With the file still in its place the next save would replace it, so saving stops until
    // reset() has got rid of it.
    m_savesRefused = true;
    qCWarning(setsLog) << "could not read color file" << path << "in full nor move it aside;"
                       << "the colors will not be saved in this run";
    return false;
}

void TpCustomColorSets::save() {
    if (m_savesRefused) {
        return;
    }
    if (m_saveHolds > 0) {
        m_saveWanted = true;
        return;
    }
    TpCustomColorSetIO& io = TpCustomColorSetIO::instance();
    io.writeSets(this, io.userColorsFilePath());
}

void TpCustomColorSets::clear() {
    // The list is emptied first, so slots see no set that is about to be deleted. The file and the
    // current index are left alone, and the lowered m_loaded lets the next load() read again.
    const QList<TpCustomColorSet*> sets = std::exchange(m_sets, QList<TpCustomColorSet*>());
    m_loaded = false;
    if (!sets.isEmpty()) {
        // Views drop their delegates before the sets they show go.
        emit listChanged();
        emitIndexSignals();
    }
    qDeleteAll(sets);
}

void TpCustomColorSets::reset() {
    clear();
    const QString path = TpCustomColorSetIO::instance().userColorsFilePath();
    QFile file(path);
    // When the file cannot be deleted, load() below reads it again. The migration's record stays,
    // so old presets listed there are not converted a second time.
    if (pathExists(path) && !file.remove()) {
        qCWarning(setsLog) << "could not delete old color file" << path << file.errorString();
    } else {
        // Nothing is left to protect from being overwritten.
        m_savesRefused = false;
    }
    load();
}

TpCustomColorSets::DeferredSave::DeferredSave(TpCustomColorSets& sets) : m_sets(sets) { ++m_sets.m_saveHolds; }

TpCustomColorSets::DeferredSave::~DeferredSave() {
    // With nested holds only the last one to end gets past the count, so a request made under an
    // inner hold survives until then and leads to one write.
    if (--m_sets.m_saveHolds == 0 && std::exchange(m_sets.m_saveWanted, false)) {
        m_sets.save();
    }
}
