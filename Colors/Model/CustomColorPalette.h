#pragma once
// One named palette of a custom colour set: its colours as a list model (one row per colour, the
// role "color") for the large palette view, the nine tile colours of its three-by-three preview, and
// whether another colour fits and whether one is fully transparent.
//
// The palette owns its model and forwards every edit to it; the model's signals are re-emitted by
// the palette. A palette's Qt parent is the TpCustomColorSet that holds it: every edit makes that
// set emit palettesChanged, through which the colour-set list saves. Main thread only.

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtGui/QColor>

#include "Brushes/Presets/TpPresetLocalization.h"

class TpCustomColorModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The role of every row's colour: Qt::UserRole + 1, named "color".
    static constexpr int kColorRole = Qt::UserRole + 1;
    // The colours a palette takes through the user interface; callers ask canAddColor first.
    static constexpr int kCapacity = 60;
    static constexpr int kTileCount = 9;

    // No colours and nine white tiles.
    explicit TpCustomColorModel(QObject* parent = nullptr);
    ~TpCustomColorModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The row's colour for any role but the font, alignment, check-state and size-hint roles, whose
    // values have types of their own; an empty value outside the list.
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The operations of the palette (TpCustomColorPalette documents them).
    void addColor(const QColor& color);
    void insertColorAt(int index, const QColor& color);
    void removeColorAt(int index);
    void setColorAt(int index, const QColor& color);
    QColor colorAt(int index) const;
    int colorCount() const { return static_cast<int>(m_colors.size()); }
    void setColors(const QList<QColor>& colors);
    const QList<QColor>& colorList() const { return m_colors; }

    const QList<QColor>& tileColors() const { return m_tileColors; }
    bool canAddColor() const { return m_colors.size() < kCapacity; }
    bool hasTransparentColor() const { return m_transparentCount > 0; }

signals:
    void canAddColorChanged();
    void hasTransparentColorChanged();
    void tileColorsChanged();

private:
    // The first nine colours, opaque white for the rest; emits tileColorsChanged.
    void updateTileColors();

    QList<QColor> m_colors;
    QList<QColor> m_tileColors;
    int m_transparentCount = 0;
};

class TpCustomColorPalette : public TpPresetLocalization {
    Q_OBJECT
    Q_PROPERTY(TpCustomColorModel* colors READ colors CONSTANT)
    Q_PROPERTY(QList<QColor> tileColors READ tileColors NOTIFY tileColorsChanged)
    Q_PROPERTY(bool canAddColor READ canAddColor NOTIFY canAddColorChanged)
    Q_PROPERTY(bool hasTransparentColor READ hasTransparentColor NOTIFY hasTransparentColorChanged)

public:
    // parent: the set that holds the palette (any other parent gets no save connection).
    explicit TpCustomColorPalette(QObject* parent = nullptr);
    ~TpCustomColorPalette() override;

    // Appends the colour (the limit of 60 is the callers' to keep).
    Q_INVOKABLE void addColor(QColor color);
    // Inserts before index; an index outside 0 to colorCount() is brought into that range.
    Q_INVOKABLE void insertColorAt(int index, QColor color);
    // Nothing for an index outside the list.
    Q_INVOKABLE void removeColorAt(int index);
    Q_INVOKABLE void setColorAt(int index, QColor color);
    // An invalid colour outside the list.
    Q_INVOKABLE QColor colorAt(int index) const;
    Q_INVOKABLE int colorCount() const;

    // Every colour replaced at once (a model reset).
    void setColors(const QList<QColor>& colors);
    const QList<QColor>& colorList() const;

    TpCustomColorModel* colors() const { return m_model; }
    QList<QColor> tileColors() const;
    bool canAddColor() const;
    bool hasTransparentColor() const;

signals:
    void canAddColorChanged();
    void hasTransparentColorChanged();
    void tileColorsChanged();

private:
    TpCustomColorModel* m_model;
};
