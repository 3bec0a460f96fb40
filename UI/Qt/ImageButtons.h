#pragma once
// Buttons that show nothing but a state image of their TpQIconRep, centred: TpQIconButton (normal,
// hover or pressed image) and TpQToggleButton (flips at each press: normal and hover while off, the
// pressed image while on). Each holds its rep with one reference and drops the rep's images on the
// scale-change event, so that the next paint uses images of the new scale.

#include <QIcon>
#include <QPushButton>

#include "Base/ReferenceCount.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"

class TpQIconButton : public QPushButton {
    Q_OBJECT
public:
    explicit TpQIconButton(QWidget* parent = nullptr);

    // Takes the rep; a rep due for an update gives the icon at once and fixes the button's size to
    // its normal image.
    void setRep(TpQIconRep* rep);
    TpQIconRep* rep() const { return m_rep.get(); }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;

private:
    float iconScale();
    void rebuildIcon();

    om::RefPtr<TpQIconRep> m_rep;
    bool m_hovered = false;
    bool m_pressed = false;
};

class TpQToggleButton : public QPushButton {
    Q_OBJECT
public:
    explicit TpQToggleButton(QWidget* parent = nullptr);

    void setRep(TpQIconRep* rep);
    TpQIconRep* rep() const { return m_rep.get(); }
    // Shows a state its owner decided.
    void setToggled(bool on);
    bool isToggled() const { return m_toggled; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;

private:
    om::RefPtr<TpQIconRep> m_rep;
    bool m_hovered = false;
    bool m_toggled = false;
};
