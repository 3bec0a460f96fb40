// Writes the factory brush library from its source at build time:
//   qs_brushfactory_gen <source.json> <library.sqlite3>

#include <cstdio>
#include <string>

#include "Base/String.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Factory/FactoryBrushSource.h"
#include "Brushes/Factory/FactoryLibraryWriter.h"

namespace {

// Every brush, set, icon and texture has its own id; the library draws a probe id or two, counted so
// that the file comes out the same on every run.
omString::IString& countedIds(omString::IString& out) {
    static unsigned next = 0;
    out.sprintf(u"FAC70000%08X%08X%08X", 0u, 0u, ++next);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source.json> <library.sqlite3>\n", argv[0]);
        return 2;
    }
    FactoryBrushSource source;
    std::string error;
    if (!readFactoryBrushSource(argv[1], source, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    BrushPresetDatabase::initializeModule(&countedIds, nullptr);
    const bool written = writeFactoryLibrary(source, argv[2], error);
    BrushPresetDatabase::releaseModule();
    if (!written) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}
