/*
 * Shows the popups from which the user picks a brush icon or a texture: a grid of tiles that
 * scrolls by dragging, above a short menu. The base popup builds the frame and asks the derived
 * popup to fill the grid and the menu, so these virtual calls need a fully constructed object. A
 * tap on a tile or a menu entry goes to the brush editor controller, and the popup hides. Sizes
 * are scaled to the widget's monitor and set again on a scale change. Texture pictures are loaded
 * one at a time from the event loop, so the popup can appear before they are ready.
 */
#include "UI/Dialogs/BrushEditor/CustomBrushImageWidgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Base/QtText.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Image/Base/Image.h"
#include "UI/Dialogs/BrushEditor/BrushEditorController.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Panes/Brushes/BrushItemButton.h"
#include "UI/Panes/Brushes/BrushWindowsSupport.h"
#include "UI/Qt/DragScroll.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

using omString::IString;

namespace {

// A tap that moves further than this (scaled, x and y together) becomes a scroll.
constexpr int kTapSlop = 15;

QString pickerText(const char16_t* english) { return omStringToQString(brushEditorText(english)); }

}  // namespace

// ---- TpQBrushTexture -------------------------------------------------------------------------------------

TpQBrushTexture::TpQBrushTexture(const IString& textureId, QWidget* parent)
    : QPushButton(parent), m_textureId(textureId) {
    setFlat(true);
    setAutoFillBackground(true);
    setCheckable(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_AcceptTouchEvents);
    applySizes();
    // The tile filters its own events, so eventFilter sees a hover before the button does. No
    // picture is loaded here; the popup calls loadIcon later.
    installEventFilter(this);
}

void TpQBrushTexture::applySizes() {
    const int icon = scaleByWidgetDpi(40, this);
    const int side = scaleByWidgetDpi(kBrushTextureTileSize, this);
    setIconSize(QSize(icon, icon));
    setFixedSize(side, side);
}

// If no thumbnail can be had, the tile keeps the icon it already shows.
void TpQBrushTexture::loadIcon() {
    om::RefPtr<ilImage> thumbnail = TpBrushLibraryManager::instance().textureThumbnailImage(m_textureId, false);
    const QPixmap pixmap = brushImagePixmap(thumbnail.get(), 1.0);
    if (pixmap.isNull()) {
        return;
    }
    m_pixmap = pixmap;
    setIcon(QIcon(m_pixmap));
}

// A scale change renews the picture and the fixed size, then goes on to the button as usual.
bool TpQBrushTexture::event(QEvent* e) {
    if (e->type() == TpQScaleFactorChangedEvent::eventType()) {
        loadIcon();
        applySizes();
    }
    return QPushButton::event(e);
}

bool TpQBrushTexture::eventFilter(QObject* watched, QEvent* e) {
    // A drag passing over a tile does not light it up.
    if (watched == this && e->type() == QEvent::HoverEnter && QApplication::mouseButtons() != Qt::NoButton) {
        // On receiving a Leave, Qt drops the widget's under-mouse mark, which the hover look
        // depends on. The filter returns false, so the hover event itself still reaches the
        // button.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(this, &leave);
    }
    return false;
}

// The press, move and release handlers do not call QPushButton, so a tap does not toggle the check
// mark; selectTexture sets it. The left button starts a gesture that ends either as a tap or as a
// scroll.
void TpQBrushTexture::mousePressEvent(QMouseEvent* e) {
    Q_EMIT pressed();
    if (e->button() == Qt::LeftButton) {
        m_pressPoint = e->globalPosition().toPoint();
        m_gestureState = kPressed;
        m_haveLastY = false;
    }
}

void TpQBrushTexture::mouseMoveEvent(QMouseEvent* e) {
    // Exactly the left button must be held; a move with a second button down is ignored.
    if (e->buttons() != Qt::LeftButton) {
        return;
    }
    const QPoint p = e->globalPosition().toPoint();
    if (m_gestureState == kPressed) {
        // At scale 1, moving 10 across and 5 down gives 15 and is still a tap; 10 and 6 give 16
        // and start a drag. From then on the gesture cannot become a tap again.
        if (std::abs(p.x() - m_pressPoint.x()) + std::abs(p.y() - m_pressPoint.y()) > scaleByWidgetDpi(kTapSlop, this)) {
            m_gestureState = kDragging;
            setDown(true);
        }
    } else if (m_gestureState == kDragging) {
        // The first move after the drag begins only records the position, so the grid does not
        // jump by the distance already covered. Later moves send the difference from the one
        // before.
        if (m_haveLastY) {
            Q_EMIT scrollMove(p.y() - m_lastY);
        }
        m_lastY = p.y();
        m_haveLastY = true;
    }
}

void TpQBrushTexture::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        return;
    }
    // The state is copied and the tile put back to idle before a signal goes out, because the slot
    // for a selection hides the popup. A release without a press before it sends nothing.
    const int state = m_gestureState;
    m_haveLastY = false;
    m_gestureState = kIdle;
    setDown(false);
    if (state == kPressed) {
        Q_EMIT itemSelected(m_textureId);
    } else if (state == kDragging) {
        Q_EMIT scrollEnd();
    }
}

// ---- TpQCustomBrushImageWidge ------------------------------------------------------------------------------

TpQCustomBrushImageWidge::TpQCustomBrushImageWidge(QWidget* parent) : QWidget(parent, Qt::Popup) {
    // As a Qt popup the window closes on a click outside it. The transparent background leaves
    // only the frame inside visible.
    setAttribute(Qt::WA_TranslucentBackground);
}

int TpQCustomBrushImageWidge::scaled(int pixels) {
    return scaleByWidgetDpi(pixels, this);
}

// Builds the contents once; later calls return at once. It cannot run in this class's constructor,
// since fillGrid and fillMenu would not reach the derived class from there.
void TpQCustomBrushImageWidge::buildContents() {
    if (m_frame != nullptr) {
        return;
    }
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("customBrushImageFrame-win"));
    m_frameLayout = new QVBoxLayout(m_frame);
    m_frameLayout->setAlignment(Qt::AlignTop);
    // The layout holds the frame at its size hint, which applyStyle and rebuildGrid then copy to
    // the popup.
    m_frameLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_frameLayout->setSpacing(0);

    m_scrollArea = new QScrollArea(m_frame);
    m_scrollArea->setObjectName(QStringLiteral("customBrushImageScrollArea"));
    // Both bars are hidden, but the vertical one still holds the range and position that
    // scrollMove and scrollToItem work with.
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* tiles = new TpQDragFrame;
    tiles->setObjectName(QStringLiteral("customBrushImageWidget"));
    tiles->setGrabMouse(false);
    connect(tiles, &TpQDragFrame::dragToScroll, this, &TpQCustomBrushImageWidge::scrollMove);
    m_scrollArea->setWidget(tiles);
    m_frameLayout->addWidget(m_scrollArea);

    m_grid = new QGridLayout(tiles);
    m_grid->setSizeConstraint(QLayout::SetFixedSize);
    fillGrid();

    m_separator = new QWidget(m_frame);
    m_separator->setObjectName(QStringLiteral("customBrushSeperatorWidget"));
    m_frameLayout->addWidget(m_separator);
    // The layout takes ownership of the spacer; the pointer is kept so that applyStyle can resize
    // it.
    m_spacer = new QSpacerItem(1, scaled(4));
    m_frameLayout->addItem(m_spacer);

    m_menuList = new QListWidget(m_frame);
    m_menuList->setObjectName(QStringLiteral("customBrushImageListWidget"));
    m_menuList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_menuList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frameLayout->addWidget(m_menuList);
    fillMenu();
    connect(m_menuList, &QListWidget::itemPressed, this, &TpQCustomBrushImageWidge::onMenuItemClicked);

    // Comes last because applyStyle checks only the frame and then uses every other part, and
    // because the menu's height depends on its filled rows.
    applyStyle();
}

void TpQCustomBrushImageWidge::sizeScrollArea() {
    if (m_scrollArea == nullptr) {
        return;
    }
    const int columns = columnCount();
    const int spacing = scaled(itemSpacing());
    const int a = scaled(itemSize());
    // The 15 on each side matches the grid's left and right margins in applyStyle. With 4 columns
    // of 48 and a spacing of 8 at scale 1, the width is 3 * 8 + 4 * 48 + 30 = 246.
    const int width = (columns - 1) * spacing + columns * a + 2 * scaled(15);
    const int rows = visibleRows();
    int height = rows * a + (rows - 1) * spacing + scaled(15);
    // Half a row shows that more can be scrolled.
    if (rows > 4) {
        // With the same tile sizes, 5 rows give 240 + 32 + 15 = 287, less 24 = 263. Three rows
        // give 144 + 16 + 15 = 175 and are shown whole.
        height -= a / 2;
    }
    m_scrollArea->setFixedSize(width, height);
}

void TpQCustomBrushImageWidge::applyStyle() {
    if (m_frame == nullptr) {
        return;
    }
    m_frame->setStyleSheet(QStringLiteral("QFrame#customBrushImageFrame-win { \n   border-width: %1px; \n} \n")
                               .arg(scaled(1)));
    // Each arg call fills the lowest marker still open, so the order of the calls has to follow %1
    // to %5.
    m_menuList->setStyleSheet(
        QStringLiteral("QListWidget#customBrushImageListWidget { \n    font-size: %1px; \n    height: %2px; \n} \n"
                       "QListWidget::item#customBrushImageListWidget { \n    padding-left: %3px; \n"
                       "    padding-top: %4px; \n    padding-bottom: %5px; \n} \n")
            .arg(scaled(11))
            .arg(scaled(30))
            .arg(scaled(15))
            .arg(scaled(3))
            .arg(scaled(2)));
    m_frameLayout->setContentsMargins(0, scaled(15), 0, scaled(10));
    const int columns = columnCount();
    // The same width as in sizeScrollArea; change both together, or the separator and the menu no
    // longer line up with the grid.
    const int width = (columns - 1) * scaled(itemSpacing()) + columns * scaled(itemSize()) + 2 * scaled(15);
    m_separator->setFixedSize(width, scaled(1));
    // The height is that of the first row times the number of rows, so all entries are taken to be
    // equally high. It is measured after the style sheet is set, since the font and padding there
    // affect it.
    m_menuList->setFixedSize(width, m_menuList->sizeHintForRow(0) * m_menuList->count());
    m_grid->setHorizontalSpacing(scaled(itemSpacing()));
    m_grid->setVerticalSpacing(scaled(itemSpacing()));
    m_grid->setContentsMargins(scaled(15), 0, scaled(15), scaled(10));
    sizeScrollArea();
    m_spacer->changeSize(1, scaled(4));
    // Changing a spacer does not by itself tell the layout. Without this call the size hint read
    // next could still be the old one.
    m_frameLayout->invalidate();
    setFixedSize(m_frame->sizeHint());
}

void TpQCustomBrushImageWidge::showPopup() {
    // A menu choice hides the list as well as the popup, so the list has to be shown again here.
    if (m_menuList != nullptr) {
        m_menuList->show();
    }
    show();
    // Lets the popup appear before the call returns. Other queued work, such as the timers that
    // load texture pictures, may run during it too.
    QCoreApplication::processEvents();
}

void TpQCustomBrushImageWidge::scrollToItem(int index) {
    if (m_scrollArea == nullptr) {
        return;
    }
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    // A negative index means that no tile is chosen, and the grid goes back to its top.
    if (index < 0) {
        bar->setValue(bar->minimum());
        return;
    }
    // Only the row matters: index 9 with 4 columns is row 2. The tile's row is placed 5 scaled
    // pixels below the upper edge, as far as the bar's range allows.
    const QRect cell = m_grid->cellRect(index / columnCount(), 0);
    bar->setValue(cell.top() - scaled(5));
}

void TpQCustomBrushImageWidge::scrollMove(int deltaY) {
    if (m_scrollArea == nullptr) {
        return;
    }
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    // The content follows the pointer, so moving down lowers the value. At 40, a move of 60 down
    // would give -20 and stops at the minimum.
    bar->setValue(std::clamp(bar->value() - deltaY, bar->minimum(), bar->maximum()));
}

void TpQCustomBrushImageWidge::onMenuItemClicked(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    const int row = m_menuList->row(item);
    // The popup is gone before the entry runs, because an entry such as the icon import goes on to
    // ask for a file.
    m_menuList->hide();
    hide();
    onMenuItem(row);
}

bool TpQCustomBrushImageWidge::event(QEvent* e) {
    if (e->type() == TpQScaleFactorChangedEvent::eventType()) {
        applyStyle();
    }
    return QWidget::event(e);
}

// The signal is sent however the popup was hidden: by a choice, a menu entry or a click outside.
void TpQCustomBrushImageWidge::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    Q_EMIT widgetHidden();
}

// ---- TpQCustomBrushIconWidget ------------------------------------------------------------------------------

TpQCustomBrushIconWidget::TpQCustomBrushIconWidget(QWidget* parent) : TpQCustomBrushImageWidge(parent) {}

void TpQCustomBrushIconWidget::fillGrid() {
    std::vector<IString> ids, names;
    TpBrushLibraryManager::instance().iconList(ids, names, true);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto* tile = new TpQBrushItemButton(this);
        tile->makeIconItem(ids[i]);
        tile->loadIconIfNeeded();
        // Tiles fill the grid row by row in list order. selectBrushIcon and scrollToItem depend on
        // this, as they treat the position in the layout as the tile's index.
        grid()->addWidget(tile, int(i) / columnCount(), int(i) % columnCount());
        // These connections are matched by text at run time, so the signatures, including the
        // namespace, must stay exactly as the signals and slots are declared. A mismatch still
        // compiles but leaves the tile unconnected.
        connect(tile, SIGNAL(ScrollMove(int)), this, SLOT(scrollMove(int)));
        connect(tile, SIGNAL(ItemSelected(omString::IString)), this, SLOT(onSelectIcon(omString::IString)));
    }
}

void TpQCustomBrushIconWidget::fillMenu() {
    // The order of the entries is the row number that onMenuItem switches on; change both
    // together.
    for (const char16_t* entry : {u"Use shape as icon", u"Import...", u"Reset to default"}) {
        menuList()->addItem(pickerText(entry));
    }
}

void TpQCustomBrushIconWidget::onMenuItem(int row) {
    TpQBrushEditorDialogController& controller = TpQBrushEditorDialogController::instance();
    switch (row) {
        case 0:
            controller.useTextureAsIcon();
            break;
        case 1:
            controller.importIconImage();
            break;
        case 2:
            controller.resetIcon();
            break;
        default:
            break;
    }
}

void TpQCustomBrushIconWidget::onSelectIcon(omString::IString iconId) {
    TpQBrushEditorDialogController::instance().setIcon(iconId);
    hide();
}

void TpQCustomBrushIconWidget::selectBrushIcon(BrushPreset* preset) {
    if (preset == nullptr || grid() == nullptr) {
        return;
    }
    // The index stays -1 when the brush uses its texture as icon or its icon is not in the grid.
    // Then no tile is checked and the grid scrolls to the top.
    int index = -1;
    QAbstractButton* chosen = nullptr;
    if (!preset->getUseTextureIcon()) {
        const IString icon = preset->thumbnail();
        for (int i = 0; i < grid()->count(); ++i) {
            auto* tile = dynamic_cast<TpQBrushItemButton*>(grid()->itemAt(i)->widget());
            if (tile != nullptr && tile->iconId().compareNoCase(icon) == 0) {
                chosen = tile;
                index = i;
                break;
            }
        }
    }
    if (chosen != m_checkedItem) {
        if (m_checkedItem != nullptr) {
            m_checkedItem->setChecked(false);
            // The popup can vanish under the pointer, so the old tile may still be marked as
            // hovered. Clearing the mark and repainting keeps it from looking lit when the popup
            // is shown again.
            m_checkedItem->setAttribute(Qt::WA_UnderMouse, false);
            m_checkedItem->update();
        }
        if (chosen != nullptr) {
            chosen->setChecked(true);
        }
        m_checkedItem = chosen;
    }
    scrollToItem(index);
    if (QListWidgetItem* useShape = menuList() != nullptr ? menuList()->item(0) : nullptr) {
        std::int32_t kind = 0;
        const bool hasTexture = preset->findTextureImage(kind, false) != nullptr;
        // The first entry is enabled only while the brush has a texture image, the same condition
        // that useTextureAsIcon tests. The other flags of the entry are kept.
        useShape->setFlags(hasTexture ? useShape->flags() | Qt::ItemIsEnabled : useShape->flags() & ~Qt::ItemIsEnabled);
    }
}

// ---- TpQCustomBrushTextureWidget ---------------------------------------------------------------------------

TpQCustomBrushTextureWidget::TpQCustomBrushTextureWidget(QWidget* parent) : TpQCustomBrushImageWidge(parent) {}

int TpQCustomBrushTextureWidget::visibleRows() const {
    // Rounds up to whole rows: 9 tiles in 4 columns give (9 + 3) / 4 = 3. The answer is at most 5,
    // and also 5 when there are no tiles, so an empty popup keeps its full height.
    const int rows = (m_tileCount + columnCount() - 1) / columnCount();
    return m_tileCount > 0 && rows < 5 ? rows : 5;
}

void TpQCustomBrushTextureWidget::setTextureKind(int kind) {
    if (kind == m_textureKind) {
        return;
    }
    m_textureKind = kind;
    // Before the contents are built there is no grid, and only the kind is stored.
    rebuildGrid(true);
}

void TpQCustomBrushTextureWidget::rebuildGrid(bool resize) {
    QGridLayout* tiles = grid();
    if (tiles == nullptr) {
        return;
    }
    m_tileCount = 0;
    // Cleared before the tiles go, so that selectTexture never reaches a tile that has been
    // deleted.
    m_checkedTile = nullptr;
    while (QLayoutItem* item = tiles->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater frees the tile only when the event loop runs again, so it is hidden now
            // and does not stay visible among the new ones. takeAt hands over the layout item,
            // which is deleted separately from its widget.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Any kind other than 1 or 2 leaves the grid empty.
    if (m_textureKind != 1 && m_textureKind != 2) {
        return;
    }
    std::vector<IString> ids, names;
    TpBrushLibraryManager::instance().textureList(ids, names, m_textureKind);
    m_tileCount = int(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto* tile = new TpQBrushTexture(ids[i], this);
        tiles->addWidget(tile, int(i) / columnCount(), int(i) % columnCount());
        connect(tile, &TpQBrushTexture::scrollMove, this, &TpQCustomBrushImageWidge::scrollMove);
        connect(tile, &TpQBrushTexture::itemSelected, this, &TpQCustomBrushTextureWidget::onSelectTexture);
    }
    // The loading starts from the event loop, after this function has finished, so a long list
    // does not hold up the popup.
    QTimer::singleShot(0, this, &TpQCustomBrushTextureWidget::loadTextures);
    if (resize) {
        // Lifts the fixed size set for the previous kind: the first call raises both limits to the
        // maximum, the second lowers the minimum again. The popup can then shrink as well as grow.
        setFixedSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setMinimumSize(0, 0);
        sizeScrollArea();
        if (menuList() != nullptr) {
            // A hidden widget does not count in a layout's size hint, so a menu hidden by an
            // earlier choice must be visible before the popup is measured.
            menuList()->show();
        }
        updateGeometry();
        if (frame() != nullptr) {
            frame()->layout()->invalidate();
            setFixedSize(frame()->sizeHint());
        }
    }
}

void TpQCustomBrushTextureWidget::loadTextures() {
    if (grid() != nullptr) {
        m_loadIndex = 0;
        loadTexture();
    }
}

// Loads one tile and queues itself for the next, so input and painting get their turn in between.
// The index is checked against the grid at each call because the grid may have been rebuilt
// meanwhile; -1 means that no loading is under way.
void TpQCustomBrushTextureWidget::loadTexture() {
    if (grid() != nullptr && m_loadIndex >= 0 && m_loadIndex < grid()->count()) {
        if (auto* tile = qobject_cast<TpQBrushTexture*>(grid()->itemAt(m_loadIndex)->widget())) {
            tile->loadIcon();
        }
        ++m_loadIndex;
        if (m_loadIndex < grid()->count()) {
            QTimer::singleShot(0, this, &TpQCustomBrushTextureWidget::loadTexture);
            return;
        }
    }
    m_loadIndex = -1;
}

void TpQCustomBrushTextureWidget::fillMenu() {
    menuList()->addItem(pickerText(u"Reset to default"));
}

void TpQCustomBrushTextureWidget::onMenuItem(int row) {
    if (row == 0) {
        // The kind tells the controller which of the brush's two textures to reset.
        TpQBrushEditorDialogController::instance().resetTexture(m_textureKind);
    }
}

void TpQCustomBrushTextureWidget::onSelectTexture(const omString::IString& textureId) {
    TpQBrushEditorDialogController::instance().chooseLibraryTexture(m_textureKind, textureId);
    hide();
}

void TpQCustomBrushTextureWidget::selectTexture(const omString::IString& textureId) {
    // An empty id leaves the check mark and the scroll position as they are. An id that is not in
    // the grid clears the check mark and scrolls to the top. Upper and lower case are treated as
    // equal.
    if (textureId.isEmpty() || grid() == nullptr) {
        return;
    }
    int index = -1;
    TpQBrushTexture* chosen = nullptr;
    for (int i = 0; i < grid()->count(); ++i) {
        auto* tile = qobject_cast<TpQBrushTexture*>(grid()->itemAt(i)->widget());
        if (tile != nullptr && tile->textureId().compareNoCase(textureId) == 0) {
            chosen = tile;
            index = i;
            break;
        }
    }
    if (chosen != m_checkedTile) {
        if (m_checkedTile != nullptr) {
            m_checkedTile->setChecked(false);
        }
        if (chosen != nullptr) {
            chosen->setChecked(true);
            // The chosen tile gets its picture right away, without waiting for its turn in
            // loadTexture, since it is the one scrolled into view.
            chosen->loadIcon();
        }
        m_checkedTile = chosen;
    }
    scrollToItem(index);
}
