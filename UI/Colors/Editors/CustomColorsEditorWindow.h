#pragma once
// TpQCustomColorsEditorWindow: the custom colours window, a QML tool window ("CustomColors/CustomColors.qml")
// whose pages keep colour sets, pick colours from pictures and the screen, extract palettes and import
// and export sets, with this object as their "backend". Every colour the user selects or picks becomes
// the application's paint colour, as a recorded colour action.
//
// TpQCustomColorsEditorWindowController: what the rest of the program talks to: it opens, hides and
// restores the window, carries colour changes made elsewhere into it, resets the sets and pictures with
// the preferences and saves them at shutdown. Main thread only.

#include <QColor>
#include <QImage>
#include <QString>

#include "Base/CallbackList.h"
#include "Base/PaintColor.h"
#include "Colors/Model/CustomColorSets.h"
#include "UI/Colors/Editors/ColorEditorWindow.h"
#include "UI/Colors/Editors/CustomColorImages.h"
#include "UI/Qt/QmlWindow.h"
#include "UI/Qt/QtWindowController.h"

class TpQCustomColorsEditorWindow : public TpQmlWindow {
    Q_OBJECT
    Q_PROPERTY(QColor selectedColor READ selectedColor WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(TpCustomColorSets* colorSets READ colorSets NOTIFY colorSetsChanged)
    Q_PROPERTY(TpCustomColorImages* colorImages READ colorImages NOTIFY colorImagesChanged)
    Q_PROPERTY(bool eyeDropperPressed READ eyeDropperPressed WRITE setEyeDropperPressed NOTIFY eyeDropperPressedChanged)

public:
    // What the window reaches of the main window and the tools; installed by the shell, each may be null.
    struct Hooks {
        // Makes color the current paint colour as a recorded colour action with sender as its source;
        // false when there is no main window yet.
        bool (*setCurrentColor)(const void* sender, const PaintColor& color, const omColor::HSL* hsl) = nullptr;
        // Switches the eyedropper tool on (with a screen pick, and its magnifier when asked) or off.
        void (*setEyeDropperToolActive)(bool active, bool magnifier) = nullptr;
        // The product's palette web page for "Download ...".
        QString (*paletteDownloadAddress)() = nullptr;
    };
    static void setHooks(const Hooks& hooks);
    static const Hooks& hooks();

    TpQCustomColorsEditorWindow();
    ~TpQCustomColorsEditorWindow() override;

    // The window in the window manager's slot, made there when there is none.
    static TpQCustomColorsEditorWindow* instance();

    QColor selectedColor() const { return m_selectedColor; }
    TpCustomColorSets* colorSets() const { return TpCustomColorSets::instance(); }
    TpCustomColorImages* colorImages() const { return TpCustomColorImages::instance(); }
    bool eyeDropperPressed() const { return m_eyeDropperPressed; }
    void setEyeDropperPressed(bool pressed);

    // Set while the controller passes a colour in: it is shown, not sent back out.
    void setApplying(bool applying) { m_applying = applying; }

    // The address "Download ..." opens: the setting's host with "/palettes".
    Q_INVOKABLE QString paletteDownloadUrl() const;
    // Opens that address in the web browser; false when there is none or it is not an http(s) address.
    Q_INVOKABLE bool openPaletteDownload() const;

public slots:
    void setEyeDropperActive(bool active, bool magnifier);
    void pickColorAt(int x, int y, QImage image);
    void setColor(QColor color);
    void setColor(QColor color, const omColor::HSL* hsl);
    bool exportColors(TpCustomColorSet* set, QString path);
    bool importColors(QString path);

signals:
    void colorChanged();
    void colorSetsChanged();
    void colorImagesChanged();
    void eyeDropperPressedChanged();

protected:
    QRect savedGeometry() override;
    void saveGeometry() override;
    QRect defaultGeometry() override;
    void resetSavedGeometry() override;
    void registerQmlTypes() override;
    void onQmlLoaded() override;

private:
    void applySizeLimits();

    QColor m_selectedColor;
    bool m_eyeDropperPressed = false;
    bool m_applying = false;
};

class TpQCustomColorsEditorWindowController : public TpQWindowController {
public:
    static TpQCustomColorsEditorWindowController* instance();
    // The controller when it has been made, else null; never makes one.
    static TpQCustomColorsEditorWindowController* existing();
    ~TpQCustomColorsEditorWindowController() override;

    void resetPreferences(int flags) override;
    void postResetPreferences(int flags) override;
    void openWindow() override;
    void closeWindow() override;
    void showWindow() override;
    void hideWindow() override;
    TpQWindow* window() override;

    // Every change of the current colour; the window follows those it did not make.
    void onCurrentColorChanged(const void* sender, const PaintColor& color, const omColor::HSL* hsl);
    void deactivateEyeDropper();
    // Saves the sets and shuts the picture slots down; safe to run twice.
    void onApplicationShutdown();

    // The canvas view's current colour for the first showing; false while there is no canvas.
    static inline bool (*canvasColor)(PaintColor& color) = nullptr;

private:
    TpQCustomColorsEditorWindowController();

    bool m_applying = false;
    bool& m_visible;
    CallbackList m_tracking;
};

// Registers the window's maker in the Qt window manager's custom-colours slot.
void installCustomColorsWindowMaker();
