#pragma once
// TpQmlWindow: a decorated Qt tool window whose content is one QML page from the embedded resources,
// with the window itself as the page's context property "backend". The page gets the window's scale
// factor and device pixel ratio and scaled image paths from it, claims the keyboard through
// setInputCapture so that typing in a QML field fires no hotkey, and is loaded again when the monitor's
// DPI changes. Main thread.

#include <QLoggingCategory>
#include <QString>

#include "UI/Qt/DecoratedWindow.h"

class QQuickWidget;

Q_DECLARE_LOGGING_CATEGORY(qmlWindowLog)

class TpQmlWindow : public TpQDecoratedWindow {
    Q_OBJECT
public:
    enum class InputCapture { None = 0, Full = 1, Slider = 2 };
    Q_ENUM(InputCapture)

    // What the window reaches of the application: the key routing's capture mode and the on-screen
    // keyboard. Installed by the shell; each hook may be null.
    struct Hooks {
        void (*setInputCaptureMode)(int mode) = nullptr;
        bool (*hasPhysicalKeyboard)() = nullptr;
        void (*showTouchKeyboard)() = nullptr;
        void (*hideTouchKeyboard)() = nullptr;
    };
    static void setHooks(const Hooks& hooks);

    explicit TpQmlWindow(QWidget* parent = nullptr);
    ~TpQmlWindow() override;

    // "qrc:/qml/" + file becomes the source, and the scene is made. Subclasses call it once.
    void loadQml(const QString& file);

    // The "@3x" or "@2x" variant of an embedded image for the window's scale, as a qrc URL, when it
    // exists; otherwise path unchanged.
    Q_INVOKABLE QString imagePath(const QString& path) const;
    // True when the user chose Yes.
    Q_INVOKABLE bool messageBoxYesNo(const QString& title, const QString& message);

    QQuickWidget* quickWidget() const { return m_quickWidget; }
    QString source() const { return m_source; }

    // The capture mode last set by any QML window, for tests.
    static InputCapture currentInputCapture();

protected:
    Q_INVOKABLE void setInputCapture(TpQmlWindow::InputCapture capture);

    // Registers the QML types once per process; subclasses call the base first.
    virtual void registerQmlTypes();
    // Each time the scene reaches Ready.
    virtual void onQmlLoaded() {}

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createScene();

    QQuickWidget* m_quickWidget = nullptr;
    QString m_source;
    double m_lastLogicalDpi = -1;
    bool m_shownTouchKeyboard = false;
};
