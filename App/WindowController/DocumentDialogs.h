#pragma once
// The window controller's Image menu dialogs filled with the program's own: Canvas Size, Image Size and the
// three colour adjustments (with the colour dialog's live preview window). Called once at start-up.

void installDocumentDialogs();
