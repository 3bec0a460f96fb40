#pragma once
// TpQVerticalResizableWindow: the base of the tall tool windows (brush palette, brush library, brush
// editor) that dock to the main window's left or right edge or float: a title bar that is the move grip,
// a content frame for the subclass's widgets and a resize grip at the bottom. Where it is docked is told
// to the style sheet through the dynamic property "dock" ("left", "right" or "floating") on the window,
// its title bar and its grip. Main thread.

#include <QFrame>
#include <QVariant>

#include "Base/String.h"
#include "UI/Qt/QtWindow.h"

class TpQWindowResizeGrip;
class TpQWindowTitle;

class TpQVerticalResizableWindow : public TpQWindow {
    Q_OBJECT
public:
    // gripKind: the bottom grip's kind (TpQWindowResizeGrip::Kind).
    TpQVerticalResizableWindow(int gripKind, QWidget* parent = nullptr);

    QFrame* contentFrame() const { return m_content; }
    TpQWindowTitle* titleBar() const { return m_title; }
    TpQWindowResizeGrip* resizeGrip() const { return m_grip; }
    // Shows the localised text of the English title.
    void setTitle(const omString::IString& englishText);
    omString::IString title() const;
    // The width of the windows' drawn border, in design pixels.
    static int borderWidth() { return 1; }

    // The rectangle's top 20 scaled pixels, less a margin of up to 5, meet some screen: a saved place is
    // taken only when the title strip can still be grabbed.
    virtual bool isTitleStripOnScreen(const QRect& rect);

    // Sets the property and has the widget's style apply it; nothing for a null widget.
    static void setDockProperty(QWidget* widget, const char* name, const QVariant& value);

    void onDockChanged(omUI::DockAttribute* attribute, bool docked) override;
    void dragMoveTo(QPoint globalPos) override;

protected slots:
    void onTitleBarHoverChanged(bool hover) { (void)hover; }
    bool moveGripEventFilter(QObject* o, QEvent* e) override;

protected:
    bool event(QEvent* e) override;

private:
    QFrame* m_content;
    TpQWindowTitle* m_title;
    TpQWindowResizeGrip* m_grip;
};
