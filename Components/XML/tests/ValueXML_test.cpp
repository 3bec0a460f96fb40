// Value XML: the element grammar read through a delegating owner as recordings read it, every
// refusal, round trips of whole trees with images, and image paths kept inside the folder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/tests/LocaleScope.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ImageFileManager.h"
#include "XML/SAXReader.h"
#include "XML/ValueTree.h"
#include "XML/ValueXML.h"
#include "XML/XMLWriter.h"
#include "XMLTestSupport.h"

namespace {

using omString::IString;
using xmltest::utf8;
using xmltest::wide;

// An in-memory image counted while it lives.
class SizedImage : public ilKVMemoryImg {
public:
    // The counter is shared by all images of a test and must outlive them; it goes up here and
    // down in the destructor.
    SizedImage(int width, int height, int* alive)
        : ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved), m_alive(alive) {
        ++*m_alive;
    }
    ~SizedImage() override { --*m_alive; }

private:
    int* m_alive;
};

// Stores an image as the text "width height" and reads such files back; records every call.
class FakeImageFiles : public omImageFileManager {
public:
    bool readFlattened(omImageFileDescriptor& descriptor) override {
        // The call is recorded before the file is opened, so an empty list proves that no read was
        // even tried.
        calls.push_back("read " + utf8(descriptor.fileName));
        int width = 0;
        int height = 0;
        const std::string text = xmltest::readFile(utf8(descriptor.fileName));
        // A text that does not hold two numbers makes the read fail, and then no image is created.
        if (std::sscanf(text.c_str(), "%d %d", &width, &height) != 2) {
            return false;
        }
        descriptor.setImage(new SizedImage(width, height, &alive));
        descriptor.formatTag = "TIFF";
        return true;
    }
    bool imageSize(const omString::IString&, int32_t, int32_t&, int32_t&) override { return false; }
    bool writeWithGdiPlus(omImageFileDescriptor& descriptor) override {
        // Recorded before the failure switch is looked at, so a refused write appears in the list
        // too.
        calls.push_back("write " + utf8(descriptor.fileName) + " " + descriptor.formatTag.c_str());
        if (failWrites) {
            return false;
        }
        xmltest::writeFile(utf8(descriptor.fileName), std::to_string(descriptor.image->getWidth()) + " " +
                                                          std::to_string(descriptor.image->getHeight()));
        return true;
    }

    // The factory lambda captures nothing, so it reaches the files object of the running test
    // through this pointer. SetUp must set it before a manager is asked for.
    static FakeImageFiles* current;
    std::vector<std::string> calls;
    int alive = 0;
    bool failWrites = false;
};

FakeImageFiles* FakeImageFiles::current = nullptr;

class ValueXMLTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeImageFiles::current = &files;
        omImageFileManager::installFactory([]() -> omImageFileManager* { return FakeImageFiles::current; });
    }
    // The files object dies with the fixture, so the factory that hands it out is removed first.
    void TearDown() override { omImageFileManager::installFactory(nullptr); }

    FakeImageFiles files;
    xmltest::ScratchFolder scratch;
};

// The recording reader's part: the first element inside "properties" goes to a value handler,
// whose result is taken (retained) when it finishes.
class PropertiesReader : public omXML::SAXDelegatingContentHandler {
public:
    // The folder is kept by reference, so the caller's string must live as long as the reader.
    explicit PropertiesReader(const IString& folder) : m_folder(folder) {}
    ~PropertiesReader() override {
        // Gives back the reference taken in onDelegateFinished. A test that releases the value
        // itself must set the pointer to null.
        if (value) {
            value->release();
        }
    }

    bool onStartElement(const IString& uri, const IString& localName, const IString& qName,
                        const omXML::SAXAttributes& attributes) override {
        // Only the outer element is handled here. Any other element that reaches this method
        // begins a value and goes to a handler of its own, which then receives everything inside
        // it.
        if (localName == IString(u"properties")) {
            return true;
        }
        auto* handler = new omValueXML::ContentHandler(m_folder);
        if (!delegateElement(handler, uri, localName, qName, attributes)) {
            // A refused delegation never reaches onDelegateFinished, so the handler has to be
            // deleted here; an accepted one is deleted there.
            delete handler;
            return false;
        }
        return true;
    }
    bool onEndElement(const IString&, const IString&, const IString&) override { return true; }
    void onDelegateFinished(omXML::SAXContentHandler* child) override {
        // The cast holds because onStartElement delegates to no other type of handler.
        value = static_cast<omValueXML::ContentHandler*>(child)->result();
        if (value) {
            // The retain must come before the handler is deleted, since the handler's reference
            // goes with it and may be the last one.
            value->retain();
        }
        delete child;
        ++finished;
    }

    omValue* value = nullptr;
    int finished = 0;

private:
    const IString& m_folder;
};

struct ReadResult {
    bool parsed = false;
    std::string error;
    std::unique_ptr<PropertiesReader> reader;
    // The value is borrowed from the reader and ends with it, so a ReadResult must stay alive
    // while its tree is in use.
    omValue* value() const { return reader->value; }
};

ReadResult readProperties(const std::string& fragment, const IString& folder) {
    ReadResult result;
    result.reader = std::make_unique<PropertiesReader>(folder);
    std::unique_ptr<omXML::SAXXMLReader> parser(omXML::createSAXXMLReader());
    parser->setContentHandler(result.reader.get());
    // The wrapper supplies the outer element that PropertiesReader expects and gives the document
    // its single root, whatever value the fragment holds.
    result.parsed = parser->parseString(wide("<properties>" + fragment + "</properties>"));
    // The reader leaves this function inside the result while the parser is destroyed here, so the
    // link between them is cut first.
    parser->setContentHandler(nullptr);
    result.error = utf8(result.reader->errorText());
    return result;
}

// The element form of a value as writeValue gives it, without the file around it.
std::string written(const omValue* value, omValueXML::WriteContext& context, bool* ok = nullptr) {
    std::FILE* stream = std::tmpfile();
    omXML::XMLWriter writer;
    writer.attach(stream);
    writer.writeDeclaration();
    const bool result = omValueXML::writeValue(writer, context, value);
    // After detaching, the stream is still open and belongs to this function, which can rewind,
    // read and close it. Elements left open by a failed write are ended by then.
    writer.detach();
    if (ok) {
        *ok = result;
    }
    std::string text;
    std::rewind(stream);
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, stream)) {
        text.append(buffer, n);
    }
    std::fclose(stream);
    // The declaration is the first line. If there were no newline, npos + 1 wraps to 0 and the
    // whole text is kept.
    return text.substr(text.find('\n') + 1);  // without the declaration
}

TEST_F(ValueXMLTest, ReadsTheGrammar) {
    const IString folder = wide(scratch.path());
    struct Case {
        const char* fragment;
        const char* value;  // the tree written back
    };
    // Reading and writing back brings a tree to one form. Tags match in any case, and keys and
    // strings lose their outer blanks. In "x0X10" the 0X selects base 16, but reading stops at the
    // leading x, so the result is 0, the same as for junk.
    const Case cases[] = {
        {"<dict><key>  a  </key><integer>5</integer></dict>",
         "<dict>\n  <key>a</key>\n  <integer>5</integer>\n</dict>\n"},
        {"<integer> -5 </integer>", "<integer>-5</integer>\n"},
        {"<integer>0x1F</integer>", "<integer>31</integer>\n"},
        {"<integer>x0X10</integer>", "<integer>0</integer>\n"},
        {"<integer>junk</integer>", "<integer>0</integer>\n"},
        {"<real>2.5e3</real>", "<real>2500</real>\n"},
        {"<string>\n  two words \t</string>", "<string>two words</string>\n"},
        {"<DICT><Key>k</Key><TRUE/><key>n</key><Null/></DICT>",
         "<dict>\n  <key>k</key>\n  <true/>\n  <key>n</key>\n  <null/>\n</dict>\n"},
        {"<dict/>", "<dict/>\n"},
        {"<array><false/><array/><dict><key>x</key><array><real>1</real></array></dict></array>",
         "<array>\n  <false/>\n  <array/>\n  <dict>\n    <key>x</key>\n    <array>\n      <real>1</real>\n"
         "    </array>\n  </dict>\n</array>\n"},
        {"<null/>", "<null/>\n"},
    };
    for (const Case& c : cases) {
        const ReadResult read = readProperties(c.fragment, folder);
        ASSERT_TRUE(read.parsed) << c.fragment << ": " << read.error;
        EXPECT_EQ(read.reader->finished, 1) << c.fragment;
        // A new context for each case keeps the image numbering of one case out of the next.
        omValueXML::WriteContext context(folder);
        EXPECT_EQ(written(read.value(), context), c.value) << c.fragment;
    }

    const ReadResult kinds =
        readProperties("<array><integer>-5</integer><integer>5</integer></array>", folder);
    auto* list = dynamic_cast<omArray*>(kinds.value());
    ASSERT_NE(list, nullptr);
    // An integer with a minus sign is stored as Signed and one without as Unsigned, so the kind
    // does not survive for a positive number that was signed before writing.
    EXPECT_EQ(list->numberAt(0)->kind(), omNumberValue::Signed);
    EXPECT_EQ(list->numberAt(1)->kind(), omNumberValue::Unsigned);
    // The handler is gone by now and its reference with it; what remains is the one retained in
    // onDelegateFinished.
    EXPECT_EQ(list->referenceCount(), 1u) << "the owner's reference only";
}

TEST_F(ValueXMLTest, RefusalsCarryTheirMessages) {
    const IString folder = wide(scratch.path());
    struct Case {
        const char* fragment;
        const char* error;
    };
    // Every refusal stops the parse, and the message can be read from the outermost reader even
    // when the fault lies several levels down, as in the junk case. An empty path counts as a
    // missing one.
    const Case cases[] = {
        {"<dict><integer>1</integer></dict>", "next element must be a key"},
        {"<dict><key>a</key></dict>", "unexpected end of dictionary"},
        {"<dict><key><b/></key></dict>", "can't have nested element in key element"},
        {"<string><b/></string>", "can't have nested element within simple value"},
        {"<array><image/></array>", "missing path attribute"},
        {"<array><image path=''/></array>", "missing path attribute"},
        {"<array><blob/></array>", "unrecognized tag"},
        {"<dict><key>a</key><string>x</string><string>y</string></dict>", "next element must be a key"},
        {"<array><array><dict><key>k</key><junk/></dict></array></array>", "unrecognized tag"},
        {"<image path='missing.tif'/>", "can't open image file"},
    };
    for (const Case& c : cases) {
        const ReadResult read = readProperties(c.fragment, folder);
        EXPECT_FALSE(read.parsed) << c.fragment;
        EXPECT_EQ(read.error, c.error) << c.fragment;
    }

    // A handler fed every event of a sequence (not only one delegated element) takes one root.
    omValueXML::ContentHandler handler(folder);
    omXML::SAXAttributesImpl none;
    // The handler is driven directly here, without a reader that delegates one element to it. That
    // is the way to offer it a second root.
    EXPECT_TRUE(handler.startElement(u"", u"integer", u"", none));
    EXPECT_TRUE(handler.characters(u"1"));
    EXPECT_TRUE(handler.endElement(u"", u"integer", u""));
    EXPECT_FALSE(handler.startElement(u"", u"integer", u"", none));
    EXPECT_EQ(utf8(handler.errorText()), "can only handle a single root value");
    // The refusal does not disturb the root already read.
    EXPECT_EQ(handler.result()->toString(), IString(u"1"));
}

TEST_F(ValueXMLTest, WholeTreesRoundTripWithTheirImages) {
    const IString folder = wide(scratch.path());
    auto* root = new omDictionary;
    root->retain();
    auto* level2 = new omArray;
    auto* level3 = new omDictionary;
    auto* level4 = new omArray;
    root->setValueForKey(u"nested", level2);
    level2->append(level3);
    level3->setValueForKey(u"deep", level4);
    level4->append(new omNumberValue(0.1));
    level4->append(new omStringValue(IString(u"<a & \"b\">")));
    // The new image has no other owner, so the image value holds its only reference and the alive
    // counter follows the life of the tree.
    level4->append(new omImageValue(new SizedImage(3, 4, &files.alive)));
    level2->append(nullptr);
    level2->append(new omNumberValue(-7));
    root->setValueForKey(u"flag", new omNumberValue(true));
    root->setValueForKey(u"size", new omNumberValue(4000000000u));
    root->setValueForKey(u"empty", new omDictionary);
    root->setValueForKey(u"picture", new omImageValue(new SizedImage(640, 480, &files.alive)));

    const std::string path = scratch.file("recording.xml");
    omXML::XMLWriter writer;
    ASSERT_TRUE(writer.open(wide(path)));
    writer.writeDeclaration();
    writer.startElement(u"properties");
    omValueXML::WriteContext context(folder);
    ASSERT_TRUE(omValueXML::writeValue(writer, context, root));
    // The properties element was never ended by hand; close ends it, and the xmllint check below
    // relies on that.
    ASSERT_TRUE(writer.close());
    EXPECT_TRUE(xmltest::xmllintAccepts(path));
    // Images are numbered in the order of writing, which follows the key order: "nested" comes
    // before "picture", so the 3 by 4 image gets number 1 and the 640 by 480 image number 2.
    EXPECT_EQ(context.imageCount(), 2);
    EXPECT_EQ(files.calls, (std::vector<std::string>{"write " + scratch.file("00000001.tif") + " TIFF",
                                                     "write " + scratch.file("00000002.tif") + " TIFF"}));
    const std::string document = xmltest::readFile(path);
    EXPECT_NE(document.find("<image path=\"00000001.tif\"/>"), std::string::npos) << document;
    EXPECT_NE(document.find("<dict/>"), std::string::npos) << "an empty dictionary has no content";

    // Takes out what stands between the outer tags, since readProperties adds its own pair. The 12
    // is the length of "<properties>".
    const ReadResult read =
        readProperties(document.substr(document.find("<properties>") + 12,
                                       document.rfind("</properties>") - document.find("<properties>") - 12),
                       folder);
    ASSERT_TRUE(read.parsed) << read.error;
    // Each context numbers its images from one, so both texts name the same files and can be
    // compared directly. Folders other than the recording's keep its images from being written
    // over.
    omValueXML::WriteContext first(wide(scratch.file("a")));
    omValueXML::WriteContext again(wide(scratch.file("b")));
    EXPECT_EQ(written(read.value(), again), written(root, first));
    auto* back = dynamic_cast<omDictionary*>(read.value());
    ASSERT_NE(back, nullptr);
    // 4000000000 is above the largest int32, so it keeps its value only if it is read back as
    // unsigned.
    EXPECT_EQ(back->numberForKey(u"size")->kind(), omNumberValue::Unsigned);
    EXPECT_EQ(back->numberForKey(u"size")->uintValue(), 4000000000u);
    auto* picture = dynamic_cast<omImageValue*>(back->valueForKey(u"picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->image()->getWidth(), 640);
    EXPECT_EQ(picture->image()->getHeight(), 480);

    EXPECT_EQ(files.alive, 4) << "two written, two read";
    // The trees share no images: letting the original go frees the two written and leaves the two
    // read.
    root->release();
    EXPECT_EQ(files.alive, 2);
    read.reader->value->release();
    // The reference was released by hand on the line above. Without the null, the reader's
    // destructor would release it a second time.
    read.reader->value = nullptr;
    EXPECT_EQ(files.alive, 0) << "the nested trees read went with their root";
}

// Numbers in files are in the "C" form whatever the thread's locale, and read back exactly.
TEST_F(ValueXMLTest, RealsAreWrittenInTheCFormUnderAnyLocale) {
    QS_USE_LOCALE("de_DE.UTF-8");
    const IString folder = wide(scratch.path());
    omValueXML::WriteContext context(folder);
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2.5, "<real>2.5</real>\n"},
        {-1234567.125, "<real>-1234567.125</real>\n"},
        {0.1, "<real>0.10000000000000000555</real>\n"},
        {1e300, "<real>1.0000000000000000525e+300</real>\n"},
    };
    // Each text is checked literally and then parsed again under the same comma locale, so neither
    // direction may follow it. With 20 significant digits the double returns exactly, which is why
    // no tolerance is needed.
    for (const auto& c : cases) {
        const omNumberValue number(c.value);
        const std::string text = written(&number, context);
        EXPECT_EQ(text, c.text);
        const ReadResult read = readProperties(text, folder);
        ASSERT_TRUE(read.parsed) << read.error;
        auto* back = dynamic_cast<omNumberValue*>(read.value());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->doubleValue(), c.value) << text;
    }
}

TEST_F(ValueXMLTest, WritingStopsAtTheFirstFailure) {
    omValueXML::WriteContext context(wide(scratch.path()));
    // The fake refuses each write from here on. The image element is in the output all the same,
    // but writeValue reports failure and the string after it is not written.
    files.failWrites = true;
    auto* list = new omArray;
    list->retain();
    list->append(new omImageValue(new SizedImage(1, 1, &files.alive)));
    list->append(new omStringValue(IString(u"after")));
    bool ok = true;
    const std::string text = written(list, context, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(text, "<array>\n  <image path=\"00000001.tif\"/>\n</array>\n")
        << "what was written stays (the writer ends the open array), nothing after the image";

    // Without a factory there is no manager to ask, and the same list fails again, this time
    // before any file is tried.
    omImageFileManager::installFactory(nullptr);
    omValueXML::WriteContext none(wide(scratch.path()));
    written(list, none, &ok);
    EXPECT_FALSE(ok) << "no image-file manager, no image";
    list->release();
}

TEST_F(ValueXMLTest, ImagePathsStayInsideTheRecordingFolder) {
    // The recording folder is one level below the scratch folder, so a file can lie outside the
    // former and still be cleaned up with the latter.
    const std::string inner = scratch.file("recording");
    ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
    xmltest::writeFile(inner + "/00000001.tif", "2 3");
    ASSERT_EQ(mkdir((inner + "/sub").c_str(), 0700), 0);
    xmltest::writeFile(inner + "/sub/x.tif", "5 6");
    // This file exists and holds a readable size, so a refusal below is due to where it lies and
    // not to its content.
    xmltest::writeFile(scratch.file("outside.tif"), "7 8");
    // The link's name lies inside the folder and its target outside, so looking at the path text
    // alone would let it through.
    ASSERT_EQ(symlink(scratch.file("outside.tif").c_str(), (inner + "/link.tif").c_str()), 0);
    const IString folder = wide(inner);

    const ReadResult good = readProperties("<image path='00000001.tif'/>", folder);
    ASSERT_TRUE(good.parsed) << good.error;
    // The file holds "2 3", width before height.
    EXPECT_EQ(static_cast<omImageValue*>(good.value())->image()->getHeight(), 3);
    // Subfolders are allowed; only leaving the folder is refused.
    EXPECT_TRUE(readProperties("<image path='sub/x.tif'/>", folder).parsed);

    // The ways out are parent steps, also through an existing subfolder, the link, an absolute
    // path, backslashes as separators, a drive prefix and the parent folder itself.
    for (const char* path : {"../outside.tif", "sub/../../outside.tif", "link.tif", "/etc/passwd",
                             "sub\\..\\..\\outside.tif", "C:x.tif", ".."}) {
        // The reads that succeeded above have left their records, so the list is emptied before
        // each path.
        files.calls.clear();
        const ReadResult read = readProperties(std::string("<image path='") + path + "'/>", folder);
        EXPECT_FALSE(read.parsed) << path;
        EXPECT_EQ(read.error, "can't open image file") << path;
        EXPECT_TRUE(files.calls.empty()) << path << ": nothing outside the folder is opened";
    }
}

TEST(ValueXMLWriteContext, NumbersImagesFromOne) {
    omValueXML::WriteContext context(u"/rec");
    IString leaf;
    IString path;
    // The leaf is the name that goes into the XML and the path is where the file is written. Only
    // the names are formed here; the folder need not exist.
    context.nextImageFile(u"tif", leaf, path);
    EXPECT_EQ(utf8(leaf), "00000001.tif");
    EXPECT_EQ(utf8(path), "/rec/00000001.tif");
    // The counter belongs to the context and not to the extension, so the first png gets number 2.
    context.nextImageFile(u"png", leaf, path);
    EXPECT_EQ(utf8(leaf), "00000002.png");
}

}  // namespace
