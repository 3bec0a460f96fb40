#pragma once
// The brush editor's two picker popups: a frameless popup with a scrollable grid of image tiles above a
// short menu (TpQCustomBrushImageWidge), the icon picker over the brush library's icons
// (TpQCustomBrushIconWidget) and the texture picker over its textures of one kind
// (TpQCustomBrushTextureWidget), whose tiles (TpQBrushTexture) tell a tap from a drag and load their
// thumbnails one per turn of the event loop. Choices go to the brush editor's controller. Main thread.

#include <QPixmap>
#include <QPoint>
#include <QPushButton>
#include <QWidget>

#include <cstdint>

#include "Base/String.h"

class BrushPreset;
class QAbstractButton;
class QFrame;
class QGridLayout;
class QListWidget;
class QListWidgetItem;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class TpQBrushEditorDialogController;

// The texture tile's side, in design pixels: the tile and the picker's grid share it.
inline constexpr int kBrushTextureTileSize = 44;

class TpQBrushTexture : public QPushButton {
    Q_OBJECT
public:
    enum GestureState : int { kIdle = 0, kPressed = 1, kDragging = 2 };

    TpQBrushTexture(const omString::IString& textureId, QWidget* parent = nullptr);

    // The library's thumbnail of the texture as the tile's icon; nothing when the library has none.
    void loadIcon();
    const omString::IString& textureId() const { return m_textureId; }
    const QPixmap& pixmap() const { return m_pixmap; }
    int gestureState() const { return m_gestureState; }

signals:
    void itemSelected(const omString::IString& textureId);
    void scrollMove(int deltaY);
    void scrollEnd();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void applySizes();

    omString::IString m_textureId;
    QPixmap m_pixmap;
    int m_gestureState = kIdle;
    int m_lastY = 0;
    bool m_haveLastY = false;
    QPoint m_pressPoint;
};

class TpQCustomBrushImageWidge : public QWidget {
    Q_OBJECT
public:
    explicit TpQCustomBrushImageWidge(QWidget* parent = nullptr);

    // Builds the frame, the scroll area with its grid, the separator and the menu; once.
    void buildContents();
    // Shows the menu and the popup and lets the pending events run once.
    void showPopup();
    // -1 scrolls to the top; otherwise to the top of the grid row of the tile index, less 5 scaled.
    void scrollToItem(int index);

    virtual void fillGrid() = 0;
    virtual void fillMenu() = 0;
    virtual void onMenuItem(int row) = 0;
    virtual int visibleRows() const { return 5; }
    virtual int columnCount() const { return 5; }
    virtual int itemSize() const = 0;
    virtual int itemSpacing() const { return 5; }

    QScrollArea* scrollArea() const { return m_scrollArea; }
    QGridLayout* grid() const { return m_grid; }
    QListWidget* menuList() const { return m_menuList; }
    QFrame* frame() const { return m_frame; }

public slots:
    void scrollMove(int deltaY);
    void onMenuItemClicked(QListWidgetItem* item);

signals:
    void widgetHidden();

protected:
    bool event(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    // The frame's, menu's, grid's and scroll area's scaled sizes.
    void applyStyle();
    // The scroll area's fixed size for the visible rows.
    void sizeScrollArea();
    int scaled(int pixels);

private:
    QScrollArea* m_scrollArea = nullptr;
    QGridLayout* m_grid = nullptr;
    QListWidget* m_menuList = nullptr;
    QFrame* m_frame = nullptr;
    QVBoxLayout* m_frameLayout = nullptr;
    QWidget* m_separator = nullptr;
    QSpacerItem* m_spacer = nullptr;
};

class TpQCustomBrushIconWidget : public TpQCustomBrushImageWidge {
    Q_OBJECT
public:
    explicit TpQCustomBrushIconWidget(QWidget* parent = nullptr);

    // Marks the tile of the brush's icon (none when the brush shows its texture) and enables "Use shape
    // as icon" only for a brush with a texture image.
    void selectBrushIcon(BrushPreset* preset);
    QAbstractButton* checkedItem() const { return m_checkedItem; }

    void fillGrid() override;
    void fillMenu() override;
    void onMenuItem(int row) override;
    int itemSize() const override { return 40; }

public slots:
    void onSelectIcon(omString::IString iconId);

private:
    QAbstractButton* m_checkedItem = nullptr;
};

class TpQCustomBrushTextureWidget : public TpQCustomBrushImageWidge {
    Q_OBJECT
public:
    explicit TpQCustomBrushTextureWidget(QWidget* parent = nullptr);

    // Another kind rebuilds the grid with a new size; the same kind changes nothing.
    void setTextureKind(int kind);
    int textureKind() const { return m_textureKind; }
    // Marks the tile of the texture (without regard to letter case) and loads its image at once.
    void selectTexture(const omString::IString& textureId);
    QAbstractButton* checkedTile() const { return m_checkedTile; }
    int tileCount() const { return m_tileCount; }
    int loadIndex() const { return m_loadIndex; }

    void fillGrid() override { rebuildGrid(false); }
    void fillMenu() override;
    void onMenuItem(int row) override;
    int itemSize() const override { return kBrushTextureTileSize; }
    int itemSpacing() const override { return 3; }
    int visibleRows() const override;

public slots:
    void loadTextures();
    void loadTexture();
    void onSelectTexture(const omString::IString& textureId);

private:
    void rebuildGrid(bool resize);

    int m_textureKind = 0;
    QAbstractButton* m_checkedTile = nullptr;
    int m_loadIndex = -1;
    int m_tileCount = 0;
};
