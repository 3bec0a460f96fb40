#pragma once
// What the text editor needs of parts that install themselves later: the colour editor, the main
// window, the toolkit back-end's modal stack, the Qt tool windows' scale-factor event, the flipbook
// document's layer-edit preparation and the window controller's brush changes. Every hook may be null
// (the editor then goes without it: black text, no menu-bar greying, no modal stack); the callback lists
// are emitted by their owners.

#include <QColor>
#include <QString>

#include "Base/CallbackList.h"

class QWidget;

struct TpTextEditorHooks {
    // The colour editor: its active colour, hiding or showing its eraser and eyedropper buttons, and
    // opening, raising and alerting its window from the swatch.
    QColor (*activeColor)() = nullptr;
    void (*setEditingButtonsVisible)(bool visible) = nullptr;
    void (*openColorEditor)() = nullptr;
    // The main window: whether its frame window exists (fonts are tested against it), and its menu bar.
    bool (*hasMainWindow)() = nullptr;
    void (*enableMenuBar)(bool enabled) = nullptr;
    // The modal stack the native dialogs share.
    void (*beginModal)(QWidget* dialog) = nullptr;
    void (*endModal)(QWidget* dialog) = nullptr;
    // The image for the screen's scale ("@2x", "@3x" beside the named one).
    QString (*dpiImagePath)(const QString& path, QWidget* widget) = nullptr;
    // A flipbook may add a frame at the current frame number before a layer is added.
    void (*prepareLayerEdit)() = nullptr;
    // The event type of the scale-factor change of the Qt windows; 0 while there is none.
    int scaleFactorChangedEventType = 0;
};
inline TpTextEditorHooks textEditorHooks;

// The colour editor's active colour changed (const QColor&).
inline CallbackList textEditorActiveColorChangedCallbacks;
// The current brush changed (no arguments).
inline CallbackList textEditorBrushChangedCallbacks;
