// Runs a libFuzzer-style entry without libFuzzer: every file named on the command line, or else a
// fixed corpus followed by a fixed number of seeded random mutations of it, so that a run takes
// well under a second and repeats exactly.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string utf16le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t u : text) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

std::string utf16be(const std::u16string& text) {
    std::string bytes = "\xFE\xFF";
    for (const char16_t u : text) {
        bytes += static_cast<char>(u >> 8);
        bytes += static_cast<char>(u & 0xFF);
    }
    return bytes;
}

std::vector<std::string> corpus() {
    const std::u16string table =
        u"/* texts */\n\"Select_Invert\" = \"Invert\";\n\"a\\\"b\\\\\\n\" = \"x\\ty\";\n";
    return {
        "",
        "\"k\" = \"v\";",
        "/* c * / ** */ \"k\"=\"v\";\"k\"=\"w\";",
        "\xEF\xBB\xBF\"caf\xC3\xA9\" = \"\xE2\x82\xAC\";",
        "\"unterminated",
        "/* open",
        "\"k\" \"v\";",
        "// line\n",
        std::string("\xFF\xFE\0\0", 4),
        utf16le(table),
        utf16be(table),
        utf16le(u"\"\xD83D\xDE00\" = \"\xDC00\";"),
    };
}

const char* const kTokens[] = {"\"", "\\", "/*", "*/",  "*",   "/",       "=",
                               ";",  " ",  "\n", "\\n", "\\q", "\xFF\xFE"};

std::string mutate(std::string input, const std::vector<std::string>& seeds, std::mt19937& random) {
    const int steps = 1 + static_cast<int>(random() % 4);
    for (int s = 0; s < steps; ++s) {
        const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
        switch (random() % 5) {
            case 0:  // flip a bit
                if (!input.empty()) {
                    input[random() % input.size()] ^= static_cast<char>(1 << (random() % 8));
                }
                break;
            case 1:  // insert a byte
                input.insert(at, 1, static_cast<char>(random() % 256));
                break;
            case 2:  // insert a token of the format
                input.insert(at, kTokens[random() % std::size(kTokens)]);
                break;
            case 3:  // erase a run
                if (!input.empty()) {
                    input.erase(random() % input.size(), 1 + random() % 8);
                }
                break;
            default: {  // splice in a piece of another seed
                const std::string& other = seeds[random() % seeds.size()];
                if (!other.empty()) {
                    const std::size_t from = random() % other.size();
                    input.insert(at, other, from, 1 + random() % 16);
                }
                break;
            }
        }
    }
    return input.size() > 4096 ? input.substr(0, 4096) : input;
}

}  // namespace

int main(int argc, char** argv) {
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
    std::mt19937 random(20240607);
    constexpr int kMutations = 20000;
    std::string input;
    for (int i = 0; i < kMutations; ++i) {
        // Mostly keep mutating the last input, now and then start again from a seed.
        if (i % 16 == 0) {
            input = seeds[random() % seeds.size()];
        }
        input = mutate(input, seeds, random);
        run(input);
    }
    std::printf("strings table fuzz: %zu seeds, %d mutations\n", seeds.size(), kMutations);
    return 0;
}
