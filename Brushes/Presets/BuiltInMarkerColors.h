#pragma once
// The built-in catalogue of marker colours: code, English name, colour and complementary codes of each
// of the 357 colours of the marker range, in catalogue order (BV0000 first, N10 last). The colour
// library of the brush database copies every record into a colour keyed by its code; the built-in
// colour groups name their colours by these codes.
//
// The records are filled during static initialisation and never changed; do not read them from
// another static initialiser.

#include <string>

struct MarkerColorRecord {
    std::string Number;         // the code: a family prefix and a number, or "100" and "110"
    std::string Name;           // English name, UTF-8, at most 29 bytes
    unsigned char R;
    unsigned char G;
    unsigned char B;
    std::string Complementary;  // codes, each followed by a comma ("B18,B26,B28,"); empty for none
};

inline constexpr int kBuiltInMarkerColorCount = 357;

extern const MarkerColorRecord builtInMarkerColors[kBuiltInMarkerColorCount];

// The first record of builtInMarkerColors; count receives the number of records.
const MarkerColorRecord* builtInMarkerColorRecords(int& count);
