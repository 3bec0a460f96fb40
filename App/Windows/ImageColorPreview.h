#pragma once
// The Image Color dialog's live preview: a paint-core window that takes over the dialog's owner-drawn
// item and shows the pictures its generator makes. A picture is made again, and painted before the call
// returns, whenever the dialog shows a value, a check box changes or the window is resized; a paint request
// that arrives while one is being made paints nothing. Main thread only.

#include <memory>

#include "App/Windows/PaintCoreWindow.h"
#include "UI/Dialogs/Document/ImageColorPreview.h"

class TpImageColorController;

class TpWin32ImageColorPreview : public TpWin32DovezUdodWindow, public TpImageColorPreviewWindow {
public:
    explicit TpWin32ImageColorPreview(TpImageColorController* controller);
    ~TpWin32ImageColorPreview() override;

    // The paint-core window over the item's client area, then the generator of that size.
    void onAttached() override;
    void onPaint() override;
    void onSize(int width, int height) override;
    void refresh() override;
    void reloadSource() override;

    TpImageColorPreviewGenerator* generator() const { return m_generator.get(); }
    bool isGenerating() const { return m_generating; }

    // Makes the dialogs' previews from now on.
    static void install();

private:
    std::unique_ptr<TpImageColorPreviewGenerator> m_generator;
    bool m_generating = false;
    TpImageColorController* m_controller;
};
