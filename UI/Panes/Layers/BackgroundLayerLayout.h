#pragma once
// TpBackgroundLayerLayout: the last row of the layer pane's list, the document's background colour. It
// shows the word "Background" on a light band, an eye that shows or hides the background and a round
// well in the background colour. Clicking the well ties the colour editor to the background (every
// colour picked there becomes the background colour) until the next click, a change of tool (but the
// eyedropper), an edit of the layers or a preference reset. A left press on the word opens the pane's
// creation menu. While a layer is dragged onto the background the row draws a blue line on its top edge.
//
// Main thread only.

#include <cstdint>

#include <QObject>

#include "Base/CallbackList.h"
#include "Base/Linear/Vector2.h"
#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "XML/UserPreferences.h"

class ilKVMemoryImg;
class TpLayerDoubleStateLayoutItem;
class TpLayerPane;
class TpPanImageItem;
class TpPanLayoutItem;

namespace omUI {
class MouseEvent;
class Window;
class WindowUpdateContext;
}  // namespace omUI

class TpBackgroundLayerLayout : public QObject, public omUI::WindowLayout, public omPreferenceResetEventHandler {
public:
    TpBackgroundLayerLayout(const omString::CString& name, TpLayerPane* pane);
    ~TpBackgroundLayerLayout() override;

    void relayout();
    void rebuild();
    // Ends the tie to the colour editor and shows the document's colour again.
    void refresh();
    void setDropMode(std::int32_t mode) { m_dropMode = mode; }
    std::int32_t dropMode() const { return m_dropMode; }
    // A red-first colour.
    void setWellColor(const PaintColor& color);
    om::RefPtr<ilKVMemoryImg> rowPicture();
    // Between the eye and the well: eye width < x < row width - 15 - well width.
    bool isInMenuArea(const omLinear::Point2d& point) const;

    void toggleEditorLink();
    void onEditorColor(const PaintColor& color);
    void onEyeToggled(bool visible);

    bool isLinked() const { return m_linked; }
    TpLayerDoubleStateLayoutItem* eye() const { return m_eye; }
    TpPanImageItem* well() const { return m_well; }
    ilKVMemoryImg* wellPicture() const { return m_wellPicture.get(); }

    bool onMouseEvent(omUI::MouseEvent& event) override;
    bool preVisitUpdate(omUI::WindowUpdateContext& context) override;
    void resetPreferences(int flags) override;

    // The document's colour in red-first order; false without a document.
    static bool documentColor(PaintColor& color);

private:
    void loadImages();
    void build();
    void onScaleFactorChanged(omUI::Window* window, float factor);
    void onToolChanging(std::int32_t toolId);
    void onWellMouse(TpPanLayoutItem* item, omUI::MouseEvent& event);
    void onLayersEdited();

    TpLayerDoubleStateLayoutItem* m_eye = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    om::RefPtr<ilKVMemoryImg> m_colorPicture;
    om::RefPtr<ilKVMemoryImg> m_wellMask;
    om::RefPtr<ilKVMemoryImg> m_wellPicture;
    om::RefPtr<ilKVMemoryImg> m_wellFrame;
    om::RefPtr<ilKVMemoryImg> m_linkIndicator;
    omString::IString m_label;
    TpPanImageItem* m_well = nullptr;
    TpLayerPane* m_pane;
    std::int32_t m_dropMode = 0;
    bool m_linked = false;
    CallbackList m_tracking;
};
