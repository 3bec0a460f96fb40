#pragma once
// The document window controller as the recordable actions reach it: the operations that replace, write
// or read the open document, each run with the action that asked for it. The controller reads the
// action's fields and writes back the answers and choices it got on the way (the playback rule: while the
// recorder plays, the stored answers are used and nothing is asked; the actions' answer helpers carry the
// rule), so that a recording replays the same sequence without dialogs. It also hears of brush and colour
// changes. The window controller implements this and installs itself; until then instance() answers null
// and the file actions fail.
//
// Main thread only.

#include <cstdint>

#include "Base/PaintColor.h"

class TpSaveFileAsAction;
class TpSaveFileAction;
class TpFileExportAction;
class TpFileNewAction;
class TpOpenFileAction;
class TpFileNextAction;
class TpFilePrevAction;
class TpImportImagesAction;

// How a file operation ended. A cancelled question or dialog leaves the document as it was and is not a
// failure; a failed read or write is one (a replay counts it).
enum class TpFileResult : int32_t { Done, Cancelled, Failed };

class TpPindleWindowController {
public:
    virtual ~TpPindleWindowController() = default;

    virtual TpFileResult saveDocument(TpSaveFileAction& action) = 0;
    virtual TpFileResult saveDocumentAs(TpSaveFileAsAction& action) = 0;
    virtual TpFileResult exportDocument(TpFileExportAction& action) = 0;
    virtual TpFileResult newDocument(TpFileNewAction& action) = 0;
    virtual TpFileResult openDocument(TpOpenFileAction& action) = 0;
    virtual TpFileResult openNextImage(TpFileNextAction& action) = 0;
    virtual TpFileResult openPreviousImage(TpFilePrevAction& action) = 0;
    virtual TpFileResult newFlipbookFromImages(TpImportImagesAction& action) = 0;
    virtual TpFileResult importImagesIntoFlipbook(TpImportImagesAction& action) = 0;

    // The colour pickers and editors follow the new paint colour; source is the object that asked, extra
    // what it passed with the colour (both borrowed, either may be null).
    virtual void colorChanged(const void* source, const PaintColor& color, const void* extra) {
        (void)source, (void)color, (void)extra;
    }

    static TpPindleWindowController* instance() { return s_instance; }
    // Borrowed; null removes it.
    static void install(TpPindleWindowController* controller) { s_instance = controller; }

private:
    static inline TpPindleWindowController* s_instance = nullptr;
};
