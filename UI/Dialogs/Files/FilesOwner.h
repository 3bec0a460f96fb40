#pragma once
// The window the file questions are asked over: the given window controller's main frame, else that of
// the application's window controller (the dialog hooks' owner, else the application object's).

#include "native/Types.h"

class TpDialogOwner;

native::HWND fileQuestionOwner(TpDialogOwner* windowController);
