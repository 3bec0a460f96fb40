#pragma once
// TpQColorEditorWindowController: the process-wide controller of the colour editor window as the panes
// reach it. Its signal announces every change of the editor's active colour; setActiveColor and showEditor
// drive it. Until the editor window is built, instance() answers a controller that shows nothing and
// never announces a colour; the editor installs its own.
//
// Main thread only.

#include <QColor>
#include <QObject>

class TpQColorEditorWindowController : public QObject {
    Q_OBJECT
public:
    ~TpQColorEditorWindowController() override;

    // The installed controller, else the inert one.
    static TpQColorEditorWindowController* instance();
    // Borrowed; null returns to the inert one.
    static void install(TpQColorEditorWindowController* controller);

    virtual void setActiveColor(const QColor& color);
    virtual void showEditor();
    QColor activeColor() const { return m_active; }

signals:
    void activeColorChanged(const QColor& color);

protected:
    QColor m_active;
};
