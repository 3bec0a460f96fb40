#pragma once
// TpQColorEditorWindowController: the process-wide controller of the colour editor, through which the
// rest of the program reaches it. It opens, hides and restores the window, keeps the editor's choices
// in the user preferences (applied once, at the first showing after the canvas exists), records a
// colour made active in the editor as one colour action, brings colours chosen elsewhere back into the
// editor without an action, follows brush changes in and out of External mode, and announces the
// editor's active colour. Main thread only.

#include <QColor>
#include <QObject>

#include "Base/CallbackList.h"
#include "Base/PaintColor.h"
#include "Base/String.h"
#include "UI/Colors/Editors/ColorEditorWindow.h"
#include "UI/Qt/QtWindowController.h"

class TpQColorEditorWindowController : public QObject, public TpQWindowController {
    Q_OBJECT
public:
    // What the controller reaches of the canvas and the brushes; installed by the shell, each may be
    // null.
    struct Hooks {
        // The canvas view's current colour; false while there is no canvas.
        bool (*canvasColor)(PaintColor& color) = nullptr;
        // The colour mode of the current brush's preset; false without one.
        bool (*currentBrushColorMode)(int& mode) = nullptr;
    };
    static void setHooks(const Hooks& hooks);

    // The installed controller, else the program's own, made on the first call.
    static TpQColorEditorWindowController* instance();
    // Borrowed, for tests that stand in for the editor; null returns to the program's own.
    static void install(TpQColorEditorWindowController* controller);
    // The controller when it has been made, else null; never makes one.
    static TpQColorEditorWindowController* existing();
    ~TpQColorEditorWindowController() override;

    // The window wants the brush colour changed: submitted as a recorded colour action with this
    // controller as sender, unless the controller itself is applying a change.
    void changeColor(const PaintColor& color, const omColor::HSL* hsl);
    // Every change of the current colour; the editor follows those it did not make.
    void onCurrentColorChanged(const void* sender, const PaintColor& color, const omColor::HSL* hsl);
    // The current brush changed: a preset with its own colour (mode 2) puts the editor into External.
    void onBrushChanged();
    void onApplicationShutdown();

    QColor activeColor();
    virtual void setActiveColor(const QColor& color);
    // Opens the window and raises it.
    virtual void showEditor();
    void setEditorMode(int mode);
    void pushEyeDropperButton();
    void popEyeDropperButton();

    void openWindow() override;
    void closeWindow() override;
    void showWindow() override;
    void hideWindow() override;
    TpQWindow* window() override;
    void resetPreferences(int flags) override;
    void postResetPreferences(int flags) override;

    // The preferences, written as enumerator names (empty for a value without a name).
    void storeHarmonyMode(int mode);
    void storePinnedGradient(int gradient);
    void storeActiveTab(const omString::IString& name);
    void storeEditorMode(int mode);
    void storeRandomMode(int mode);
    void storeJitters(float h, float s, float l);

    // Whether the stored state still waits for the first showing with a canvas.
    static bool isFirstShowingPending();

signals:
    void activeColorChanged(const QColor& color);

protected:
    TpQColorEditorWindowController();

private:
    void applyStoredState(TpQColorEditorWindow& window, const PaintColor& canvasColor);

    bool m_applying = false;
    omString::IString& m_activeTab;
    omString::IString& m_editorMode;
    omString::IString& m_harmonyMode;
    omString::IString& m_randomMode;
    omString::IString& m_pinnedGradient;
    float& m_jitterH;
    float& m_jitterS;
    float& m_jitterL;
    bool& m_visible;
    CallbackList m_tracking;
};

// A stored enumerator name as its value: -1 when it names none.
int colorEditorEnumValue(const char* enumName, const omString::IString& key);

// Registers the editor window's maker in the Qt window manager's colour-editor slot.
void installColorEditorWindowMaker();
