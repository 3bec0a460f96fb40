// Both readers of the text layers' RTF in the libFuzzer form, run without libFuzzer over a fixed corpus
// (the writers' golden strings and hostile seeds) and seeded mutations of it, so that a run repeats
// exactly. Whatever the bytes: no crash, a text object from the text-layer reader for any input under
// the limit, every run with a usable size, and the document reader ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QTextDocument>

#include "Engine/Layers/Text/LayerTextObj.h"
#include "UI/Dialogs/Text/RtfDocumentConverter.h"
#include "UI/Dialogs/Text/TextLayerRtfConverter.h"

namespace {

// Aborts instead of returning an error, so a broken rule ends the process as a crash would. The
// message goes to standard error because main sends standard output to /dev/null.
void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "rtf fuzz: %s\n", what);
        std::abort();
    }
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

// Gives the same input to both readers: the text-layer reader gets the raw bytes, the document
// reader gets them decoded from UTF-8, with invalid sequences turned into replacement characters.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const om::RefPtr<LayerTextObj> text = TextLayerRtfConverter::instance().fromRtfBytes(bytes);
    require(text.get() != nullptr, "no text object");
    for (int i = 0; i < text->runCount; ++i) {
        const float s = text->GetRunStyle(i).fontSize;
        // A NaN size fails the first comparison and an infinite one the second, so both abort as
        // well.
        require(s > 0 && s <= 2000, "unusable size");
    }
    QTextDocument document;
    // The string passed below is built from a pointer into this one, so it needs a name and must
    // live through the call.
    const QString unicode = QString::fromUtf8(bytes);
    RtfDocumentConverter(&document)
        .fromRtf(omString::IString(reinterpret_cast<const char16_t*>(unicode.utf16()),
                                   static_cast<unsigned>(unicode.size())));
    return 0;
}

namespace {

void run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// Besides ordinary documents the seeds hold an empty input, 100000 nested groups, a negative
// binary length, numbers far beyond 64 bits, double-byte text and groups that are never closed.
std::vector<std::string> corpus() {
    return {
        "",
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Arial}}\n"
        "{\\colortbl ;\\red0\\green0\\blue0;}\n\\viewkind4\\uc1\\pard\\cf1\\b\\f0\\fs72\\u72?\\u105?\\b0}\n",
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 \\'41\\'72\\'69\\'61\\'6c;}}"
        "{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs72\\strike0\\i0\\b\\ulnone"
        "\\u72?\\u105?\\par}",
        "{\\rtf1\\ansi{\\fonttbl}{\\colortbl ;}\\viewkind4\\uc1\\pard\\par}",
        std::string(100000, '{'),
        "{\\rtf1 \\bin-5 abc}",
        "{\\rtf1 \\fs123456789012345678901234567890 \\u-123456789012345678901234567890?}",
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil;Arial}}{\\colortbl ;}x}",
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c;}}{\\colortbl ;\\red1\\green2\\blue3;}\\f0\\cf1 "
        "\\'82\\'6c\\'e9}",
        "{\\rtf1{\\*\\x {\\b a}}\\'g0",
    };
}

// Fragments of RTF syntax, inserted whole because single random bytes would rarely form a control
// word. The last one is larger than a signed 32-bit integer can hold.
const char* const kTokens[] = {"{", "}", "\\", "\\'", "\\u", "?", ";", " ", "\\bin", "\\f", "\\fs", "\\cf",
                               "\\par", "\\*", "\\fonttbl", "\\colortbl", "\\red", "\\fcharset", "-", "9999999999"};

// Applies one to four random edits to its own copy of the input. The seeds are only read.
std::string mutate(std::string input, const std::vector<std::string>& seeds, std::mt19937& random) {
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int s = 0; s < steps; ++s) {
        // The position may equal the length, which makes the insertion an append.
        const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
        switch (random() % 5) {
            case 0:
                if (!input.empty()) {
                    input[random() % input.size()] ^= static_cast<char>(1 << (random() % 8));
                }
                break;
            case 1:
                input.insert(at, 1, static_cast<char>(random() % 256));
                break;
            case 2:
                input.insert(at, kTokens[random() % std::size(kTokens)]);
                break;
            case 3:
                if (!input.empty()) {
                    // erase stops at the end of the string, so a count of up to 8 near the end
                    // removes just what is left.
                    input.erase(random() % input.size(), 1 + random() % 8);
                }
                break;
            default: {
                const std::string& other = seeds[random() % seeds.size()];
                if (!other.empty()) {
                    // Splices in 1 to 16 bytes from a random place in a seed, fewer if the seed
                    // ends sooner.
                    input.insert(at, other, random() % other.size(), 1 + random() % 16);
                }
                break;
            }
        }
    }
    // The cap keeps chained mutations from growing without bound. The seed of 100000 braces
    // therefore runs at full length once, unmutated, and is cut to 4096 bytes after its first
    // mutation.
    return input.size() > 4096 ? input.substr(0, 4096) : input;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt is told of the program name alone, so input file names are not parsed as Qt options.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    qInstallMessageHandler(quiet);
    // The text-layer reader reports to standard output; a fuzz run keeps it quiet.
    std::FILE* sink = std::freopen("/dev/null", "w", stdout);
    (void)sink;
    // With arguments, each file is run once as it is, which replays a saved input. A file that
    // cannot be opened runs as an empty input.
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream file(argv[i], std::ios::binary);
            run(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
        }
        return 0;
    }
    const std::vector<std::string> seeds = corpus();
    for (const std::string& seed : seeds) {
        run(seed);
    }
    std::mt19937 random(20261218);
    constexpr int kMutations = 20000;
    std::string input;
    for (int i = 0; i < kMutations; ++i) {
        // Every sixteenth round starts again from a seed. In between, each result feeds the next
        // round, so a chain gathers at most 16 times 4, or 64, edits.
        if (i % 16 == 0) {
            input = seeds[random() % seeds.size()];
        }
        input = mutate(input, seeds, random);
        run(input);
    }
    std::fprintf(stderr, "rtf fuzz: %zu seeds, %d mutations\n", seeds.size(), kMutations);
    return 0;
}
