/*
 * Connects a picture generator to a window laid over a dialog item. Attaching creates the
 * generator, and until then refresh, reload and resize requests do nothing. A refresh updates the
 * picture under a flag that holds back painting, then forces an immediate repaint.
 */
#include "App/Windows/ImageColorPreview.h"

#include "native/Constants.h"
#include "native/Layered.h"

TpWin32ImageColorPreview::TpWin32ImageColorPreview(TpImageColorController* controller)
    : TpWin32DovezUdodWindow(0, 0), m_controller(controller) {}

TpWin32ImageColorPreview::~TpWin32ImageColorPreview() {
    // The generator was given the base window's layer stack, so it is released while the base part
    // still exists.
    m_generator.reset();
}

void TpWin32ImageColorPreview::onAttached() {
    TpWin32DovezUdodWindow::onAttached();
    m_generator = std::make_unique<TpImageColorPreviewGenerator>(width(), height(), layerStack(), m_controller);
}

void TpWin32ImageColorPreview::refresh() {
    if (m_generator == nullptr)
        return;
    m_generating = true;
    m_generator->update();
    // Must be cleared before the redraw below, which paints at once and would otherwise be turned
    // away by onPaint.
    m_generating = false;
    native::RedrawWindow(handle(), nullptr, nullptr, native::RDW_INVALIDATE | native::RDW_UPDATENOW);
}

void TpWin32ImageColorPreview::reloadSource() {
    if (m_generator != nullptr)
        m_generator->reloadSource();
}

void TpWin32ImageColorPreview::onPaint() {
    if (m_generating) {
        // Half a picture is never shown: the region stays invalid for the paint after the update.
        return;
    }
    TpWin32DovezUdodWindow::onPaint();
}

void TpWin32ImageColorPreview::onSize(int w, int h) {
    if (m_generator == nullptr)
        return;
    // The generator and the canvas both take the new size before refresh makes a picture for it.
    m_generator->resize(w, h);
    resizeCanvas();
    refresh();
}

void TpWin32ImageColorPreview::install() {
    imageColorPreviewMaker() = [](TpImageColorController* controller, native::HWND dialog,
                                  int32_t item) -> std::unique_ptr<TpImageColorPreviewWindow> {
        auto preview = std::make_unique<TpWin32ImageColorPreview>(controller);
        preview->attachToDialogItem(dialog, item);
        // No handle means the attachment failed; returning null destroys the half-made preview.
        if (preview->handle() == nullptr)
            return nullptr;
        return preview;
    };
}
