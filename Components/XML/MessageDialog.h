#pragma once
// The program's Qt message dialog as the settings layer reaches it: an information box and a yes/no
// question, modal over a parent widget, and the text conversions between Qt and the program.
//
// The Qt window framework installs the dialogs at start-up; until then no dialog is shown, a
// question answers No and an information box nothing, and callers whose No would discard something
// ask installed() first. Header-only, so that the settings layer reaches them without linking the
// Qt window framework.

#include <QByteArray>
#include <QString>

#include "Base/String.h"

class QWidget;

// Text between Qt and the program, through UTF-8.
inline omString::IString qStringToIString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return omString::IString(bytes.constData(), omString::kUTF8Encoding);
}
inline QString omStringToQString(const omString::String& text) {
    if (text.kindCode() == -2) {
        return QString::fromUtf8(static_cast<const omString::IString&>(text).asUTF8());
    }
    return QString::fromUtf8(static_cast<const omString::CString&>(text).c_str());
}

class MessageDialog {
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
