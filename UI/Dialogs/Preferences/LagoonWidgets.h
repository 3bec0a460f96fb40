#pragma once
// The controls of the Lagoon page, each reporting the user's clicks by a signal and leaving every
// decision to the page:
// - TpQLagoonWidget: the bottom-left corner of the lagoon picture; presses are reported counted from its
//   bottom-left corner, like the picture's own pixels;
// - TpQLagoonIconWidget: the "Icons" frame with one button per button-picture set;
// - TpQMMWidget with its TpQMMPushButton children: the items of a marking menu as buttons on a circle;
// - TpQMMCommandTree with TpQMMCommandTreeItem: the commands an item may run, under category headings.
//
// Every size is given at 96 DPI and scaled by the DPI of the widget's monitor; each widget re-applies
// its sizes on the scale-change event. Main thread only.

#include <QFrame>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cstdint>
#include <map>
#include <vector>

#include "UI/Dialogs/Preferences/PreferencesLagoon.h"

class QGridLayout;
class QLabel;
class omMarkMenu;

class TpQLagoonWidget : public QFrame {
    Q_OBJECT
public:
    explicit TpQLagoonWidget(QWidget* parent);

    void updateSize();
    // Stores the picture and repaints at once.
    void setPixmap(const QPixmap& pixmap);
    const QPixmap& pixmap() const { return m_pixmap; }

signals:
    void penDown(QPoint& point);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap m_pixmap;
};

class TpQLagoonIconWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr int kButtonCount = TpPreferencesLagoon::kButtonSetCount;

    explicit TpQLagoonIconWidget(QWidget* parent);

    void updateStyle();
    // Button i shows the picture at its own size; an index out of range is ignored.
    void setButtonIcon(const QPixmap& pixmap, int i);
    QPushButton* button(int i) const { return i >= 0 && i < int(m_buttons.size()) ? m_buttons[size_t(i)] : nullptr; }

signals:
    void overlaysPenDown(unsigned int index);

private slots:
    void onButtonClick();

protected:
    bool event(QEvent* event) override;

private:
    QLabel* m_label;
    std::vector<QPushButton*> m_buttons;
    QGridLayout* m_grid;
};

class TpQMMWidget;

class TpQMMPushButton : public QPushButton {
    Q_OBJECT
public:
    TpQMMPushButton(int32_t index, TpQMMWidget* ring);

    int32_t index() const { return m_index; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int32_t m_index;
    TpQMMWidget* m_ring;
};

class TpQMMWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr int kButtonCount = 8;

    explicit TpQMMWidget(QWidget* parent);

    void updateSize();
    // Shows the menu's items; the widget does not follow the menu, so callers update it after changes.
    void setMarkMenu(omMarkMenu* menu);
    void updateButtons();
    omMarkMenu* markMenu() const { return m_markMenu; }
    TpQMMPushButton* button(int i) const { return i >= 0 && i < kButtonCount ? m_buttons[size_t(i)] : nullptr; }

signals:
    void mmItemsPenDown(unsigned int mmItemId);

protected:
    bool event(QEvent* event) override;

private:
    omMarkMenu* m_markMenu = nullptr;
    std::vector<TpQMMPushButton*> m_buttons;
};

class TpQMMCommandTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TpQMMCommandTree(QWidget* parent) : QTreeWidget(parent) {}

protected:
    // A click on a heading keeps the command selected before it.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
};

class TpQMMCommandTreeItem : public QTreeWidgetItem {
public:
    TpQMMCommandTreeItem(const QString& label, int32_t commandId, QTreeWidgetItem* parent);
    TpQMMCommandTreeItem(const QString& label, int32_t commandId, QTreeWidget* tree);

    int32_t commandId() const { return m_commandId; }
    const QString& label() const { return m_label; }

private:
    void updateText();

    int32_t m_commandId;
    QString m_label;
};

// The command list in its display order: headings (not selectable) at the top level, the commands
// under the heading before them. An entry whose position is out of range or taken goes after the
// others, in id order.
void fillCommandTree(QTreeWidget* tree, const std::map<int32_t, TpLagoonCommandEntry>& commandList);
// The first selected item's command, -1 when nothing is selected.
int32_t selectedTreeCommand(QTreeWidget* tree);
// The first item of that label and command becomes the current one; without one nothing changes.
void selectCommandInTree(QTreeWidget* tree, const QString& label, int32_t commandId);
QString selectedTreeLabel(QTreeWidget* tree);
