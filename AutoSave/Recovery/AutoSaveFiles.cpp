/*
 * Saves and loads the auto-save folder: two small XML indexes and one TIFF per layer, with the
 * attributes, name, optional text block and optional label image in tags and a sub-page beside the
 * pixels. Index writers stream attributes through an XMLWriter; index readers run a SAX parse
 * whose handler matches element paths and fills the caller's struct directly. Layer files go
 * through libtiff, where the main page has to be dealt with in full before the label page, because
 * libtiff works on one current directory at a time. Failures surface as omUtil::Error, and a read
 * that throws can leave the target struct partly filled.
 */
#include "AutoSave/Recovery/AutoSaveFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Base/Utility/Error.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "FileFormats/Tiff/TiffHandle.h"
#include "XML/SAXContentHandler.h"
#include "XML/SAXReader.h"
#include "XML/ValueText.h"
#include "XML/XMLWriter.h"

using omString::CString;
using omString::IString;

// The layer reader compares this text exactly, so changing it makes every layer file already on
// disk unreadable.
const char* const autoSaveSoftwareId = "org.quillstead.autosave";

namespace {

// Pixel rows per TIFF strip when writing. The reader takes the strip height from the file instead,
// so this can change without breaking existing files.
constexpr int32_t kStripRows = 256;

IString u8(const char* text) { return IString(text, omString::kUTF8Encoding); }
IString u8(const std::string& text) { return IString(text.c_str(), omString::kUTF8Encoding); }
IString number(int64_t value) { return u8(std::to_string(value)); }

// The text goes through "%s", so a percent sign in it is never taken for a format directive.
[[noreturn]] void fail(int code, const char* text) { throw omUtil::Error(code, "%s", text); }

// Only regular files are read: a link or a device in the folder is refused, as is an index too large to
// be one of ours.
void checkRegularFile(const std::string& path, int64_t maxBytes) {
    // lstat reports on a link itself rather than its target, which is what lets S_ISREG refuse
    // links. A maxBytes of 0 means no size limit, as used for layer files; the indexes pass
    // kMaxIndexBytes, 8 MiB or 8388608 bytes.
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (maxBytes > 0 && info.st_size > maxBytes))
        throw omUtil::Error(1, "Failed opening (%s) for read.", path.c_str());
}

void startWriting(omXML::XMLWriter& writer, const IString& path) {
    if (!writer.open(path) || !writer.writeDeclaration())
        throw omUtil::Error(1, "Failed opening (%s) for write.", path.asUTF8());
}

// Closes whatever elements are still open, so the writers may leave their outer ones unfinished:
// the frame index arrives here with layers, layer_stack_info and content all open. The result of
// close is checked because a write error may show up only then.
void finishWriting(omXML::XMLWriter& writer) {
    writer.endAllElements();
    if (!writer.close())
        fail(1, "Failed closing file.");
}

void attribute(omXML::XMLWriter& writer, const char16_t* name, const IString& value) {
    writer.writeAttribute(IString(name), value);
}

// The element path kept by both index readers: a backslash and the name per open element.
class PathHandler : public omXML::SAXContentHandler {
public:
    // Text between elements is ignored; the indexes keep all their data in attributes.
    bool characters(const IString&) override { return true; }
    bool startElement(const IString&, const IString& localName, const IString&,
                      const omXML::SAXAttributes& attributes) override {
        // An XML name cannot contain a backslash, so the separator is unambiguous and endElement
        // can cut at the last one.
        m_path += "\\";
        m_path += localName.asUTF8();
        return element(m_path, attributes);
    }
    bool endElement(const IString&, const IString&, const IString&) override {
        // Undoes one startElement: "\document\frames\frame" becomes "\document\frames". Without
        // this, siblings would pile up in the path and nothing after the first child would match.
        const size_t cut = m_path.rfind('\\');
        m_path.erase(cut == std::string::npos ? 0 : cut);
        return true;
    }

protected:
    // Called once per opening tag with the full path, the new element included. Returning false
    // refuses the index; an element that is merely unknown should return true.
    virtual bool element(const std::string& path, const omXML::SAXAttributes& attributes) = 0;
    static int32_t intValue(const omXML::SAXAttributes& a, const char16_t* name) {
        return omXML::parseInt(a.value(name), 0);
    }

private:
    std::string m_path;
};

// Runs one index file through a handler. The file check comes first, so nothing is parsed from a
// link, a device or an oversized file. The handler belongs to the caller and has to outlive this
// call; the reader that points to it is destroyed on return.
void parse(const IString& path, omXML::SAXContentHandler& handler) {
    checkRegularFile(path.asUTF8(), autosavelimits::kMaxIndexBytes);
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    if (reader == nullptr)
        fail(1, "");
    reader->setContentHandler(&handler);
    if (!reader->parseFile(path))
        fail(1, "");
}

// Fills a DocumentInfo while the document index is parsed. Matching whole paths means that a
// "frame" element anywhere but under \document\frames is passed over.
class DocumentInfoHandler final : public PathHandler {
public:
    explicit DocumentInfoHandler(DocumentInfo& info) : m_info(info) {}

protected:
    bool element(const std::string& path, const omXML::SAXAttributes& a) override {
        if (path == "\\document") {
            m_info.type = intValue(a, u"type");
            m_info.name = a.value(u"name");
        } else if (path == "\\document\\animation") {
            // The element's presence alone sets this; its numbers are stored as read, with no
            // range check here.
            m_info.hasAnimation = true;
            m_info.animation.width = intValue(a, u"size_x");
            m_info.animation.height = intValue(a, u"size_y");
            m_info.animation.framesPerSecond = intValue(a, u"fps");
            m_info.animation.frameCount = intValue(a, u"frame_count");
        } else if (path == "\\document\\frames\\frame") {
            const int32_t id = intValue(a, u"id");
            // Duplicates say nothing new; a list beyond the frame limit is not ours.
            if (std::find(m_info.frameIds.begin(), m_info.frameIds.end(), id) == m_info.frameIds.end()) {
                if (int32_t(m_info.frameIds.size()) > autosavelimits::kMaxFrames)
                    return false;
                m_info.frameIds.push_back(id);
            }
        } else if (path == "\\document\\tools") {
            m_info.perspectiveGuides = CString(a.value(u"perspective_guides").asUTF8());
        }
        return true;
    }

private:
    DocumentInfo& m_info;
};

// Fills a FrameInfo while a frame index is parsed. It limits only the number of layers; sizes and
// positions are checked by TpFrameInfoFileIO::read once the whole index is in.
class FrameInfoHandler final : public PathHandler {
public:
    explicit FrameInfoHandler(FrameInfo& info) : m_info(info) {}

protected:
    bool element(const std::string& path, const omXML::SAXAttributes& a) override {
        LayerStackInfo& s = m_info.stackInfo;
        if (path == "\\content\\frame") {
            m_info.frameNumber = intValue(a, u"index");
        } else if (path == "\\content\\layer_stack_info") {
            s.x = intValue(a, u"x");
            s.y = intValue(a, u"y");
            s.nx = intValue(a, u"nx");
            s.ny = intValue(a, u"ny");
            s.ox = intValue(a, u"ox");
            s.oy = intValue(a, u"oy");
            s.activeLayer = parseAutoSaveId(a.value(u"active_layer"));
            // Read as unsigned because a colour may use the top bit: 0xFFFFFFFF is written as
            // 4294967295, beyond the range of int32_t.
            s.backgroundColor = omXML::parseUInt(a.value(u"bg_color"), 0);
            s.backgroundShown = intValue(a, u"bg_color_on") != 0;
        } else if (path == "\\content\\layer_stack_info\\layers\\layer") {
            LayerStackEntry entry;
            entry.id = parseAutoSaveId(a.value(u"id"));
            entry.parentId = parseAutoSaveId(a.value(u"parent"));
            entry.name = a.value(u"_Name");
            // Without a valid identifier there is no layer file to look for, so the entry is
            // dropped and the rest of the index still counts.
            if (!entry.id.isSet())
                return true;
            for (const LayerStackEntry& seen : s.layers) {
                if (omUUID::compare(seen.id, entry.id) == 0)
                    return true;  // a duplicate identifier names the same file: the first entry holds
            }
            // Dropped entries and duplicates have returned before this point, so the limit counts
            // distinct layers: 512 are accepted and the next one refuses the index.
            if (int32_t(s.layers.size()) >= autosavelimits::kMaxLayers)
                return false;
            s.layers.push_back(std::move(entry));
        }
        return true;
    }

private:
    FrameInfo& m_info;
};

// ---- layer files ---------------------------------------------------------------------------------------

const char* textTag(TIFF* tiff, uint32_t tag) {
    // Returns null when the tag is absent. The text belongs to libtiff and lives only as long as
    // the current directory, so use or copy it before changing directory or closing the file.
    const char* text = nullptr;
    return TIFFGetField(tiff, tag, &text) == 1 ? text : nullptr;
}

// The 64-bit parameters keep a huge unsigned width from turning negative and the product from
// overflowing. Both limits apply: 10000 x 10000 just fits the area of 100000000, while 30000 x
// 30000 has permitted sides but is refused.
bool sideIsSane(int64_t nx, int64_t ny) {
    return nx > 0 && ny > 0 && nx <= autosavelimits::kMaxSide && ny <= autosavelimits::kMaxSide &&
           nx * ny <= autosavelimits::kMaxArea;
}

bool positionIsSane(int32_t v) { return v >= -autosavelimits::kMaxPosition && v <= autosavelimits::kMaxPosition; }

// Tags shared by the main page and the label page. They describe the layout that isOurPixelLayout
// later insists on, so change the two together.
void setCommonPixelTags(TIFF* tiff, uint32_t width, uint32_t height) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
}

// Whether the current directory is a page of four 8-bit unsigned samples, contiguous, as we write them.
bool isOurPixelLayout(TIFF* tiff) {
    // Absent sample and bit counts default to 1 in libtiff and so fail the test, and a compression
    // of 0 matches none of the accepted ones. Tiled pages are refused because the reader uses the
    // strip calls.
    uint16_t samples = 0, bits = 0, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG, compression = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    return samples == 4 && bits == 8 && format == SAMPLEFORMAT_UINT && planar == PLANARCONFIG_CONTIG &&
           (compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE ||
            compression == COMPRESSION_DEFLATE) &&
           !TIFFIsTiled(tiff);
}

}  // namespace

CString autoSaveIdText(const omUUID& id) { return id.toString(); }

// Turns index text into an identifier, giving the zero identifier for anything malformed instead
// of throwing. The length picks the form: 35 characters are four groups of eight hex digits with
// three dashes (4 x 8 + 3), and 36 are the usual UUID text.
omUUID parseAutoSaveId(const IString& text) {
    const std::string t = text.asUTF8();
    if (t.size() != 35 && t.size() != 36)
        return omUUID();
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        // The cast matters: isxdigit on a negative char, as any non-ASCII UTF-8 byte may be, is
        // undefined behaviour.
        if (c != '-' && !std::isxdigit(static_cast<unsigned char>(c)))
            return omUUID();
    }
    if (t.size() == 35) {
        unsigned w[4] = {0, 0, 0, 0};
        char tail = 0;
        // Exactly 4 conversions means that the text ended with the fourth group; a fifth would
        // mean that a character was left over in tail.
        if (std::sscanf(t.c_str(), "%8x-%8x-%8x-%8x%c", &w[0], &w[1], &w[2], &w[3], &tail) != 4)
            return omUUID();
        const omUUID id(w[0], w[1], w[2], w[3]);
        // sscanf accepts a minus sign within the eight characters, so a group "-0000001" would
        // read as ffffffff. Printing the identifier and comparing it with the input refuses such
        // text.
        return id.toString() == CString(t.c_str()) || CString(t.c_str()) == id.toString() ? id : omUUID();
    }
    return omUUID::parse(t.c_str());
}

// ---- document information ------------------------------------------------------------------------------

void TpDocumentInfoFileIO::write(const IString& path) {
    omXML::XMLWriter writer;
    startWriting(writer, path);
    writer.startElement(u"document");
    attribute(writer, u"version", number(1));
    attribute(writer, u"type", number(m_info.type));
    attribute(writer, u"name", m_info.name);
    // Animation settings are written for flipbooks only. For any other type the element is
    // missing, and a later read leaves hasAnimation as it was.
    if (m_info.type == 1 && m_info.hasAnimation) {
        writer.startElement(u"animation");
        attribute(writer, u"size_x", number(m_info.animation.width));
        attribute(writer, u"size_y", number(m_info.animation.height));
        attribute(writer, u"fps", number(m_info.animation.framesPerSecond));
        attribute(writer, u"frame_count", number(m_info.animation.frameCount));
        writer.endElement();
    }
    writer.startElement(u"frames");
    for (int32_t id : m_info.frameIds) {
        writer.startElement(u"frame");
        attribute(writer, u"id", number(id));
        writer.endElement();
    }
    writer.endElement();
    writer.startElement(u"tools");
    attribute(writer, u"perspective_guides", IString());
    writer.endElement();
    finishWriting(writer);
}

// Nothing is reset first, so pass a fresh DocumentInfo: frame identifiers are added to those
// already in the list.
void TpDocumentInfoFileIO::read(const IString& path) {
    DocumentInfoHandler handler(m_info);
    parse(path, handler);
}

// ---- frame information ---------------------------------------------------------------------------------

void TpFrameInfoFileIO::write(const IString& path) {
    const LayerStackInfo& s = m_info.stackInfo;
    omXML::XMLWriter writer;
    startWriting(writer, path);
    writer.startElement(u"content");
    attribute(writer, u"version", number(1));
    writer.startElement(u"frame");
    attribute(writer, u"index", number(m_info.frameNumber));
    writer.endElement();
    writer.startElement(u"layer_stack_info");
    attribute(writer, u"x", number(s.x));
    attribute(writer, u"y", number(s.y));
    attribute(writer, u"nx", number(s.nx));
    attribute(writer, u"ny", number(s.ny));
    attribute(writer, u"ox", number(s.ox));
    attribute(writer, u"oy", number(s.oy));
    attribute(writer, u"active_layer", u8(autoSaveIdText(s.activeLayer).c_str()));
    attribute(writer, u"bg_color", number(int64_t(s.backgroundColor)));
    attribute(writer, u"bg_color_on", number(s.backgroundShown ? 1 : 0));
    writer.startElement(u"layers");
    for (const LayerStackEntry& entry : s.layers) {
        writer.startElement(u"layer");
        attribute(writer, u"id", u8(autoSaveIdText(entry.id).c_str()));
        // Left out for a layer in no group; on reading, empty text parses to the zero identifier,
        // which means the same.
        if (entry.parentId.isSet())
            attribute(writer, u"parent", u8(autoSaveIdText(entry.parentId).c_str()));
        attribute(writer, u"_name", entry.name);
        writer.endElement();
    }
    finishWriting(writer);
}

// The parse alone accepts an index with elements missing. The checks afterwards catch that: with a
// fresh FrameInfo, a missing layer_stack_info leaves nx and ny at 0, which sideIsSane refuses.
// Layers are appended, so the object should start out empty.
void TpFrameInfoFileIO::read(const IString& path) {
    FrameInfoHandler handler(m_info);
    parse(path, handler);
    const LayerStackInfo& s = m_info.stackInfo;
    if (!sideIsSane(s.nx, s.ny) || s.layers.empty() || !positionIsSane(s.x) || !positionIsSane(s.y) ||
        !positionIsSane(s.ox) || !positionIsSane(s.oy))
        fail(1, "");
}

// ---- layer files ---------------------------------------------------------------------------------------

void TpLayerDataFileIO::write(const IString& path) {
    omLayeredTiffIO::installTiffHandlers();
    const std::string file = path.asUTF8();
    // A link where the file goes is replaced, never followed.
    ::unlink(file.c_str());
    // O_NOFOLLOW makes the open fail if a link appears at this name after the unlink, and mode
    // 0600 keeps the new file to its owner.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw omUtil::Error(1, "Failed opening (%s) for write.", file.c_str());
    layeredtiff::TiffHandle handle;
    if (!handle.openForWriting(fd, file))
        throw omUtil::Error(1, "Failed opening (%s) for write.", file.c_str());
    TIFF* tiff = handle.get();
    const LayerData& d = m_data;
    // A buffer whose size disagrees with its dimensions counts as absent, both here and for the
    // pixels below. The strip writes rely on this, as they take lengths from the dimensions and
    // would otherwise run past the vector.
    const bool label = d.hasLabelImage && d.labelWidth > 0 && d.labelHeight > 0 &&
                       d.labelPixels.size() == size_t(d.labelWidth) * size_t(d.labelHeight) * 4;
    const bool pixels = d.boundsNx > 0 && d.boundsNy > 0 &&
                        d.pixels.size() == size_t(d.boundsNx) * size_t(d.boundsNy) * 4;
    if (label) {
        // Reserves one child entry in the main page. libtiff then files the next directory written
        // under it and fills in the real offset, so this must be set before the main page is
        // written, and only if a label page will follow.
        toff_t offsets[1] = {0};
        TIFFSetField(tiff, TIFFTAG_SUBIFD, 1, offsets);
    }
    TIFFSetField(tiff, TIFFTAG_SOFTWARE, autoSaveSoftwareId);
    // libtiff cannot write a page of no pixels: an empty image (every group) is one pixel of zeros.
    setCommonPixelTags(tiff, pixels ? uint32_t(d.boundsNx) : 1u, pixels ? uint32_t(d.boundsNy) : 1u);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // RGB accounts for three of the four samples; this declares the fourth as alpha, with the
    // colours already multiplied by it.
    const uint16_t extra[1] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 100.0f);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 100.0f);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    omLayeredTiffIO::writeLayerUnicodeName(tiff, d.name);
    TIFFSetField(tiff, TIFFTAG_PAGENAME, d.name.asUTF8());
    char host[64];
    // Signed values travel as the hex of their 32-bit pattern: -5 becomes fffffffb, which the
    // reader casts back to -5. Four groups of 8 digits and three separators make 38 characters,
    // well within the buffer.
    std::snprintf(host, sizeof host, "%08x, %08x, %08x, %08x", uint32_t(d.boundsX), uint32_t(d.boundsY),
                  uint32_t(d.positionX), uint32_t(d.positionY));
    TIFFSetField(tiff, TIFFTAG_HOSTCOMPUTER, host);
    char attributes[omLayeredTiffIO::kAttributeTextSize];
    omLayeredTiffIO::formatLayerAttributes(d.opacity, d.fillValue, d.visible, d.locked, label, int32_t(d.flags),
                                           d.blendMode, d.isGroup ? 1 : 0, 0, d.preserveTransparency, 0,
                                           d.isClippingMask ? 1 : 0, attributes);
    TIFFSetField(tiff, omLayeredTiffIO::kLayerMetadataTag, attributes);
    char additional[omLayeredTiffIO::kAttributeTextSize];
    omLayeredTiffIO::formatLayerAdditionalData(d.colorLabel, additional,
                                               d.isMask ? omLayeredTiffIO::kMaskLayerKind : 0);
    TIFFSetField(tiff, omLayeredTiffIO::kLayerAdditionalDataTag, additional);
    std::vector<uint8_t> block;
    // The text block is stored only if bit 0x4 and hasText agree and packing yields some bytes. If
    // the bit is set with no block in the file, the reader clears it.
    if ((d.flags & 0x4) != 0 && d.hasText &&
        omLayeredTiffIO::packTextObject(&d.text, d.boundsX, d.boundsY, 0, 0, block) > 0)
        TIFFSetField(tiff, omLayeredTiffIO::kBinaryMetadataTag, uint32_t(block.size()), block.data());
    bool ok = true;
    if (pixels) {
        const int32_t rows = std::min(d.boundsNy, kStripRows);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rows));
        const size_t rowBytes = size_t(d.boundsNx) * 4;
        // Rounds up, so a partial last strip is counted: 600 rows give (600 + 255) / 256 = 3
        // strips of 256, 256 and 88 rows.
        const int32_t strips = (d.boundsNy + kStripRows - 1) / kStripRows;
        for (int32_t k = 0; k < strips && ok; ++k) {
            const int32_t count = std::min(kStripRows, d.boundsNy - k * kStripRows);
            ok = TIFFWriteEncodedStrip(tiff, uint32_t(k), const_cast<uint8_t*>(&d.pixels[size_t(k) * kStripRows * rowBytes]),
                                       tmsize_t(rowBytes) * count) >= 0;
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
        uint8_t zero[4] = {0, 0, 0, 0};
        ok = TIFFWriteEncodedStrip(tiff, 0, zero, 4) >= 0;
    }
    ok = ok && TIFFWriteDirectory(tiff) == 1;
    if (ok && label) {
        // TIFFWriteDirectory leaves libtiff with a fresh directory, so each tag the label page
        // needs is set again here.
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
        setCommonPixelTags(tiff, uint32_t(d.labelWidth), uint32_t(d.labelHeight));
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_BOTRIGHT);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
        // The whole label goes into one strip; the reader refuses a label page with any other
        // strip count.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(d.labelHeight));
        ok = TIFFWriteEncodedStrip(tiff, 0, const_cast<uint8_t*>(d.labelPixels.data()),
                                   tmsize_t(d.labelPixels.size())) >= 0 &&
             TIFFWriteDirectory(tiff) == 1;
    }
    // The error state is taken while the handle is open, and the file is closed before the throw.
    const bool failed = handle.failed();
    handle.close();
    if (!ok || failed)
        throw omUtil::Error(1, "Failed writing (%s).", file.c_str());
}

void TpLayerDataFileIO::read(const IString& path) {
    omLayeredTiffIO::installTiffHandlers();
    const std::string file = path.asUTF8();
    checkRegularFile(file, 0);
    layeredtiff::TiffHandle handle;
    if (!handle.openForReading(file))
        throw omUtil::Error(1, "Failed opening (%s) for read.", file.c_str());
    TIFF* tiff = handle.get();
    LayerData& d = m_data;
    // Tested before any other tag, so a TIFF from another program is refused before its contents
    // are interpreted.
    const char* software = textTag(tiff, TIFFTAG_SOFTWARE);
    if (software == nullptr || std::strcmp(software, autoSaveSoftwareId) != 0)
        fail(4, "Incorrect file format.");
    uint16_t subCount = 0;
    toff_t* subOffsets = nullptr;
    toff_t labelOffset = 0;
    // The offset array belongs to libtiff and goes away with the directory, so the value is copied
    // now for use at the end.
    if (TIFFGetField(tiff, TIFFTAG_SUBIFD, &subCount, &subOffsets) == 1 && subCount == 1 && subOffsets != nullptr)
        labelOffset = subOffsets[0];
    const char* metadata = textTag(tiff, omLayeredTiffIO::kLayerMetadataTag);
    if (metadata == nullptr)
        fail(4, "Failed reading layer metadata.");
    bool visible = true, locked = false, hasLabel = false, isGroup = false, collapsed = false, clipping = false;
    int32_t flags = 0, blend = 0, preserve = 0, parentPosition = 0;
    omLayeredTiffIO::parseLayerAttributes(metadata, d.opacity, d.fillValue, visible, locked, hasLabel, flags, blend,
                                          isGroup, collapsed, preserve, parentPosition, clipping);
    // This has to come before the clamp, which would pass a NaN straight through. Infinities
    // become 1 here too.
    if (!std::isfinite(d.opacity))
        d.opacity = 1;
    d.opacity = std::clamp(d.opacity, 0.0f, 1.0f);
    d.visible = visible, d.locked = locked, d.hasLabelImage = hasLabel, d.isGroup = isGroup;
    d.flags = uint32_t(flags) & ~0x200u;
    d.blendMode = omLayeredTiffIO::readBlendMode(blend);
    d.preserveTransparency = preserve;
    d.isClippingMask = clipping;
    const char* additional = textTag(tiff, omLayeredTiffIO::kLayerAdditionalDataTag);
    if (additional == nullptr)
        fail(4, "Failed reading additional layer data.");
    omLayeredTiffIO::parseLayerAdditionalData(additional, d.colorLabel);
    d.colorLabel = std::clamp(d.colorLabel, 0, 7);
    d.isMask = !isGroup && omLayeredTiffIO::parseLayerKind(additional) == omLayeredTiffIO::kMaskLayerKind;
    d.name = omLayeredTiffIO::readLayerUnicodeName(tiff);
    // The name falls back from the Unicode tag to the page name, then to a fixed text, so a layer
    // never comes back unnamed.
    if (d.name.isEmpty()) {
        if (const char* pageName = textTag(tiff, TIFFTAG_PAGENAME))
            d.name = u8(pageName);
    }
    if (d.name.isEmpty())
        d.name = IString(u"LAYER");

    // Bounds stay zero for an empty image. That is the state the writer turns into a one-pixel
    // page, so empty layers survive a round trip.
    d.boundsX = d.boundsY = d.boundsNx = d.boundsNy = d.positionX = d.positionY = 0;
    d.pixels.clear();
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // One pixel of zeros over a zero fill is how an empty image is written.
    const bool empty = isGroup || (width == 1 && height == 1 && d.fillValue == 0 && [&] {
        // Reached only for a 1 x 1 page with zero fill that is not a group. The layout has not
        // been checked yet, so the read is capped at these four bytes, and a failed read does not
        // count as empty.
        uint8_t pixel[4] = {1, 1, 1, 1};
        return TIFFReadEncodedStrip(tiff, 0, pixel, 4) == 4 && (pixel[0] | pixel[1] | pixel[2] | pixel[3]) == 0;
    }());
    if (width > 0 && height > 0 && !empty) {
        // These checks come before the casts to int32_t and the allocations below, which depend on
        // them.
        if (!sideIsSane(width, height) || !isOurPixelLayout(tiff))
            fail(4, "Incorrect file format.");
        if (const char* host = textTag(tiff, TIFFTAG_HOSTCOMPUTER)) {
            // Scanned into a temporary so that a malformed tag leaves all four values at zero
            // rather than some of them changed.
            unsigned v[4] = {0, 0, 0, 0};
            if (std::sscanf(host, "%x, %x, %x, %x", &v[0], &v[1], &v[2], &v[3]) == 4) {
                d.boundsX = int32_t(v[0]), d.boundsY = int32_t(v[1]);
                d.positionX = int32_t(v[2]), d.positionY = int32_t(v[3]);
            }
        }
        if (!positionIsSane(d.boundsX) || !positionIsSane(d.boundsY) || !positionIsSane(d.positionX) ||
            !positionIsSane(d.positionY))
            fail(4, "Incorrect file format.");
        uint32_t rowsPerStrip = 0;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        // libtiff's default for a missing tag is the largest 32-bit value, meaning one strip for
        // the whole page. Limiting it to the height keeps the strip buffer no larger than the
        // image.
        if (rowsPerStrip < 1 || rowsPerStrip > height)
            rowsPerStrip = height;
        // Asked before the allocation, which at the largest accepted area takes 400000000 bytes.
        if (!layeredtiff::pageDataCanHold(tiff))
            fail(4, "Incorrect file format.");
        d.boundsNx = int32_t(width), d.boundsNy = int32_t(height);
        const size_t rowBytes = size_t(width) * 4;
        const size_t total = rowBytes * height;
        // Filled with the layer's fill value: a strip that cannot be read keeps it.
        d.pixels.resize(total);
        for (size_t i = 0; i < size_t(width) * height; ++i)
            std::memcpy(&d.pixels[i * 4], &d.fillValue, 4);
        const uint32_t strips = TIFFNumberOfStrips(tiff);
        std::vector<uint8_t> strip(rowBytes * rowsPerStrip);
        // The second condition stops at the last row even if the file lists more strips. With 600
        // rows at 256 per strip, k = 2 leaves 88 rows, and k = 3 would start at 768 and ends the
        // loop.
        for (uint32_t k = 0; k < strips && size_t(k) * rowsPerStrip < height; ++k) {
            const uint32_t rows = std::min(rowsPerStrip, height - k * rowsPerStrip);
            const tmsize_t want = tmsize_t(rowBytes) * rows;
            const tmsize_t got = TIFFReadEncodedStrip(tiff, k, strip.data(), tmsize_t(strip.size()));
            if (got < want)
                continue;  // a short or broken strip keeps the fill
            std::memcpy(&d.pixels[size_t(k) * rowsPerStrip * rowBytes], strip.data(), size_t(want));
        }
    }
    d.hasText = false;
    uint32_t blockSize = 0;
    const uint8_t* block = nullptr;
    // The block points into libtiff's memory for the main page, so it is unpacked before the label
    // page is selected.
    if ((d.flags & 0x4) != 0 && TIFFGetField(tiff, omLayeredTiffIO::kBinaryMetadataTag, &blockSize, &block) == 1) {
        int32_t dx = 0, dy = 0, version = 0;
        omTextLayerRecord text;
        if (block != nullptr && omLayeredTiffIO::unpackTextObject(block, blockSize, dx, dy, version, text)) {
            d.text = std::move(text);
            d.hasText = true;
        } else {
            std::printf("ERROR loading text object from Tiff file!\n");
            std::fflush(stdout);
        }
    }
    // Keeps bit 0x4 and hasText in agreement: a layer whose text block is missing or broken stays
    // usable as plain pixels.
    if ((d.flags & 0x4) != 0 && !d.hasText)
        d.flags &= ~0x4u;
    d.labelPixels.clear();
    d.labelWidth = d.labelHeight = 0;
    // Selecting the child page replaces the current directory, so every main-page tag and strip
    // has to be read above this point. A damaged label is simply dropped; unlike a bad main page,
    // it does not fail the layer.
    if (labelOffset != 0 && TIFFSetSubDirectory(tiff, labelOffset) == 1) {
        uint32_t lw = 0, lh = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &lw);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &lh);
        if (sideIsSane(lw, lh) && isOurPixelLayout(tiff) && layeredtiff::pageDataCanHold(tiff) &&
            TIFFNumberOfStrips(tiff) == 1) {
            std::vector<uint8_t> pixels(size_t(lw) * lh * 4);
            // Only a complete read is accepted, so the label is either whole or absent.
            if (TIFFReadEncodedStrip(tiff, 0, pixels.data(), tmsize_t(pixels.size())) == tmsize_t(pixels.size())) {
                d.labelWidth = int32_t(lw), d.labelHeight = int32_t(lh);
                d.labelPixels = std::move(pixels);
            }
        }
    }
    // Overrides the flag from the metadata, so it is true only when label pixels were really
    // loaded.
    d.hasLabelImage = !d.labelPixels.empty();
    handle.close();
}
