#pragma once
// The message box that the non-Qt code shows: one caption (the application's name), a fixed set of
// icons and button sets, and result codes shared by every caller. A box that cannot be shown (no
// widget application) answers the caller's default code, and so does a box closed without a button.

#include <cstdint>

#include "Base/String.h"

// Icon codes; any other code shows the information icon.
enum omMessageBoxIcon : std::int32_t {
    kMessageBoxInformation = 0,
    kMessageBoxWarning = 1,
    kMessageBoxError = 2,
};

// Button-set codes, with the default-button codes that select a button other than the first.
enum omMessageBoxButtons : std::int32_t {
    kMessageBoxOK = 1,                 // OK
    kMessageBoxOKCancel = 2,           // OK, Cancel; 2 selects Cancel
    kMessageBoxYesNo = 3,              // Yes, No; 4 selects No
    kMessageBoxYesNoCancel = 4,        // Yes, No, Cancel; 4 selects No, 2 Cancel
    kMessageBoxCancelTryContinue = 5,  // Cancel, Try Again, Continue; 7 selects Try Again, 6 Continue
    kMessageBoxRetryCancel = 6,        // Retry, Cancel; 2 selects Cancel
    kMessageBoxOKOnly = 7,             // OK
    kMessageBoxRetryCancelSecond = 8,  // Retry, Cancel; 7 selects Cancel
};

// Result codes, also the default-button codes.
enum omMessageBoxResult : std::int32_t {
    kMessageBoxResultOK = 1,
    kMessageBoxResultCancel = 2,
    kMessageBoxResultYes = 3,
    kMessageBoxResultNo = 4,
    kMessageBoxResultRetry = 5,
    kMessageBoxResultContinue = 6,
    kMessageBoxResultTryAgain = 7,
};

// Shows message and detail (either may be empty; both are joined by an empty line) and answers the
// code of the button pressed, or defaultButton when no button was. Modal, above every window.
std::int32_t omMessageBox(const omString::IString& message, const omString::IString& detail,
                          std::int32_t icon, std::int32_t buttons, std::int32_t defaultButton);

// The warning sound.
void omWarningBeep();
