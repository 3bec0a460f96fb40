// Fuzz entry for data-resource text and ".strings" tables, in the libFuzzer form. Whatever the bytes,
// decoding and parsing must not fail, a refused table must be empty, an accepted one must hold as
// many entries as reported, and writing an accepted table out again must parse back to the same
// table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/StringsTable.h"

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "strings table fuzz: %s\n", what);
        std::abort();
    }
}

void appendQuoted(std::u16string& out, const omString::IString& text) {
    out += u'"';
    for (int i = 0; i < text.length(); ++i) {
        const char16_t c = text[static_cast<unsigned>(i)];
        if (c == u'"' || c == u'\\') {
            out += u'\\';
        }
        out += c;
    }
    out += u'"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const omString::IString text = omDecodeTextResource(data, size);
    omStringTable table;
    const int count = omParseStringsTable(text, table);
    if (count < 0) {
        require(count == -1 && table.empty(), "a refused table is not empty");
        return 0;
    }
    require(count == table.size(), "the count differs from the entries");

    std::u16string written = u"/* written back */\n";
    for (auto it = table.begin(); it != table.end(); ++it) {
        appendQuoted(written, it.key());
        written += u" = ";
        appendQuoted(written, it.value());
        written += u";\n";
    }
    omStringTable again;
    require(omParseStringsTable(omString::IString(written.data(), static_cast<unsigned>(written.size())),
                                again) == count,
            "the written table does not parse back");
    auto a = table.begin();
    for (auto b = again.begin(); b != again.end(); ++a, ++b) {
        require(a.key() == b.key() && a.value() == b.value(), "the written table reads back otherwise");
    }
    return 0;
}
