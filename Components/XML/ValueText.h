#pragma once
// The text forms of attribute values: booleans, integers in decimal or hexadecimal, floats and
// doubles, UTC date-times, and the escaping of text for XML.
//
// Numbers are always written and read in the "C" form (decimal point ".", no grouping), whatever
// the locale of the process or the thread; nothing here touches the locale. Readers are tolerant:
// parseFloat and parseDouble also accept a decimal comma and thousands separators
// (normalizeNumber). Every parse answers its default when the text holds no number. Integers are
// 32 bits wide; a number beyond the range reads as the nearest end of it.
//
// Formatting is cut to 63 UTF-16 units.

#include <cstdint>

#include "Base/String.h"

namespace omXML {

// "true" or "false".
omString::IString formatBool(bool value);
// "true" and "yes" give true, "false" and "no" false, ignoring case; anything else the default.
bool parseBool(const omString::IString& text, bool defaultValue);

// "%d"; parsed like scanf's "%d" (leading white space, an optional sign, digits; text after the
// number is ignored).
omString::IString formatInt(std::int32_t value);
std::int32_t parseInt(const omString::IString& text, std::int32_t defaultValue);
// "%u"; parsed like scanf's "%u" (a minus sign negates modulo 2^32).
omString::IString formatUInt(std::uint32_t value);
std::uint32_t parseUInt(const omString::IString& text, std::uint32_t defaultValue);

// "%ld" of a 32-bit number; parsed like wcstol in base 10: the default only when no character was
// consumed.
omString::IString formatLong(std::int32_t value);
std::int32_t parseLong(const omString::IString& text, std::int32_t defaultValue);
// "%lu", or "0x%lx" when hex; parsed like wcstoul, in base 16 when the text holds "0x" or "0X"
// anywhere, else in base 10.
omString::IString formatULong(std::uint32_t value, bool hex);
std::uint32_t parseULong(const omString::IString& text, std::uint32_t defaultValue);
// "%d", or "0x%02x" when hex; parsed with parseULong, results above 255 giving the default.
omString::IString formatByte(std::uint8_t value, bool hex);
std::uint8_t parseByte(const omString::IString& text, std::uint8_t defaultValue);

// "%.*f" with precision decimals (6 for a negative precision).
omString::IString formatFloat(float value, int precision);
omString::IString formatDouble(double value, int precision);
// normalizeNumber, then scanned like scanf's "%f": the default unless a number was read.
float parseFloat(const omString::IString& text, float defaultValue);
// normalizeNumber, then like wcstod: the default only when no character was consumed.
double parseDouble(const omString::IString& text, double defaultValue);

// Seconds since 1970-01-01 UTC as "%d-%02d-%02dT%02d:%02d:%02dZ"; empty when the time cannot be
// broken down.
omString::IString formatDateTime(std::int64_t time);
// "year-month-dayThour:minute:second" followed by nothing, "Z", or "+hh:mm" / "-hh:mm" (a zone
// east or west of UTC); the seconds since 1970-01-01 UTC, or the default for any other text or a
// time the C library cannot represent.
std::int64_t parseDateTime(const omString::IString& text, std::int64_t defaultValue);

// Equal ignoring case, unit by unit (each UTF-16 unit lower-cased on its own).
bool equalsIgnoreCase(const omString::IString& text, const omString::IString& other);

// Makes a number written with a locale's decimal comma or thousands separators readable: from the
// last character to the first, digits and "+-Ee" stay, the last other character that is not
// white space becomes ".", and every other character, white space included, goes. "1.234,5" and
// "1,234.5" both become "1234.5".
omString::IString normalizeNumber(const omString::IString& text);

// The text with &, ", < and > replaced by the character references "&#38;", "&#34;", "&#60;" and
// "&#62;"; every other character, the apostrophe included, stays.
omString::IString escapeText(const omString::IString& text);

}  // namespace omXML
