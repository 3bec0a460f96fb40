#pragma once
// Reads a date and time out of a text by a format of conversions, into a broken-down calendar time.
// English day and month names only, no time zones, independent of the locale.

#include <ctime>

// Walks the format: white space matches any run of white space (also none), "%" starts a
// conversion, any other character must equal the next text character exactly. Names compare
// without letter case, full name first, then the abbreviation. Numbers are unsigned decimal, read
// while they stay within the conversion's upper bound and its digit count.
//
// Conversions: %% %a %A %b %B %h %C %c %D %d %e %E %O %H %k %I %l %j %M %m %n %t %R %S %T %U %W %w
// %x %X %Y %y. "%C" and "%y" follow the century rule: a two-digit year without a century is
// 1969 ... 1999 above 68, 2000 ... 2068 otherwise; once a year has been read by either, "%y"
// replaces its last two digits and "%C" sets its century.
//
// Fields the format does not touch keep their values; fields filled before a failure keep theirs.
// Returns the position just after the last character read when the whole format matched, else null.
const char* omParseDateTime(const char* text, const char* format, std::tm* time);
