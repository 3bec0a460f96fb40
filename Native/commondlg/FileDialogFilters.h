#pragma once
// The open and save dialogs' filter list as Qt's name filters (a private header of the layer, for its
// tests).

#include <QString>
#include <QStringList>

namespace native {

// "*.png" becomes "*.[pP][nN][gG]": the pattern matches without regard to letter case, as the filters of
// the platform's dialogs do. Letters already inside a set are left alone.
QString caseInsensitivePattern(const QString& pattern);
// The NUL-separated list of descriptions and patterns as "description (pattern pattern ...)" filters, with
// the descriptions apart; "All Files (*)" for an empty list.
QStringList nameFilters(const char16_t* filter, QStringList* descriptions);

}  // namespace native
