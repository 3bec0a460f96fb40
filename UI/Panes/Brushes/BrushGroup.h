#pragma once
// One brush set in the brush library: its name in an editable field, a grid of brush buttons and, for
// the selected set only, three small buttons: the set's marking menu, the move handle that drags the set
// to another place in the list, and the randomize toggle. A newly imported set flashes a white border
// that fades out. Main thread.

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "Base/String.h"
#include "UI/Qt/GroupBase.h"

class QHBoxLayout;
struct BrushSetEntry;

class TpQBrushNameEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TpQBrushNameEdit(QWidget* parent = nullptr);

    // Stores the text, shows it elided and as the tooltip.
    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }
    // Sets "groupNameSelected" on the widget and has its style apply it.
    static void setNameSelected(QWidget* widget, bool on);

signals:
    void selected();
    void focusOut();

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void showElided();

    QString m_fullText;
};

class TpQBrushMMButton : public QPushButton {
    Q_OBJECT
public:
    explicit TpQBrushMMButton(QWidget* parent = nullptr) : QPushButton(parent) {}

signals:
    void leftButtonPressed();

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

class TpQGroupMoveButton : public QPushButton {
    Q_OBJECT
public:
    explicit TpQGroupMoveButton(QWidget* parent = nullptr);
    bool isHovered() const { return m_hover; }

signals:
    void parentWidget(QWidget*& widget);
    void dragBegin();
    void dragEnd();

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void beginDrag(QPoint globalPos);

    bool m_hover = false;
};

class TpQBrushGroup : public TpQGroupBase {
    Q_OBJECT
public:
    static constexpr int kBorderStep = 15;
    explicit TpQBrushGroup(QWidget* parent = nullptr);
    ~TpQBrushGroup() override;

    void initFromSet(const BrushSetEntry& record);
    void fillItems(const BrushSetEntry& record);
    void refillFromManager();
    void layoutForWidth(int width, bool force);
    void setSelected(bool on);
    void setPinned(bool on);
    void setRandomize(bool on);
    void flashBorder();

    std::int64_t setIndex() const { return m_setIndex; }
    void setSetIndex(std::int64_t index) { m_setIndex = index; }
    int knownColumns() const { return m_knownColumns; }
    int borderAlpha() const { return m_borderAlpha; }
    TpQBrushNameEdit* nameField() const { return m_nameField; }
    TpQBrushMMButton* markingMenuButton() const { return m_mmButton; }
    TpQGroupMoveButton* moveButton() const { return m_moveButton; }
    QPushButton* randomizeToggle() const { return m_randomize; }

    void afterDragHook() override { layoutItems(); }
    void beforeAnimationHook() override { layoutItems(); }
    void refreshLayout();
    void layoutItems();

signals:
    void groupSelected(omString::IString id);
    void groupNameChanged();
    void groupScrollMove(int deltaY);
    void randomizeToggled(bool on);

private slots:
    void ItemClicked();
    void GroupNameClicked();
    void NonGroupNameClicked();
    void DragBegin();
    void DragEnd();
    void MarkingMenuPressed();
    void editGroupName();
    void editGroupNameDone();
    void passGroupToMoveButton(QWidget*& widget);
    void onBorderAnimation();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void layoutFor(int width);
    void loadButtonImages(QPushButton* button, const char16_t* normal, const char16_t* active, bool checkable);
    int scaled(int pixels);

    QHBoxLayout* m_mainLayout = nullptr;
    TpQBrushNameEdit* m_nameField = nullptr;
    QWidget* m_buttonColumn = nullptr;
    TpQBrushMMButton* m_mmButton = nullptr;
    TpQGroupMoveButton* m_moveButton = nullptr;
    QPushButton* m_randomize = nullptr;
    int m_knownColumns = 0;
    std::int64_t m_setIndex = -1;
    int m_dragScrollY = 0;
    bool m_dragScrolling = false;
    QTimer m_borderTimer;
    int m_borderAlpha = 0;
    int m_width = 0;
};
