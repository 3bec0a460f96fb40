#pragma once
// The one way into text-layer editing: it owns the "Edit Text Layer" dialog, keeps the last-used text
// settings as preferences, offers the font sizes, and turns an accepted edit into recorded actions (a
// new layer through the layer pane's Add Text Layer operation, an edit through the edit-text-layer
// action), so that both are undoable and replay. Created on first use, never deleted while the program
// runs. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/String.h"
#include "XML/UserPreferences.h"

class LayerTextObj;
class TpQTextEditorDialog;

class TpEditTextLayerController : public omPreferenceResetEventHandler {
public:
    static TpEditTextLayerController& instance();
    ~TpEditTextLayerController() override;

    // Layer pane commands 602 and 603.
    void openEditorForNewLayer();
    // Nothing unless the current layer is a text layer; the dialog edits a copy.
    void openEditorForCurrentLayer();

    // Each consumes the caller's reference; null does nothing.
    void commitNewTextLayer(LayerTextObj* text);
    void commitTextLayerEdit(LayerTextObj* text);
    void setCurrentLayerTextObj(LayerTextObj* text);

    bool isEditorOpen() const;
    // Whether the editor is open, without making the controller (and its dialog) to answer no.
    static bool editorOpen();
    void showEditorIfOpen();
    void hideEditorIfOpen();
    virtual void defaultTextBlockSize(int& width, int& height);

    omString::IString fontFamily() const { return *family; }
    float fontSize() const { return *size; }
    bool isBold() const { return *bold; }
    bool isItalic() const { return *italic; }
    bool isUnderlined() const { return *underlined; }
    bool isStruckOut() const { return *struckOut; }
    void setFontFamily(const omString::IString& value) { *family = value; }
    void setFontSize(float value) { *size = value; }
    void setBold(bool value) { *bold = value; }
    void setItalic(bool value) { *italic = value; }
    void setUnderlined(bool value) { *underlined = value; }
    void setStruckOut(bool value) { *struckOut = value; }
    const std::vector<int>& fontSizes() const { return sizes; }

    TpQTextEditorDialog& editorDialog() { return *dialog; }

    void resetPreferences(int flags) override;

private:
    TpEditTextLayerController();

    int32_t defaultWidth = 0;
    int32_t defaultHeight = 0;
    omString::IString* family;
    float* size;
    bool* bold;
    bool* underlined;
    bool* italic;
    bool* struckOut;
    std::vector<int> sizes;
    std::unique_ptr<TpQTextEditorDialog> dialog;
};
