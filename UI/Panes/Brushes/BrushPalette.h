#pragma once
// The brush palette: a narrow tool window (window 0 of the Qt window manager) that shows the brushes of
// the set pinned to it as a grid one or two buttons wide, under a title strip whose two buttons toggle
// the brush editor and the brush library; and its process-wide controller, through which the rest of the
// program selects brushes, moves dropped brushes between sets and has the palette rebuilt. Main thread.

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Base/CallbackList.h"
#include "UI/Qt/BrushPaletteSeams.h"
#include "UI/Qt/GroupBase.h"
#include "UI/Qt/QtWindowController.h"
#include "UI/Qt/VerticalResizableWindow.h"

class TpQIconButton;
class TpQScrollArea;

// The palette's grid of brush buttons.
class TpQPaletteBrushGroup : public TpQGroupBase {
    Q_OBJECT
public:
    TpQPaletteBrushGroup(int columns, QWidget* parent = nullptr);
    ~TpQPaletteBrushGroup() override;

    void setColumns(int columns) { m_columns = columns; }
    void setSetName(const omString::IString& name) { m_name = name; }
    void setGrid(QGridLayout* grid) { m_grid = grid; }
    void addItem(TpQBrushItem* item) { m_items.append(item); }
    // Item i to row i / columns, column i mod columns, its icon loaded, its position i; sorted by order
    // index first when asked.
    void layoutGrid(bool sort);

    void afterDragHook() override { layoutGrid(false), update(); }
    void beforeAnimationHook() override { layoutGrid(false); }
    // Inside the grid the palette's viewport decides, elsewhere anywhere in the palette below its title.
    bool isDropTarget(QPoint screenPos) override;

signals:
    void visibleForReorder(bool& ret, QPoint screenPos);
};

class TpBrushPalette : public TpQVerticalResizableWindow {
    Q_OBJECT
public:
    TpBrushPalette();
    ~TpBrushPalette() override;

    // Deletes the old content and builds the title strip, the scroll area and the grid of the pinned set.
    void buildContent();
    void adjustSizes();
    // Checks the brush's button (reasons as TpQGroupBase::selectItem).
    void markBrush(int brushId, int flags);
    int columns() const { return m_columns; }
    // The column count the preference asks for; a change rebuilds the content.
    void followColumnPreference();

    TpQPaletteBrushGroup* group() const { return m_group; }
    TpQScrollArea* scrollArea() const { return m_scrollArea; }
    TpQIconButton* libraryButton() const { return m_libraryButton; }
    TpQIconButton* propertiesButton() const { return m_propertiesButton; }
    QFrame* titleFrame() const { return m_titleFrame; }

    QRect savedGeometry() override;
    void saveGeometry() override;
    QRect defaultGeometry() override;
    void resetSavedGeometry() override;
    int defaultDockEdge() override;

    // Tooltip of the library button: "Brush Library" with the hotkey of command 2510.
    void refreshLibraryTooltip();

public slots:
    void ItemSelected(TYPE_BRUSH_ID brushId);

private slots:
    void BrushPropertyButtonClicked();
    void BrushLibraryButtonClicked();
    void ScrollMove(int deltaY);
    void ScrollEnd();
    void isPaletteVisible(bool& ret, QPoint screenPos);
    void isPaletteVisibleForReorder(bool& ret, QPoint screenPos);
    void contentWidgetRect(QRect& rect);
    void scrollValueChanged(int value);

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void fillGroup();
    int scaled(int pixels);

    CallbackList m_callbackTracker;
    QVBoxLayout* m_mainLayout = nullptr;
    TpQScrollArea* m_scrollArea = nullptr;
    TpQPaletteBrushGroup* m_group = nullptr;
    TpQIconButton* m_libraryButton = nullptr;
    TpQIconButton* m_propertiesButton = nullptr;
    QWidget* m_contentFrame = nullptr;
    QFrame* m_titleFrame = nullptr;
    QHBoxLayout* m_titleLayout = nullptr;
    int m_columns = 2;
};

// The palette's controller. It fills the narrow TpBrushPaletteController seam that the brush groups'
// drop reaches.
class TpBrushPaletteControllerImpl : public TpQWindowController, public TpBrushPaletteController {
public:
    static constexpr int kPaletteFlags = 129;
    static TpBrushPaletteControllerImpl& instance();

    void resetPreferences(int flags) override;
    void postResetPreferences(int flags) override;
    void openWindow() override;
    void closeWindow() override;
    TpQWindow* window() override;

    void selectBrush(int brushId, int flags);
    bool moveBrushToSet(std::int32_t brushId, const omString::IString& sourceSet, const omString::IString& targetSet,
                        std::int32_t index) override;
    // After a ChangeBrush was performed: another sender's change is marked in the palette.
    void brushChanged(const void* sender, int flags);
    void rebuildPalette();
    void refreshIfOpen();
    void showAndRefresh();
    void storeWindowState();

    TpBrushPalette* palette();

private:
    TpBrushPaletteControllerImpl();
};
