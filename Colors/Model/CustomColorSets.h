#pragma once
// The user's custom colours: the ordered list of colour sets with the current one (kept in the user
// preference "Current Color Set"), kept on disk in "userColors.json" and filled from the three
// built-in sets on a first start.
//
// Every change made here ends with save(), and every set saves the list when its palettes or its
// current palette change. Main thread only. Warnings go to "color.custom.sets".

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QColor>

#include "Colors/Model/CustomColorPalette.h"
#include "Colors/Model/CustomColorSet.h"

class TpCustomColorSets : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<TpCustomColorSet*> list READ list NOTIFY listChanged)
    Q_PROPERTY(TpCustomColorSet* currentSet READ currentSet NOTIFY currentSetChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool isCurrentFirst READ isCurrentFirst NOTIFY isCurrentFirstChanged)
    Q_PROPERTY(bool isCurrentLast READ isCurrentLast NOTIFY isCurrentLastChanged)

public:
    // The built-in sets, read in this order on a first start.
    static constexpr const char* kBuiltInSets[] = {":/colors/Preset_Basic.qecolors", ":/colors/Preset_Greys.qecolors",
                                                   ":/colors/Preset_Variety.qecolors"};

    // The one list, empty until load().
    static TpCustomColorSets* instance();

    // A new set named name with copies of at most twelve of the palettes (each named in the current
    // language, with the source's localized names and colours), filled up to twelve with empty ones;
    // appended and saved. The current set stays.
    Q_INVOKABLE TpCustomColorSet* createColorSet(QString name = QString(),
                                                 QList<TpCustomColorPalette*> palettes = {});
    // A new set named name (also its localized name in the current language) whose palette at
    // paletteIndex holds colors and is current; null and nothing made for an index outside 0 to 11.
    Q_INVOKABLE TpCustomColorSet* createColorSetAndPalette(QString name, int paletteIndex, QList<QColor> colors);
    // A copy of the set at setIndex appended at the end; null for an index outside the list.
    Q_INVOKABLE TpCustomColorSet* duplicateColorSet(int setIndex);
    // The colours of one palette of one set replaced; nothing for an index outside the lists.
    Q_INVOKABLE void replaceColorSetPalette(int setIndex, int paletteIndex, QList<QColor> colors);
    // Removes the set (deleted later); the list is never left empty: the last set gives way to a
    // new unnamed one.
    Q_INVOKABLE void destroyColorSet(int index);
    // Exchanges two sets, each index clamped into the list; the current index stays as it is.
    Q_INVOKABLE void swapSets(int index1, int index2);

    QList<TpCustomColorSet*> list() const { return m_sets; }
    TpCustomColorSet* currentSet() const;
    int currentIndex() const { return m_currentIndex; }
    // Stores a new index (not range-checked) and emits the index signals; an equal one does nothing.
    void setCurrentIndex(int index);
    bool isCurrentFirst() const { return m_currentIndex == 0; }
    bool isCurrentLast() const { return m_currentIndex == m_sets.size() - 1; }

    // Fills the list from "userColors.json", or on a first start from the built-in sets (then
    // writes the file); then converts old editor colour presets once. False when a file could not
    // be read in full; an unreadable "userColors.json" is then moved aside (its name followed by
    // ".unreadable-" and the time) before anything can be saved over it. Once read, the list stays
    // as it is until clear(): a further call does nothing and answers true.
    bool load();
    // Writes every set to "userColors.json" (nothing while a file is being read or saves are held).
    Q_SLOT void save();
    // Back to the built-in sets: clears the list, deletes "userColors.json" and loads again.
    void reset();
    // Appends a set (the list becomes its parent), signals and saves; answers the set.
    TpCustomColorSet* appendSet(TpCustomColorSet* set);
    // Deletes every set at once, after the list has announced itself empty.
    void clear();

    // Holds the list's saves while it lives and saves once at its end when one was asked for.
    class DeferredSave {
    public:
        explicit DeferredSave(TpCustomColorSets& sets);
        ~DeferredSave();
        DeferredSave(const DeferredSave&) = delete;
        DeferredSave& operator=(const DeferredSave&) = delete;

    private:
        TpCustomColorSets& m_sets;
    };

signals:
    void listChanged();
    void currentSetChanged();
    void currentIndexChanged();
    void isCurrentFirstChanged();
    void isCurrentLastChanged();
    void itemAdded(int index);

private:
    TpCustomColorSets();

    void emitIndexSignals();
    // Moves an unreadable user-colours file aside; false when that failed (saves are then held for
    // the rest of the run, so the file is never overwritten).
    bool setAsideUnreadableFile(const QString& path);

    QList<TpCustomColorSet*> m_sets;
    int& m_currentIndex;
    int m_saveHolds = 0;
    bool m_saveWanted = false;
    bool m_savesRefused = false;
    bool m_loaded = false;
};
