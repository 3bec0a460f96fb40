#pragma once
// A custom colour set: a named, localizable collection of palettes (twelve, or more when a file
// held more) with one current palette, and the reader and writer of the colour-set files that share
// one JSON format: "userColors.json" (an array of sets), ".qecolors" exports and the built-in sets
// (one set object each).
//
// A set's Qt parent is the colour-set list (TpCustomColorSets): every change of its palettes and of
// its current palette makes the list save. Main thread only.

#include <QtCore/QList>
#include <QtCore/QString>

#include "Brushes/Presets/TpPresetLocalization.h"
#include "Colors/Model/CustomColorPalette.h"

class TpCustomColorSets;

class TpCustomColorSet : public TpPresetLocalization {
    Q_OBJECT
    Q_PROPERTY(QList<TpCustomColorPalette*> palettes READ palettes NOTIFY palettesChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(TpCustomColorPalette* currentPalette READ currentPalette NOTIFY currentPaletteChanged)

public:
    static constexpr int kPaletteCount = 12;

    // Twelve empty palettes, palette 0 current. parent: the colour-set list (any other parent gets
    // no save connection).
    explicit TpCustomColorSet(QObject* parent = nullptr);
    ~TpCustomColorSet() override;

    QList<TpCustomColorPalette*> palettes() const { return m_palettes; }
    // Deletes the palettes held, takes the new ones (the set becomes their parent), makes palette 0
    // current, then emits palettesChanged and currentIndexChanged.
    void setPalettes(const QList<TpCustomColorPalette*>& palettes);
    // Puts palette in place of the one at index (deleted) and makes it current; nothing for an index
    // outside the list.
    void replacePalette(int index, TpCustomColorPalette* palette);

    int currentIndex() const { return m_currentIndex; }
    // Not range-checked; emits currentIndexChanged (and currentPaletteChanged) when it changes.
    void setCurrentIndex(int index);
    // The palette at the current index, null outside the list.
    TpCustomColorPalette* currentPalette() const;

signals:
    void palettesChanged();
    void currentIndexChanged();
    void currentPaletteChanged();

private:
    QList<TpCustomColorPalette*> m_palettes;
    int m_currentIndex = 0;
};

// The process-wide reader and writer of colour-set files. Warnings go to "colors.custom.set.io".
//
// Files are read whole and refused before parsing when they are not regular files or are larger
// than 64 MiB ("userColors.json") or 16 MiB (any other file). A set is refused as a whole when its
// "version" is not the integer 1, its "colorsets" is missing or empty or holds an empty entry, or it
// is beyond the bounds no real file nears: more than 64 palettes, 4096 colours in a palette, 4096
// characters in a name or 64 localized names. An array root holds at most 10000 sets.
class TpCustomColorSetIO {
public:
    static TpCustomColorSetIO& instance();

    // Reads the set or sets of the file and hands each to list->appendSet. True when the whole file
    // was read (an empty array included), and when a read is already running. A refused set is
    // deleted; the sets before it stay in the list and the rest of the file is not read.
    bool read(TpCustomColorSets* list, const QString& path);
    // Every set of the list as one array, or one set as an object (an export). The file is replaced
    // only when the whole text was written. While a read runs they write nothing and answer true.
    bool writeSets(const TpCustomColorSets* list, const QString& path);
    bool writeSet(const TpCustomColorSet* set, const QString& path);

    // The per-user data folder, "/", "userColors.json".
    QString userColorsFilePath() const;

    bool isBusy() const { return m_busy; }

private:
    TpCustomColorSetIO() = default;

    bool readFile(TpCustomColorSets* list, const QString& path);
    bool write(const QByteArray& text, const QString& path);

    bool m_busy = false;
};
