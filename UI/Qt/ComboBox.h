#pragma once
// The brush editor's pop-up choices: a combo box whose list marks the current row with a small round
// mark, draws separator rows as thin grey lines and re-emits activation as itemActivated(int). Named
// "brushTypeComboBox", it gives itself a scaled style sheet each time its list opens. Main thread.

#include <QComboBox>
#include <QIcon>
#include <QItemDelegate>

#include <memory>

#include "Base/ReferenceCount.h"

class TpQComboBox;
class TpQIconRep;

class TpQComboBoxItemDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit TpQComboBoxItemDelegate(TpQComboBox* combo);

    void setMarkIcon(const QIcon& icon) { m_markIcon = icon; }
    const QIcon& markIcon() const { return m_markIcon; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QIcon m_markIcon;
    TpQComboBox* m_combo;
};

class TpQComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TpQComboBox(QWidget* parent = nullptr);
    ~TpQComboBox() override;

    void showPopup() override;
    TpQIconRep* markRep() const { return m_markRep.get(); }

signals:
    void itemActivated(int index);

protected slots:
    void onActivated(int index);
    void onPressed(QModelIndex index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildMarkIcon();

    om::RefPtr<TpQIconRep> m_markRep;
    int m_lastPressedRow = -1;
    // Made without a parent; the view only borrows it.
    std::unique_ptr<TpQComboBoxItemDelegate> m_delegate;
};
