#pragma once
// TpQHUDText: the one-line read-out over the canvas while the user zooms, rotates or transforms. A
// frameless, click-through tool window that covers the main window exactly and carries one label,
// centred near the top of the main window, or near the bottom when the tool pane sits in the lower
// half. The window manager owns the one of the process. Its window stays shown; hiding the read-out
// hides the label and shrinks the window to one pixel. Main thread.
//
// installHudReadout: the tools' read-out seam and the canvas view's HUD hooks answered by the label.

#include <QLabel>

#include "Base/String.h"
#include "UI/Qt/QtWindow.h"

class TpQHUDText : public TpQWidget {
    Q_OBJECT
public:
    // Made by the window manager; shown 10 ms later, over the main window.
    TpQHUDText();

    // The manager's HUD, made on the first request.
    static TpQHUDText* instance();

    // The label's text, sized to it, and placed.
    void setHUDText(const omString::String& text);
    // Places the label and shows it and the window.
    void showHUD();
    // Hides the label and shrinks the window to 1 x 1.
    void hideHUD();
    // Covers the main window and puts the label near its top, or near its bottom when the tool pane
    // sits in the lower half.
    void updatePosition();

    // Minimising the main window hides the HUD; restoring leaves it hidden.
    void mainWindowMinimized(bool minimized) override;

    const QLabel& label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToMainWindow();
    // Only the label is drawn: without a compositor a translucent window shows black where it is clear.
    void updateMask();

    QLabel m_label;
};

// Points the tools' read-out and the canvas view's zoom read-out at the manager's HUD.
void installHudReadout();
