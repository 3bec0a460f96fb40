#pragma once
// Text between Qt and the program, always through UTF-8; a null string of the program gives an empty
// QString. Header-only, so that every floor with Qt Core reaches it.

#include <QByteArray>
#include <QString>

#include "Base/String.h"

inline omString::CString qStringToCString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return omString::CString(bytes.constData());
}
inline omString::IString qStringToIString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return omString::IString(bytes.constData(), omString::kUTF8Encoding);
}
inline QString utf8ToQString(const char* text) {
    return text != nullptr ? QString::fromUtf8(text) : QString();
}
inline QString cStringToQString(const omString::CString& text) {
    return utf8ToQString(text.c_str());
}
inline QString omStringToQString(const omString::String& text) {
    if (text.kindCode() == -2) {
        return utf8ToQString(static_cast<const omString::IString&>(text).asUTF8());
    }
    return utf8ToQString(static_cast<const omString::CString&>(text).c_str());
}
// Wide text as a C library hands it over (UTF-32 here).
inline QString wideToQString(const wchar_t* text) {
    return text != nullptr ? QString::fromWCharArray(text) : QString();
}
