#pragma once
// ".strings" string tables and the text of data resources.
//
// A table text is a list of entries `"key" = "value";`, with comments `/* ... */` between entries
// and white space anywhere outside the quotes. Inside quotes a backslash escapes a double quote or
// a backslash and writes \n, \r and \t as line feed, carriage return and tab; any other escaped
// character is dropped together with its backslash. Keys and values may be empty and may hold any
// character, line breaks included.

#include <cstddef>

#include "Base/String.h"
#include "Base/Tree.h"

// Key to value; keys compare by UTF-16 code units, so letter case counts.
using omStringTable = omMapOf<omString::IString, omString::IString>;

// Empties the table, then parses text into it: the number of entries (a later entry with the same
// key replaces the earlier value), or -1 on a syntax error or a text that ends inside an entry or a
// comment, and then the table stays empty.
int omParseStringsTable(const omString::IString& text, omStringTable& table);

// The text of a data resource of size bytes, chosen by its byte-order mark: UTF-32 marks give an
// empty text; FF FE starts UTF-16 little-endian and FE FF UTF-16 big-endian text ((size - 2) / 2
// code units, a last odd byte ignored); anything else is UTF-8, a leading EF BB BF skipped. The text
// ends at its first NUL code unit.
omString::IString omDecodeTextResource(const void* data, std::size_t size);
