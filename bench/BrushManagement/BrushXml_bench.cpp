// The brush XML of a 400-brush set: our reader (SAX events into import records with fresh brushes) and
// writer (brush getters formatted into a safely replaced file) against libxml2's own text reader and
// text writer over the same document. The reference reader visits every element and attribute value;
// the reference writer writes the same elements and attribute texts (taken from the document once)
// and, like ours, syncs the file before renaming it over the target. A memcpy of the document's bytes
// gives the machine's limit for a pass over them.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../BenchReport.h"
#include "Brushes/Database/Sets/BrushPresetSet.h"
#include "Brushes/Management/BrushXmlIO.h"
#include "Brushes/Presets/BrushPreset.h"
#include "XML/PreferenceOwners/BrushManager.h"

namespace {

using omString::IString;

// The least that the exporter needs from a manager: one set at index 0 and null for any other
// index. The remaining overrides do nothing.
class OneSetManager : public TpBrushManager {
public:
    bool initializeLibrary(const omOS::Filename&) override { return false; }
    void saveBrushCommands(const omOS::Filename&) override {}
    void loadLegacyBrushPresets(const omOS::Filename&) override {}
    BrushPresetSet* brushSetAt(int index) override { return index == 0 ? set.get() : nullptr; }
    om::RefPtr<BrushPresetSet> set;
};

// One entry of a flat list from which BM_WriteReference replays the document. An outer element
// with one empty child becomes +1, 0, -1; the closing entry has no name and no attributes.
struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    int depthChange = 0;  // +1 opens a nested element, -1 closes one, 0 an empty element
};

class Fixture {
public:
    Fixture() {
        // An unset or empty TMPDIR falls back to /tmp. The process id keeps the folders of
        // simultaneous runs apart.
        const char* base = std::getenv("TMPDIR");
        m_folder = std::string(base && *base ? base : "/tmp") + "/qs-brushxml-bench-" + std::to_string(getpid());
        std::remove(m_folder.c_str());
        ::mkdir(m_folder.c_str(), 0700);
        manager.set = om::RefPtr<BrushPresetSet>(new BrushPresetSet(u"uuid", u"Bench Set", 1, u"Bench"));
        // Eight media types taken in turn, so each is used by 50 of the 400 brushes.
        const std::int32_t media[] = {0, 2, 3, 5, 12, 24, 26, BrushPreset::kCustom};
        for (int i = 0; i < 400; ++i) {
            om::RefPtr<BrushPreset> b(new BrushPreset);
            IString id;
            // The product wraps at 32 bits and spreads the leading digits: i = 1 gives 9E3779B1, i
            // = 2 gives 3C6EF362. The running number at the end makes the id unique by itself.
            id.sprintf(u"%08X-BENCH-%04d", unsigned(i * 2654435761u), i);
            b->setId(id);
            b->setMediaType(media[i % 8]);
            // The values repeat with different periods, so the attribute texts vary from brush to
            // brush. Here the first runs from 1 to 7 and the second from 10 to 59, so the first
            // stays the smaller.
            b->setRadius(1.0f + float(i % 7), 10.0f + float(i % 50));
            b->setFlow(0.25f, 0.5f + float(i % 5) / 10.0f);
            b->setSpacingBias(0.1f * float(1 + i % 9));
            b->setHardness(float(i % 10) / 10.0f);
            b->setRotationJitter(float(i % 360));
            IString name;
            name.sprintf(u"Brush %d", i);
            b->setPersonalizedName(name);
            // Every third brush gets a texture and every fourth the paper texture. Multiples of 12
            // have both, so the document holds all four combinations.
            if (i % 3 == 0) {
                b->setTexture(u"Grain", 1 + i % 2);
            }
            if (i % 4 == 0) {
                b->setUsePaperTexture(true);
            }
            manager.set->appendBrush(b);
        }
        documentPath = m_folder + "/set.xml";
        TpDbBrushIO io(&manager);
        // The document is written by our own writer. Both readers parse this file, and the
        // reference writer repeats its elements.
        io.exportBrushSet(0, IString(documentPath.c_str(), omString::kUTF8Encoding));
        std::ifstream in(documentPath, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        document = bytes.str();
        // Parses the file from disk, so it has to follow the export.
        collectElements();
    }
    ~Fixture() {
        // rmdir removes just an empty folder, so a new output file needs its name in this list.
        // The .tmp file is left over only when a reference write fails before its rename.
        for (const char* leaf : {"/set.xml", "/ours.xml", "/reference.xml", "/reference.xml.tmp"}) {
            std::remove((m_folder + leaf).c_str());
        }
        ::rmdir(m_folder.c_str());
    }

    std::string file(const char* leaf) const { return m_folder + leaf; }

    OneSetManager manager;
    std::string documentPath;
    std::string document;
    std::vector<Element> elements;

private:
    // Flattens the document into elements ahead of the timing, so that the reference writer isn't
    // charged for parsing.
    void collectElements() {
        xmlTextReaderPtr reader = xmlReaderForFile(documentPath.c_str(), nullptr, XML_PARSE_NONET);
        // The reader returns 1 for each node, 0 at the end and -1 on an error, and the loop stops
        // at either of the last two.
        while (reader != nullptr && xmlTextReaderRead(reader) == 1) {
            const int type = xmlTextReaderNodeType(reader);
            // libxml2 reports an end only for elements that aren't written as empty, which is why
            // empty ones carry 0 and get no closing entry.
            if (type == XML_READER_TYPE_END_ELEMENT) {
                elements.push_back({"", {}, -1});
                continue;
            }
            if (type != XML_READER_TYPE_ELEMENT) {
                continue;
            }
            Element element;
            element.name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader));
            // Asked before the loop below moves to the attributes, because the answer holds for
            // the element and not for an attribute node.
            element.depthChange = xmlTextReaderIsEmptyElement(reader) ? 0 : 1;
            while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
                // The reader owns these strings and may reuse them at the next step, so they are
                // copied here.
                element.attributes.emplace_back(reinterpret_cast<const char*>(xmlTextReaderConstName(reader)),
                                                reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)));
            }
            elements.push_back(std::move(element));
        }
        xmlFreeTextReader(reader);
    }

    std::string m_folder;
};

// Built on first use, ahead of the timed loops, and shared by all five benchmarks.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ReadOurs(benchmark::State& state) {
    Fixture& f = fixture();
    const IString path(f.documentPath.c_str(), omString::kUTF8Encoding);
    for (auto _ : state) {
        ImportBrushData data;
        // The brush count is checked so that a partial read can't pass as a fast one. The test for
        // empty comes first and guards the access to sets[0].
        if (!TpDbBrushIO::importFile(data, path) || data.sets.empty() || data.sets[0]->brushes.size() != 400) {
            state.SkipWithError("read failed");
        }
        benchmark::DoNotOptimize(data.sets.data());
    }
    // All five benchmarks count the size of this one document per round, which makes their byte
    // rates comparable.
    state.SetBytesProcessed(state.iterations() * std::int64_t(f.document.size()));
}

void BM_ReadReference(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // Created anew in each round, so opening and reading the file is timed, as it is for
        // importFile(). A null reader makes the first read return -1, which the check after the
        // loop reports.
        xmlTextReaderPtr reader = xmlReaderForFile(f.documentPath.c_str(), nullptr, XML_PARSE_NONET);
        std::size_t seen = 0;
        int result = 0;
        while ((result = xmlTextReaderRead(reader)) == 1) {
            if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT) {
                continue;
            }
            // Measuring the lengths touches every byte of the names and values. The sum goes to
            // DoNotOptimize, so the compiler can't drop the work.
            seen += std::strlen(reinterpret_cast<const char*>(xmlTextReaderConstName(reader)));
            while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
                seen += std::strlen(reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)));
            }
        }
        xmlFreeTextReader(reader);
        // Zero means the end of the document was reached; -1 means the parser stopped early.
        if (result != 0) {
            state.SkipWithError("read failed");
        }
        benchmark::DoNotOptimize(seen);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(f.document.size()));
}

void BM_WriteOurs(benchmark::State& state) {
    Fixture& f = fixture();
    TpDbBrushIO io(&f.manager);
    const IString path(f.file("/ours.xml").c_str(), omString::kUTF8Encoding);
    for (auto _ : state) {
        if (!io.exportBrushSet(0, path)) {
            state.SkipWithError("write failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(f.document.size()));
}

void BM_WriteReference(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string target = f.file("/reference.xml");
    const std::string temporary = target + ".tmp";
    // libxml2 takes unsigned characters. The cast borrows the string's buffer, which stays valid
    // because the fixture's elements aren't changed during the run.
    const auto x = [](const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); };
    for (auto _ : state) {
        xmlTextWriterPtr writer = xmlNewTextWriterFilename(temporary.c_str(), 0);
        xmlTextWriterSetIndent(writer, 1);
        xmlTextWriterSetIndentString(writer, reinterpret_cast<const xmlChar*>("  "));
        xmlTextWriterStartDocument(writer, "1.0", "UTF-8", "yes");
        for (const Element& element : f.elements) {
            // A closing entry ends the innermost open element, so the order of the list alone
            // restores the nesting.
            if (element.depthChange < 0) {
                xmlTextWriterEndElement(writer);
                continue;
            }
            xmlTextWriterStartElement(writer, x(element.name));
            for (const auto& [name, value] : element.attributes) {
                xmlTextWriterWriteAttribute(writer, x(name), x(value));
            }
            // No closing entry will follow an empty element, so it is ended here.
            if (element.depthChange == 0) {
                xmlTextWriterEndElement(writer);
            }
        }
        const bool ended = xmlTextWriterEndDocument(writer) >= 0;
        // Freeing the writer closes its output, so the whole text has reached the file before the
        // sync below.
        xmlFreeTextWriter(writer);
        // The writer doesn't hand out its descriptor, so the file is opened again for the sync.
        // fsync acts on the file, and a read-only descriptor is enough.
        const int fd = ::open(temporary.c_str(), O_RDONLY);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        // The tests run from left to right, so a file that wasn't finished or synced doesn't
        // replace the target.
        if (!ended || !synced || std::rename(temporary.c_str(), target.c_str()) != 0) {
            state.SkipWithError("write failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(f.document.size()));
}

void BM_Memcpy(benchmark::State& state) {
    const std::string& source = fixture().document;
    // Allocated once outside the loop, so the copy alone is measured.
    std::string target(source.size(), '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        // Makes the compiler treat the copied bytes as read, so it can't leave the copy out.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(source.size()));
}

BENCHMARK(BM_ReadOurs)->Name("BrushXml/read400/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadReference)->Name("BrushXml/read400/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteOurs)->Name("BrushXml/write400/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteReference)->Name("BrushXml/write400/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Name("BrushXml/memcpy")->Unit(benchmark::kMicrosecond);

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS()
