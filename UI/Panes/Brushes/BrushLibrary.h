#pragma once
// The brush library window (window 1 of the Qt window manager): every brush set of the library, one
// group per set in a scrolling list under a preview of the selected brush. Sets are selected, renamed,
// reordered by dragging the selected set's handle, randomized, and reach the set marking menu; after an
// import the list scrolls to the new set, which flashes. Main thread.

#include <QList>
#include <QTimer>

#include "Base/String.h"
#include "UI/Qt/BrushPaletteSeams.h"
#include "UI/Qt/VerticalResizableWindow.h"

class QVBoxLayout;
class TpQBrushGroup;
class TpQBrushPreview;
class TpQScrollArea;
struct BrushSetEntry;

class TpBrushLibrary : public TpQVerticalResizableWindow {
    Q_OBJECT
public:
    TpBrushLibrary();
    ~TpBrushLibrary() override;

    void rebuildGroups();
    void addGroupForSet(std::int64_t setIndex);
    void removeGroupForSet(std::int64_t setIndex);
    void moveGroup(std::int64_t from, std::int64_t to);
    void renumberGroups();
    void refreshGroupAt(std::int64_t index);
    void refreshGroupsByName(const omString::IString& name1, const omString::IString& name2);
    void highlightBrush(int brushId, int kind);
    int scrollValue() const;
    void restoreScrollValue(int value);
    void scrollToGroup(int target);
    void selectSetWithId(const omString::IString& uniqueId);
    void setPinnedGroup(std::int64_t index);
    void updatePreview();
    void layoutGroups(int width);
    void updateMinimumWidth();
    // The group index a drop at the screen point lands by, and whether below it; -1 for none.
    int dropPosition(QPoint screenPos, bool* below) const;
    void showDropIndicator(int index, bool show, bool onTop);

    const QList<TpQBrushGroup*>& groups() const { return m_groups; }
    TpQBrushPreview* preview() const { return m_preview; }
    TpQScrollArea* scrollArea() const { return m_scrollArea; }
    QWidget* contentWidget() const { return m_content; }
    QWidget* dropIndicator() const { return m_indicator; }
    int indicatorIndex() const { return m_indicatorIndex; }
    bool indicatorOnTop() const { return m_indicatorOnTop; }
    bool randomize() const { return m_randomize; }
    bool isScrollAnimating() const { return m_scrollTimer.isActive(); }

    QRect savedGeometry() override;
    void saveGeometry() override;
    QRect defaultGeometry() override;
    void resetSavedGeometry() override;

public slots:
    void groupSelected(omString::IString id);
    void groupIndexSelected(size_t index);
    void groupNameChanged();
    void ItemSelected(TYPE_BRUSH_ID brushId);
    void isGroupVisible(bool& ret, QPoint screenPos);
    void contentWidgetRect(QRect& rect);
    void ScrollMove(int deltaY);
    void ScrollEnd();
    void groupDragMove(QPoint pos);
    void groupDragLeave();
    void groupDragDrop(QPoint pos);
    void onImportScroll();
    void toggleRandomize(bool on);

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void addGroup(const BrushSetEntry& record, int position);
    int scaled(int pixels) const;

    QVBoxLayout* m_mainLayout = nullptr;
    QVBoxLayout* m_groupLayout = nullptr;
    TpQBrushPreview* m_preview = nullptr;
    TpQScrollArea* m_scrollArea = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_indicator = nullptr;
    QList<TpQBrushGroup*> m_groups;
    int m_indicatorIndex = -1;
    bool m_indicatorOnTop = true;
    bool m_randomize = false;
    QTimer m_scrollTimer;
    int m_scrollStep = 40;
    int m_scrollTarget = 0;
};
