#pragma once
// Brush item buttons that count what a group asks of them, and a group that lays them out in a grid of
// 40-pixel cells (scaled) 10 pixels apart, with room right of and below the grid, as the brush palette's
// and library's groups do. Main thread.

#include <QColor>
#include <QGridLayout>
#include <QPainter>

#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Qt/BrushPaletteSeams.h"
#include "UI/Qt/GroupBase.h"

namespace brushgroup_fixture {

struct FakeBrushItem : TpQBrushItem {
    FakeBrushItem(int id, const char16_t* set, QWidget* parent = nullptr) : TpQBrushItem(parent) {
        brushId = id;
        setName = omString::IString(set);
        orderIndex = id;
        setCheckable(true);
        setFixedSize(scaleByWidgetDpi(40, this), scaleByWidgetDpi(40, this));
    }
    // A square of its own colour, for the pictures.
    QColor colour;
    void paintEvent(QPaintEvent*) override {
        if (colour.isValid()) {
            QPainter painter(this);
            painter.fillRect(rect().adjusted(2, 2, -2, -2), isChecked() ? colour.darker(150) : colour);
        }
    }
    void showGhost() override { ++ghosts; }
    void showIcon() override { ++icons; }
    void loadIcon() override { ++loads; }
    int ghosts = 0;
    int icons = 0;
    int loads = 0;
};

// Four 40-pixel columns 10 pixels apart, with room right of and below the grid: at scale 1 cells at x 0,
// 50, 100, 150 and y 0, 50, ...; the group is 210 pixels wide.
class TestGroup : public TpQGroupBase {
public:
    TestGroup(int count, const char16_t* set, int columns = 4) {
        m_name = omString::IString(set);
        m_columns = columns;
        m_grid = new QGridLayout(this);
        m_grid->setSpacing(scaleByWidgetDpi(10, this));
        m_grid->setContentsMargins(0, 0, scaleByWidgetDpi(20, this), scaleByWidgetDpi(30, this));
        m_grid->setSizeConstraint(QLayout::SetFixedSize);
        for (int i = 0; i < count; ++i) {
            m_items.append(new FakeBrushItem(100 + i, set, this));
        }
        layoutItems();
    }
    // As the program's groups do before an animation and after a drag: every item back in its cell.
    void layoutItems() {
        for (TpQBrushItem* item : m_items) {
            m_grid->removeWidget(item);
        }
        for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
            m_grid->addWidget(m_items[i], i / m_columns, i % m_columns);
            m_items[i]->show();
        }
        m_grid->activate();
    }
    void afterDragHook() override {
        ++afterDrag;
        layoutItems();
    }
    void beforeAnimationHook() override {
        ++beforeAnimation;
        layoutItems();
    }
    FakeBrushItem* item(int i) const { return static_cast<FakeBrushItem*>(m_items.at(i)); }
    void tick() { QMetaObject::invokeMethod(this, "updateAnimation", Qt::DirectConnection); }
    int afterDrag = 0;
    int beforeAnimation = 0;
};

}  // namespace brushgroup_fixture
