#pragma once
// Reads the text layers' RTF from a C stdio stream and feeds text, the font and colour tables and the run
// formatting to the text-layer converter. It follows the group structure (a group's end restores the
// destination, not the formatting), knows the font table, the colour table, skipped destinations and
// the raw ("\bin") and hex ("\'") input states. Bounded against hostile input: nesting deeper than
// kMaxDepth fails as out of memory, overlong control words are ignored and numbers saturate.

#include <cstdio>

class TextLayerRtfConverter;

class RtfTokenReader {
public:
    // 0 when the whole stream was read with balanced groups; otherwise
    // 1 unbalanced "}", 2 no memory (or nesting too deep), 3 groups open at the end, 4 bad hex digit,
    // 5 inconsistent table, 6 bad input state, 7 end of input inside a control word.
    static int parse(std::FILE* stream, TextLayerRtfConverter& sink);

    static constexpr int kMaxDepth = 512;
};
