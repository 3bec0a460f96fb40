/*
 * Stores a palette's colours in a Qt list model and keeps two things derived from them in step:
 * the count of fully transparent colours and the preview tiles. An edit called on the palette goes
 * to the model, which announces the row change, refreshes tiles and count and emits its change
 * signals. Tiles and count are stored, not worked out when asked for, so a new way of editing the
 * list has to update both.
 */
#include "Colors/Model/CustomColorPalette.h"

#include <algorithm>

#include "Colors/Model/CustomColorSet.h"

// ---- TpCustomColorModel -----------------------------------------------------------------------------

TpCustomColorModel::TpCustomColorModel(QObject* parent) : QAbstractListModel(parent) { updateTileColors(); }

TpCustomColorModel::~TpCustomColorModel() = default;

int TpCustomColorModel::rowCount(const QModelIndex&) const { return colorCount(); }

QVariant TpCustomColorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_colors.size()) {
        return QVariant();
    }
    // Views give these roles values of other types (a colour there breaks item views and Qt's model
    // checks); every other role answers the colour.
    if (role == Qt::FontRole || role == Qt::TextAlignmentRole || role == Qt::CheckStateRole ||
        role == Qt::SizeHintRole) {
        return QVariant();
    }
    return QVariant::fromValue(m_colors.at(index.row()));
}

QHash<int, QByteArray> TpCustomColorModel::roleNames() const {
    // Only this role has a name, so QML delegates read the colour as "color"; the base class's
    // names, such as "display", are not included.
    static const QHash<int, QByteArray> roles{{kColorRole, QByteArrayLiteral("color")}};
    return roles;
}

void TpCustomColorModel::addColor(const QColor& color) { insertColorAt(colorCount(), color); }

void TpCustomColorModel::insertColorAt(int index, const QColor& color) {
    // Invokable from the pages: a position outside the list goes to the nearer end.
    index = std::clamp(index, 0, colorCount());
    // The clamped range includes colorCount() itself, which appends: with three colours, 7 becomes
    // 3 and -2 becomes 0. The list may change only between the begin and end calls, by which
    // attached views follow the rows.
    beginInsertRows(QModelIndex(), index, index);
    m_colors.insert(index, color);
    endInsertRows();
    // alpha() is the 8-bit value, so a floating-point alpha of 0.001 counts as fully transparent
    // too.
    if (color.alpha() == 0) {
        ++m_transparentCount;
        emit hasTransparentColorChanged();
    }
    updateTileColors();
    emit canAddColorChanged();
}

void TpCustomColorModel::removeColorAt(int index) {
    if (index < 0 || index >= colorCount()) {
        return;
    }
    // Looked at before removeAt, after which the colour can no longer be asked for its alpha.
    if (m_colors.at(index).alpha() == 0) {
        --m_transparentCount;
        emit hasTransparentColorChanged();
    }
    beginRemoveRows(QModelIndex(), index, index);
    m_colors.removeAt(index);
    endRemoveRows();
    updateTileColors();
    emit canAddColorChanged();
}

void TpCustomColorModel::setColorAt(int index, const QColor& color) {
    if (index < 0 || index >= colorCount()) {
        return;
    }
    const bool wasTransparent = m_colors.at(index).alpha() == 0;
    m_colors[index] = color;
    // The parameter index hides the model's index() method, hence this->. The empty role list in
    // dataChanged tells views that every role may have changed.
    const QModelIndex changed = this->index(index);
    emit dataChanged(changed, changed, {});
    updateTileColors();
    const bool isTransparent = color.alpha() == 0;
    if (wasTransparent) {
        --m_transparentCount;
    }
    if (isTransparent) {
        ++m_transparentCount;
    }
    // Replacing one transparent colour by another takes one off and adds one, so the count stays,
    // yet the signal is still sent.
    if (wasTransparent || isTransparent) {
        emit hasTransparentColorChanged();
    }
}

QColor TpCustomColorModel::colorAt(int index) const {
    return index >= 0 && index < colorCount() ? m_colors.at(index) : QColor();
}

void TpCustomColorModel::setColors(const QList<QColor>& colors) {
    beginResetModel();
    m_colors = colors;
    endResetModel();
    updateTileColors();
    m_transparentCount = static_cast<int>(
        std::count_if(m_colors.cbegin(), m_colors.cend(), [](const QColor& c) { return c.alpha() == 0; }));
    emit hasTransparentColorChanged();
    emit canAddColorChanged();
}

void TpCustomColorModel::updateTileColors() {
    // mid() gives what there is when the list is shorter: two colours are followed by seven white
    // tiles, and of sixty the first nine are taken.
    m_tileColors = m_colors.mid(0, kTileCount);
    while (m_tileColors.size() < kTileCount) {
        m_tileColors.append(QColor(Qt::white));
    }
    emit tileColorsChanged();
}

// ---- TpCustomColorPalette ---------------------------------------------------------------------------

TpCustomColorPalette::TpCustomColorPalette(QObject* parent)
    : TpPresetLocalization(parent), m_model(new TpCustomColorModel(this)) {
    connect(m_model, &TpCustomColorModel::canAddColorChanged, this, &TpCustomColorPalette::canAddColorChanged);
    connect(m_model, &TpCustomColorModel::tileColorsChanged, this, &TpCustomColorPalette::tileColorsChanged);
    connect(m_model, &TpCustomColorModel::hasTransparentColorChanged, this,
            &TpCustomColorPalette::hasTransparentColorChanged);
    // The parent is examined just here, so a palette moved to a set later gets no connections from
    // this class. An edit emits one of these model signals, so the set signals once for it and not
    // again for the tiles or flags.
    if (auto* set = qobject_cast<TpCustomColorSet*>(parent)) {
        connect(m_model, &QAbstractItemModel::rowsInserted, set, &TpCustomColorSet::palettesChanged);
        connect(m_model, &QAbstractItemModel::rowsRemoved, set, &TpCustomColorSet::palettesChanged);
        connect(m_model, &QAbstractItemModel::rowsMoved, set, &TpCustomColorSet::palettesChanged);
        connect(m_model, &QAbstractItemModel::modelReset, set, &TpCustomColorSet::palettesChanged);
        connect(m_model, &QAbstractItemModel::dataChanged, set, &TpCustomColorSet::palettesChanged);
    }
}

TpCustomColorPalette::~TpCustomColorPalette() = default;

void TpCustomColorPalette::addColor(QColor color) { m_model->addColor(color); }
void TpCustomColorPalette::insertColorAt(int index, QColor color) { m_model->insertColorAt(index, color); }
void TpCustomColorPalette::removeColorAt(int index) { m_model->removeColorAt(index); }
void TpCustomColorPalette::setColorAt(int index, QColor color) { m_model->setColorAt(index, color); }
QColor TpCustomColorPalette::colorAt(int index) const { return m_model->colorAt(index); }
int TpCustomColorPalette::colorCount() const { return m_model->colorCount(); }
void TpCustomColorPalette::setColors(const QList<QColor>& colors) { m_model->setColors(colors); }
// The reference is to the model's own list, so it shows later edits and must not outlive the
// palette; tileColors() hands out a copy instead.
const QList<QColor>& TpCustomColorPalette::colorList() const { return m_model->colorList(); }
QList<QColor> TpCustomColorPalette::tileColors() const { return m_model->tileColors(); }
bool TpCustomColorPalette::canAddColor() const { return m_model->canAddColor(); }
bool TpCustomColorPalette::hasTransparentColor() const { return m_model->hasTransparentColor(); }
