// SAX reading of a large recording-like XML file in MB/s: ours (libxml2's events turned into UTF-16
// calls on a content handler, attribute lists built for every element) against libxml2's own SAX
// parse of the same file with empty callbacks, the cost floor of the parser itself.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "../BenchReport.h"
#include "XML/SAXContentHandler.h"
#include "XML/SAXReader.h"

namespace {

// About 32 MB: stroke events with attributes, text around entities, nested groups.
class RecordingFile {
public:
    // The process id in the name keeps runs going on at the same time from writing over each
    // other's file. The whole file is written here, once, so no benchmark loop pays for producing
    // it.
    RecordingFile() {
        const char* base = std::getenv("TMPDIR");
        m_path =
            std::string(base && *base ? base : "/tmp") + "/qs-sax-bench-" + std::to_string(getpid()) + ".xml";
        std::FILE* out = std::fopen(m_path.c_str(), "wb");
        if (!out) {
            // An empty path marks that there is no file: the destructor then removes nothing, and
            // size() stays 0.
            m_path.clear();
            return;
        }
        // The fixed seed repeats the same number sequence on every run, so timings of one build
        // compare like with like.
        std::mt19937 generator(310);
        // The generator's result type may be wider than unsigned, and %u needs exactly an unsigned
        // argument.
        const auto random = [&generator] { return static_cast<unsigned>(generator()); };
        std::fputs(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<recording version=\"1.0\">\n",
            out);
        for (int stroke = 0; stroke < 20000; ++stroke) {
            std::fprintf(out, "  <action name=\"Brush Stroke %d\" tool=\"pencil &#38; ink\">\n", stroke);
            for (int i = 0; i < 16; ++i) {
                // Zero padding keeps the fractions right: 57 and 4 give time="57.004", and a
                // pressure draw of 1234 gives 0.001234.
                std::fprintf(out,
                             "    <event kind=\"delta\" time=\"%u.%03u\" x=\"%u.%02u\" y=\"%u.%02u\" "
                             "pressure=\"0.%06u\" tilt=\"%u\"/>\n",
                             random() % 100000, random() % 1000, random() % 4000, random() % 100,
                             random() % 3000, random() % 100, random() % 1000000, random() % 90);
            }
            // The entities interrupt the text, and the two bytes C3 A9 are one UTF-8 character
            // that becomes a single UTF-16 unit.
            std::fprintf(out, "    <note>Stroke %d &amp; caf\xC3\xA9 &lt;%u&gt;</note>\n  </action>\n",
                         stroke, random() % 1000);
        }
        std::fputs("</recording>\n", out);
        // The position must be read before the close; at the end of a binary stream it is the byte
        // count.
        m_size = std::ftell(out);
        std::fclose(out);
    }
    ~RecordingFile() {
        if (!m_path.empty()) {
            std::remove(m_path.c_str());
        }
    }

    const std::string& path() const { return m_path; }
    long size() const { return m_size; }

private:
    std::string m_path;
    long m_size = 0;
};

// The file is created on the first call and shared by both benchmarks; the static's destructor
// deletes it at normal exit.
const RecordingFile& recording() {
    static const RecordingFile file;
    return file;
}

// Counts what it is given, as a real reader at least looks at its events.
class CountingHandler : public omXML::SAXContentHandler {
public:
    long elements = 0;
    long units = 0;
    bool startElement(const omString::IString&, const omString::IString& localName, const omString::IString&,
                      const omXML::SAXAttributes& attributes) override {
        // One for the element plus one per attribute: an event with its six attributes adds 7, an
        // action with two adds 3.
        elements += 1 + attributes.getLength();
        units += localName.length();
        return true;
    }
    bool characters(const omString::IString& text) override {
        units += text.length();
        return true;
    }
};

void BM_Ours(benchmark::State& state) {
    const RecordingFile& file = recording();
    const omString::IString path(file.path().c_str(), omString::kUTF8Encoding);
    for (auto _ : state) {
        // Creating and deleting the reader is timed, as the reference also makes and frees a
        // parser context in each iteration.
        omXML::SAXXMLReader* reader = omXML::createSAXXMLReader();
        CountingHandler handler;
        reader->setContentHandler(&handler);
        if (!reader->parseFile(path)) {
            state.SkipWithError("parse failed");
        }
        delete reader;
        // Using the totals keeps the counting from being optimised away.
        benchmark::DoNotOptimize(handler.elements + handler.units);
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}

void emptyStartElement(void*, const xmlChar*, const xmlChar**) {}
void emptyEndElement(void*, const xmlChar*) {}
void emptyCharacters(void*, const xmlChar*, int) {}
// Looks names up among XML's predefined entities, which cover the amp, lt and gt used in the file.
xmlEntityPtr predefinedEntity(void*, const xmlChar* name) {
    return xmlGetPredefinedEntity(name);
}

// The same classic handler table and file context, every callback empty.
void BM_Reference(benchmark::State& state) {
    const RecordingFile& file = recording();
    xmlSAXHandler handlers;
    // Zeroing leaves the unset callbacks null and the table without the SAX2 marker, so libxml2
    // calls startElement and endElement rather than their namespace-aware forms.
    std::memset(&handlers, 0, sizeof handlers);
    handlers.getEntity = predefinedEntity;
    handlers.startElement = emptyStartElement;
    handlers.endElement = emptyEndElement;
    handlers.characters = emptyCharacters;
    for (auto _ : state) {
        xmlParserCtxtPtr context = xmlCreateURLParserCtxt(file.path().c_str(), XML_PARSE_NONET);
        // The context owns the table it was created with. It is put back before the context is
        // freed, because xmlFreeParserCtxt frees whatever sax points to, and handlers lives on the
        // stack.
        xmlSAXHandlerPtr own = context->sax;
        context->sax = &handlers;
        context->replaceEntities = 1;
        xmlParseDocument(context);
        context->sax = own;
        if (!context->wellFormed) {
            state.SkipWithError("parse failed");
        }
        xmlFreeParserCtxt(context);
    }
    state.SetBytesProcessed(state.iterations() * file.size());
}

BENCHMARK(BM_Ours)->Name("SAXRead/recording/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference)->Name("SAXRead/recording/reference")->Unit(benchmark::kMillisecond);

}  // namespace

QS_BENCHMARK_MAIN_WITH_RATIOS()
