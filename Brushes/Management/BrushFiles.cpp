/*
 * Turns a file name taken from a brush document into a path below a folder, refusing names that
 * would lead out of it; path is set only after every check has passed.
 */
#include "Brushes/Management/BrushFiles.h"

#include "Base/Filename.h"

using omString::IString;

bool brushFileInside(const IString& folder, const IString& name, IString& path) {
    if (name.isEmpty()) {
        return false;
    }
    IString relative = name;
    for (int i = 0; i < relative.length(); ++i) {
        const char16_t unit = relative.charAt(unsigned(i));
        if (unit < 0x20 || (unit >= 0x7f && unit < 0xa0)) {
            return false;
        }
        // Separators are unified before the checks below, so "a\..\x" is tested as "a/../x".
        if (unit == u'\\') {
            relative[unsigned(i)] = u'/';
        }
    }
    if (relative.charAt(0) == u'/' || (relative.length() >= 2 && relative.charAt(1) == u':')) {
        return false;
    }
    // Every component is checked: "a/../../x" must not climb out either.
    int start = 0;
    // The bound is inclusive so that a trailing separator, as in "a/", ends with one empty
    // component, which is accepted.
    while (start <= relative.length()) {
        int end = relative.find(u'/', unsigned(start));
        if (end < 0) {
            end = relative.length();
        }
        if (relative.substr(unsigned(start), unsigned(end - start)) == IString(u"..")) {
            return false;
        }
        start = end + 1;
    }
    path = omOS::Filename(folder, relative).path();
    return true;
}
