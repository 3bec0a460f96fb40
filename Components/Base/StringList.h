#pragma once
// Lists of strings and the operations that take one string apart into a list and put it back:
// splitting at separators, splitting into lines, joining, sorting, two command-line style
// tokenizers and two escaping helpers.
//
// A string list is a typed array (Base/TypedArray.h) of CString or IString values whose descriptor
// copies with the string's copy constructor and destroys with its destructor. Lists own their
// strings; appending copies.

#include <type_traits>

#include "Base/String.h"
#include "Base/TypedArray.h"

namespace omUtil {
class Error;
}

namespace omString {

using CStringList = omArrayOf<CString>;
using IStringList = omArrayOf<IString>;

// Splits text at every separator, scanning from the front. A trailing separator never produces an
// empty last part; a leading separator and two adjacent ones produce empty parts unless skipEmpty
// is set. With keepSeparators every separator becomes a part of its own and no part is empty.
// An empty text gives an empty list.
CStringList splitString(const CString& text, char separator, bool skipEmpty = false,
                        bool keepSeparators = false);
IStringList splitString(const IString& text, char16_t separator, bool skipEmpty = false,
                        bool keepSeparators = false);

// The same with separators chosen by pred(value, index), value as findIf passes it. The index counts
// from the start of the text not yet split off, which is where each search begins.
template <class Pred, std::enable_if_t<std::is_invocable_r_v<bool, Pred, unsigned char, int>, int> = 0>
CStringList splitString(const CString& text, Pred pred, bool skipEmpty = false, bool keepSeparators = false);
template <class Pred, std::enable_if_t<std::is_invocable_r_v<bool, Pred, char16_t, int>, int> = 0>
IStringList splitString(const IString& text, Pred pred, bool skipEmpty = false, bool keepSeparators = false);

// The lines of text: every line-feed or carriage-return byte ends a line, so "\r\n" leaves an empty
// line between them and a text ending in a line break ends with an empty line. An empty text gives
// one empty line.
CStringList splitLines(const CString& text);
// 1 plus the number of line-feed and carriage-return bytes.
int countLines(const CString& text);

// All elements in order with no separator; an empty list gives an empty string.
CString joinStrings(const CStringList& list);
IString joinStrings(const IStringList& list);

// Sorts [first, last) in ascending compare order.
void sortStrings(CString* first, CString* last);
// The elements sorted ascending with equal neighbours reduced to one.
CStringList sortedUnique(const CStringList& list);

// Clear out, then fill it with the white-space separated tokens of text. A token may be enclosed
// in double quotes, which keep its white space and are not part of it; a quote elsewhere is an
// error. An error's code is the 1-based position of the character its message is about; the tokens
// found before the error stay in out.
omUtil::Error tokenizeQuoted(const CString& text, CStringList& out);
// The same, but double quotes may appear anywhere in a token and switch quoting on and off, and a
// backslash takes the following backslash or double quote literally.
omUtil::Error tokenizeEscaped(const CString& text, CStringList& out);

// text with every backslash doubled.
IString escapeBackslashes(const IString& text);
// text with every backslash, '{' and '}' preceded by a backslash.
IString escapeBracesAndBackslashes(const IString& text);

namespace detail {

// Moves part into a new last element of list.
template <class S>
void appendMoved(omArrayOf<S>& list, S&& part) {
    S* slot = static_cast<S*>(list.raw().appendConstruct(&omContainerDetail::constructOne<S>));
    slot->swap(part);
}

// Walks the text with a cursor instead of erasing split-off parts from a copy; the parts are the
// same, and so are the indices the predicate sees.
template <class S, class Pred>
omArrayOf<S> splitAt(const S& text, Pred isSeparator, bool skipEmpty, bool keepSeparators) {
    omArrayOf<S> parts;
    const unsigned length = static_cast<unsigned>(text.length());
    unsigned start = 0;
    while (start < length) {
        const int found = text.findIf(
            [&](auto value, int index) { return isSeparator(value, index - static_cast<int>(start)); },
            start);
        if (found < 0) {
            break;
        }
        const unsigned distance = static_cast<unsigned>(found) - start;
        if (distance > 0) {
            appendMoved(parts, text.substr(start, distance));
            start += keepSeparators ? distance : distance + 1;
        } else {
            if (keepSeparators) {
                appendMoved(parts, text.substr(start, 1));
            } else if (!skipEmpty) {
                appendMoved(parts, S());
            }
            start += 1;
        }
    }
    if (start < length) {
        appendMoved(parts, text.substr(start));
    }
    return parts;
}

}  // namespace detail

template <class Pred, std::enable_if_t<std::is_invocable_r_v<bool, Pred, unsigned char, int>, int>>
CStringList splitString(const CString& text, Pred pred, bool skipEmpty, bool keepSeparators) {
    return detail::splitAt(text, pred, skipEmpty, keepSeparators);
}

template <class Pred, std::enable_if_t<std::is_invocable_r_v<bool, Pred, char16_t, int>, int>>
IStringList splitString(const IString& text, Pred pred, bool skipEmpty, bool keepSeparators) {
    return detail::splitAt(text, pred, skipEmpty, keepSeparators);
}

}  // namespace omString
