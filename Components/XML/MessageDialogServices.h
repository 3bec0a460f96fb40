#pragma once
// The program's Qt message dialog (MessageDialog) as the libraries below the Qt window framework reach
// it: an information box and a yes/no question, modal over a parent widget.
//
// The Qt window framework installs the dialogs at start-up; until then no dialog is shown, a
// question answers No and an information box nothing, and callers whose No would discard something
// ask installed() first. Header-only, so that the settings layer reaches them without linking the
// Qt window framework.

#include <QString>

#include "Base/QtText.h"

class QWidget;

class MessageDialogServices {
public:
    struct Implementation {
        void (*information)(QWidget* parent, const QString& title, const QString& text);
        bool (*question)(QWidget* parent, const QString& title, const QString& text);
    };

    // A modal box with OK.
    static void information(QWidget* parent, const QString& title, const QString& text) {
        if (s_implementation.information != nullptr) {
            s_implementation.information(parent, title, text);
        }
    }
    // A modal box with Yes and No; true for Yes.
    static bool question(QWidget* parent, const QString& title, const QString& text) {
        return s_implementation.question != nullptr && s_implementation.question(parent, title, text);
    }

    static void install(const Implementation& implementation) { s_implementation = implementation; }
    // Whether a question can be put to the user at all.
    static bool installed() { return s_implementation.question != nullptr; }

private:
    static inline Implementation s_implementation{};
};
