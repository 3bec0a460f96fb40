#pragma once
// The brush editor's two-page switch: a tab bar drawn as a two-part segmented control from pictures
// (each half normal and under the pointer, and one wide picture of the whole bar with the current half
// selected), its texts centred over them, and the tab widget that uses it. Made for two tabs: the tabs
// between the first and the last get a text but no picture. Main thread.

#include <QIcon>
#include <QTabBar>
#include <QTabWidget>

#include "Base/ReferenceCount.h"

class TpQIconRep;

class TpQTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TpQTabBar(QWidget* parent = nullptr);
    ~TpQTabBar() override;

    TpQIconRep* leftRep() const { return m_leftRep.get(); }
    TpQIconRep* rightRep() const { return m_rightRep.get(); }
    int hoveredTab() const { return m_hoveredTab; }

protected:
    QSize tabSizeHint(int index) const override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildIcons();

    om::RefPtr<TpQIconRep> m_leftRep;
    om::RefPtr<TpQIconRep> m_rightRep;
    QIcon m_leftIcon;
    QIcon m_rightIcon;
    int m_hoveredTab = -1;
};

class TpQTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TpQTabWidget(QWidget* parent = nullptr);

    TpQTabBar* brushTabBar() const { return static_cast<TpQTabBar*>(tabBar()); }
};
