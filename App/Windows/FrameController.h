#pragma once
// What the main frame asks of the document window controller that creates and owns it. The
// controller (a later library) implements this; the frame holds it borrowed and does nothing for a
// request while it has none.

#include <vector>

#include "Base/String.h"

class TpFrameController {
public:
    virtual ~TpFrameController() = default;

    // Closing: offers to save changes; false keeps the frame (the user cancelled).
    virtual bool closeDocument(bool quitting) = 0;
    // Restores, shows or raises the frame as its style says.
    virtual void showMainWindow() = 0;
    virtual void openPath(const omString::IString& path) = 0;
    // The files of a drop, in drop order.
    virtual void openDroppedFiles(const std::vector<omString::IString>& paths) = 0;
    // A new document from a packed device-independent bitmap poked by a snapshot tool.
    virtual void insertSnapshot(const std::vector<unsigned char>& packedDib) = 0;
    // The recent-file list, entry 1 first; an empty text for an index past its end (1-based).
    virtual std::vector<omString::IString> recentFiles() = 0;
    virtual void wheelAt(int x, int y, int amount) = 0;
    virtual void flushTabletQueue() = 0;
    virtual void displayScaleUpdated() = 0;
    // Offers to save the document after a failure (the crash prompt).
    virtual void saveDocumentAs() = 0;
};
