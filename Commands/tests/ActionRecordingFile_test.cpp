// The recording file: what the writer produces, and the documents and archives the reader refuses,
// each with its message, leaving the recording as it was and performing nothing.

#include <stdlib.h>

#include <cctype>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "ActionTestSupport.h"
#include "Commands/Actions/ActionRecordingFile.h"
#include "Commands/Actions/BrushAction.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ImageFileManager.h"
#include "XML/ValueTree.h"
#include "native/Zip.h"

namespace {

using omString::IString;

// The encoding is named outright because the tests pass bytes beyond ASCII, such as caf\xC3\xA9.
// The text goes through c_str(), so it ends at the first null character.
IString fromUtf8(const std::string& text) {
    return IString(text.c_str(), omString::kUTF8Encoding);
}

// Binary mode keeps every byte as stored, which the byte-for-byte comparisons below depend on. A
// file that cannot be opened yields an empty string and no error, so a caller sees a missing file
// as empty text.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test a folder of its own and a recording that can be recognised afterwards. The
// recorder is a single shared instance, so a test puts it into a known state before it checks what
// a read or a save did.
class RecordingFileTest : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer. The
        // folder member is set only once that has succeeded.
        std::string pattern = (std::filesystem::temp_directory_path() / "qs-recording-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        RecorderFixture::TearDown();
    }

    // Replaces a file of the same name, which lets the loops below reuse one name for document
    // after document. The stream is a temporary: it is flushed and closed at the end of its
    // statement, so the file is complete before the path is returned.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // A recording of one brush action with one preview event, kept while a bad file is read.
    void keepAGoodRecording() {
        std::vector<omAction*> actions{new TpBrushAction(false)};
        omActionEventList events;
        events.append(new TpPreviewPointEvent(1, 2, 0, 0, 0));
        // The values differ from those of the document helpers: start 0.5 against their 0.25,
        // duration 3 against their 2.5. A refused file that had still replaced part of the
        // recording would therefore show in expectRecordingKept. All of them are exact as floats,
        // so they can be compared with plain equality.
        actions[0]->setEvents(events);
        actions[0]->setStartTime(0.5f);
        omActionRecorder::instance().replaceRecording(actions, 3.0f);
    }

    // The size is asserted first because the next check indexes element 0. A failed ASSERT leaves
    // this helper but not the test that called it, so the loops go on to their next case.
    void expectRecordingKept() {
        const omActionRecorder& recorder = omActionRecorder::instance();
        ASSERT_EQ(recorder.recorded().size(), 1u);
        EXPECT_EQ(recorder.recorded()[0]->startTime(), 0.5f);
        EXPECT_EQ(recorder.totalDuration(), 3.0f);
    }

    // The hostile documents are read with its call log cleared beforehand; any entry afterwards
    // means that reading performed something.
    LoggingBrushTool tool;
    std::string folder;
};

// The root name goes into both tags, so an odd spelling such as "Recording" still makes a
// well-formed document. The duration is fixed at 2.5, which tells a loaded document from the kept
// recording.
std::string document(const std::string& actions, const char* root = "recording") {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + root + " version=\"1.2\">\n" +
           "<duration>2.5</duration>\n<actions>\n" + actions + "</actions>\n</" + root + ">\n";
}

// The smallest useful event: id 38 is read back as a TpStrokeUpEvent, with x 4 and y 5 to check.
const std::string kStrokeUp =
    "<event><type>StrokeUp</type><typeid>38</typeid><properties><dict><key>x</key><real>4</real>"
    "<key>y</key><real>5</real></dict></properties></event>";

// The start is passed as text, not as a number, so that a case can hand in a value no recording
// may have, such as -3 or 1e39.
std::string brushAction(const std::string& events, const char* start = "0.25") {
    return std::string("<action><type>Brush</type><start>") + start + "</start><events>" + events +
           "</events></action>\n";
}

// A recording of one pen-down whose properties' dictionary holds entries.
std::string pressWith(const std::string& entries) {
    return document(brushAction("<event><type>StrokeDown</type><typeid>37</typeid><properties><dict>" + entries +
                                "</dict></properties></event>"));
}

TEST_F(RecordingFileTest, EmptyRecordingWritesDurationAndEmptyActions) {
    std::vector<omAction*> none;
    omActionRecorder::instance().replaceRecording(none, 1.25f);
    // The second name shows that the letter case of the extension does not matter when saving or
    // loading.
    for (const char* name : {"empty.xml", "empty.XmL"}) {
        const std::string path = folder + "/" + name;
        ASSERT_TRUE(saveRecordingFile(fromUtf8(path)));
        const std::string text = readAll(path);
        EXPECT_NE(text.find("<recording version=\"1.2\">"), std::string::npos) << text;
        EXPECT_NE(text.find("<duration>1.250000</duration>"), std::string::npos) << text;
        EXPECT_NE(text.find("<actions/>"), std::string::npos) << text;
        // Puts one action and a duration of 3 in place first. The empty list and the 1.25 checked
        // after the load can then only come from the file, not from what was recorded before the
        // save.
        keepAGoodRecording();
        ASSERT_TRUE(loadRecordingFile(fromUtf8(path)));
        EXPECT_TRUE(omActionRecorder::instance().recorded().empty());
        EXPECT_EQ(omActionRecorder::instance().totalDuration(), 1.25f);
    }
}

TEST_F(RecordingFileTest, ReaderAcceptsLetterCaseAndSkipsUnknownElements) {
    // Besides the letter case, this has blanks around the type name and two unknown elements with
    // known ones inside. The dict within extra must not count as a second dict of the properties,
    // which would be refused, and the event within notes must not count as an event: exactly the
    // two stroke-ups may remain.
    const std::string text = document(
        "<ACTION><Type> Brush </Type><start>0.75</start><properties><dict/><extra><dict/></extra></properties>"
        "<notes><event/></notes><events>" + kStrokeUp + kStrokeUp + "</events></ACTION>\n",
        "Recording");
    const std::string path = write("cases.xml", text);
    IString error;
    ASSERT_TRUE(loadRecordingFile(fromUtf8(path), &error)) << error.asUTF8();
    const auto& recorded = omActionRecorder::instance().recorded();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0]->typeName(), "Brush");
    EXPECT_EQ(recorded[0]->startTime(), 0.75f);
    ASSERT_EQ(recorded[0]->events().size(), 2);
    // The cast is unchecked. It relies on the size asserted above and on typeid 38 having produced
    // this class.
    const auto* up = static_cast<const TpStrokeUpEvent*>(recorded[0]->events()[0]);
    EXPECT_EQ(up->x, 4.0f);
    EXPECT_EQ(up->y, 5.0f);
    EXPECT_EQ(omActionRecorder::instance().totalDuration(), 2.5f);
    // The quick reader gives such a document up: what was read above is the general reader's.
    omActionXMLDataFile quickOnly(fromUtf8(path));
    EXPECT_FALSE(quickOnly.read(omActionXMLDataFile::ReadPath::quickOnly));
}

struct HostileCase {
    const char* name;
    std::string text;
    // An empty message matches every text, so such a case asks only that the document is refused
    // with some error.
    const char* message;  // the start of the error text
};

// Stores an image as the text "width height" and reads such files back.
class TextImageFiles : public omImageFileManager {
public:
    // The factory captures nothing and finds the object through s_current, which is therefore set
    // first. It hands out this same object each time rather than a new one, so the object must
    // outlive all image work, and one instance at a time is the rule.
    TextImageFiles() {
        s_current = this;
        installFactory([]() -> omImageFileManager* { return s_current; });
    }
    // Takes the factory away before the object is gone, since s_current keeps pointing at it.
    ~TextImageFiles() override { installFactory(nullptr); }

    bool readFlattened(omImageFileDescriptor& descriptor) override {
        int width = 0, height = 0;
        // A missing file reads as empty text, so sscanf does not find two numbers and the image is
        // refused. No separate check for existence is needed.
        if (std::sscanf(readAll(descriptor.fileName.asUTF8()).c_str(), "%d %d", &width, &height) != 2)
            return false;
        // The temporary RefPtr gives up its reference at the end of this statement; from then on
        // the image depends on what the descriptor holds.
        descriptor.setImage(om::RefPtr<ilImage>(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved)).get());
        return true;
    }
    bool imageSize(const IString&, int32_t, int32_t&, int32_t&) override { return false; }
    // Writes the form that readFlattened parses. Only the dimensions survive a round trip, which
    // is why two images are told apart by size throughout this test.
    bool writeWithGdiPlus(omImageFileDescriptor& descriptor) override {
        std::ofstream(descriptor.fileName.asUTF8())
            << descriptor.image->getWidth() << " " << descriptor.image->getHeight();
        return true;
    }

private:
    static inline TextImageFiles* s_current = nullptr;
};

// The whole tree as text, every number with its kind and all of its bits.
std::string describeTree(const omValue* value) {
    if (value == nullptr)
        return "null";
    // The prefix keeps the kinds apart: a Signed 2 becomes "i2" and an Unsigned 2 "u2", while a
    // Real 2 gets an "r" and hexadecimal digits. A reader that built the right number with the
    // wrong kind is thus caught.
    if (const auto* number = dynamic_cast<const omNumberValue*>(value)) {
        char text[64];
        switch (number->kind()) {
        case omNumberValue::Bool:
            return number->boolValue() ? "true" : "false";
        case omNumberValue::Real:
            // The %a form gives a double exactly, without decimal rounding, so neighbouring values
            // differ in the text, and so do 0 and -0.
            std::snprintf(text, sizeof text, "r%a", number->doubleValue());
            return text;
        case omNumberValue::Signed:
            return "i" + std::to_string(number->intValue());
        case omNumberValue::Unsigned:
            return "u" + std::to_string(number->uintValue());
        }
    }
    if (const auto* text = dynamic_cast<const omStringValue*>(value))
        return "\"" + std::string(text->string().asUTF8()) + "\"";
    if (const auto* array = dynamic_cast<const omArray*>(value)) {
        std::string text = "[";
        for (std::int32_t i = 0; i < array->count(); ++i)
            text += describeTree(array->valueAt(i)) + ",";
        return text + "]";
    }
    // Entries follow the iterator's order and are not sorted, so a difference in that order shows
    // up as a difference between trees. With x a Signed 1 and y an array of true and null, visited
    // in that order, the text is {x=i1;y=[true,null,];}.
    if (const auto* dictionary = dynamic_cast<const omDictionary*>(value)) {
        std::string text = "{";
        for (omDictionary::Iterator entry(*dictionary); !entry.atEnd(); entry.next())
            text += std::string(entry.key().asUTF8()) + "=" + describeTree(entry.value()) + ";";
        return text + "}";
    }
    if (const auto* image = dynamic_cast<const omImageValue*>(value))
        return "image " + std::to_string(image->image()->getWidth()) + "x" + std::to_string(image->image()->getHeight());
    // Any other class of value ends here, and two such values look alike in the description.
    return "?";
}

// An action that keeps a description of the whole properties tree it was read from and writes it out
// again: where the program's actions and events keep a few known keys, this shows everything a reader
// built.
class TreeProbeAction : public omAction {
public:
    bool perform() override { return true; }
    omString::CString typeName() const override { return "TreeProbe"; }
    void readProperties(const omDictionary& properties) override { m_tree = describeTree(&properties); }
    // The description goes out as a single string under one key. It thereby reaches the written
    // XML, where the comparison of the two files covers the whole tree and the nested count can
    // search for "[" and image sizes.
    omDictionary* writeProperties() const override {
        auto* properties = new omDictionary();
        properties->setValueForKey(u"tree", new omStringValue(fromUtf8(m_tree)));
        return properties;
    }

private:
    std::string m_tree;
};

// The quick reader against the general one on random documents: the writer's own form (values of every
// kind nested in dictionaries and arrays, texts with other scripts and escapes, images), and the same
// with other letter cases, number forms, values, elements, text and faults mixed in. Both must accept the
// same documents and build the same recording (written out again byte for byte), or refuse with the
// same message.
class RandomRecording {
public:
    // The seed alone decides the draws, and mt19937 yields the same numbers everywhere. How the
    // draws fall on the parts can still vary between compilers, because the order in which the
    // operands of + are evaluated is not fixed. The counts checked at the end of the test
    // therefore need some slack.
    explicit RandomRecording(unsigned seed) : m_random(seed) {}

    // odd: how often, out of 100, a part strays from the writer's form.
    std::string document(int odd) {
        m_odd = odd;
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
        // Drawn once and used for both tags, so the root's tags match even when its first letter
        // has become a capital.
        const std::string root = name("recording");
        text += "<" + root + " version=\"1.2\">\n" + space() + "<duration>" +
                (stray() ? pick({"2.5", " 3 ", "-1", "abc", "1e9"}) : "600.000000") + "</duration>\n" + space() +
                "<actions>\n";
        // Between none and three actions, so empty recordings occur as well.
        for (int a = int(next(4)); a > 0; --a)
            text += action();
        return text + space() + "</actions>\n</" + root + ">\n";
    }

    // The image files the documents refer to, made by the caller in the document's folder.
    static constexpr const char* kImageFiles[] = {"00000001.tif", "00000002.tif"};

private:
    // Gives 0 to n - 1; n must not be zero. A plain remainder is used instead of a standard
    // distribution, whose results differ between library implementations.
    unsigned next(unsigned n) { return unsigned(m_random()) % n; }
    // With m_odd 0 this is never true, since no draw lies below 0; with 15 it holds for the draws
    // 0 to 14. It is asked anew for each part, so longer documents collect more strays.
    bool stray() { return int(next(100)) < m_odd; }
    std::string pick(std::initializer_list<const char*> choices) {
        return *(choices.begin() + next(unsigned(choices.size())));
    }
    // Stray forms include harmless blanks, a blank written as a character reference, a comment,
    // and an "x", which is real text where only elements are expected.
    std::string space() { return stray() ? pick({"", " ", "\t", "\r\n  ", "x", "&#32;", "<!-- note -->"}) : "  "; }
    std::string name(const char* plain) {
        std::string text = plain;
        if (stray())
            text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        return text;
    }
    // Draws the name once, so both tags agree whatever the letter case.
    std::string element(const char* plain, const std::string& content) {
        const std::string n = name(plain);
        return "<" + n + ">" + content + "</" + n + ">";
    }

    // About half of the actions are probes. A brush action keeps only what it knows, so without
    // the probes a wrongly built tree could go unnoticed.
    std::string action() {
        const bool probe = next(2) == 0;
        std::string text =
            space() + "<action>" + space() +
            element("type", stray() ? pick({" Brush ", "Nope", "", "Undo", "Br&#117;sh"}) : probe ? "TreeProbe" : "Brush") +
            space() + element("start", stray() ? pick({"-1", "1e3", "2,5", "abc", ""}) : "0.250000");
        // A probe must have properties, or it would have nothing to describe; a brush gets them
        // one time in three. Depth 3 lets dictionaries and arrays nest inside one another.
        if (probe || next(3) == 0)
            text += space() + properties(3);
        if (stray())
            text += "<extra><dict/></extra>";
        text += space() + "<events>\n";
        for (int e = int(next(6)); e > 0; --e)
            text += event();
        return text + space() + "</events>\n" + space() + "</action>\n";
    }

    // The type text and the id are picked separately and often disagree, as with "Other" beside
    // 38, so the readers have to treat such pairs alike too.
    std::string event() {
        const bool down = next(3) == 0;
        std::string text = space() + "<event>" + space() +
                           element("type", down ? "StrokeDown" : pick({"StrokeDelta", "StrokeUp", "Other"}));
        if (!stray() || next(2) == 0) {
            // Several strays come close to a valid 28: 0x1C is its hexadecimal form, 2&#56; spells
            // the 8 as a character reference, and 4294967324 is 2^32 + 28, which would turn into
            // 28 if cut to 32 bits. 70000 is more than 16 bits can hold.
            const std::string id = stray() ? pick({" 29 ", "+28", "28.9", "-3", "70000", "abc", "0x1C", "2&#56;", "4294967324"})
                                   : down  ? "37"
                                           : pick({"28", "29", "30", "31", "38", "22", "1"});
            text += space() + element("typeid", id);
        }
        // Mostly numbers, as the pen's events write them; a pen-down with its brush's nested parameters.
        if (next(4) != 0)
            text += space() + properties(next(5) == 0 ? 2 : 0, down ? brush() : "");
        return text + space() + "</event>\n";
    }

    // A brush's parameters as the pen-down writes them: numbers, texts and the media parameters nested.
    std::string brush() {
        // Count agrees with the two entries the loop adds. Values are drawn at depth 0, so unless
        // one strays they are plain numbers, texts, flags or null.
        std::string text = "<key>parameters</key><dict><key>Count</key><integer>2</integer>"
                           "<key>SubParameters</key><dict>";
        for (int i = 0; i < 2; ++i)
            text += "<key>Parameter" + std::to_string(i) + "</key><dict><key>sm_nameTag</key><string>" +
                    pick({"size", "flow", "caf\xC3\xA9"}) + "</string><key>sm_valueTag</key>" + value(0) +
                    "</dict>";
        return text + "</dict><key>sm_maxRadiusTag</key>" + value(0) + "<key>sm_personalizednameTag</key>" +
               element("string", text_()) + "<key>sm_smearTag</key>" + value(0) + "</dict>";
    }

    // Keys are drawn independently, so one may occur twice in the same dictionary; both readers
    // must then end up with the same entries.
    std::string key() {
        return stray() ? pick({" x ", "pressure ", "", "t&amp;X", "<![CDATA[k]]>"})
                       : pick({"x", "y", "dx", "dy", "dt", "pressure", "timeStamp", "tiltX", "tiltY", "rotation",
                               "flags", "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "a&lt;b"});
    }

    // depth: how many levels of dictionaries and arrays may still nest below.
    std::string properties(int depth, const std::string& first = "") {
        // The text in first precedes the random entries. The two dict names are drawn separately,
        // unlike those in element(), so a stray may close <Dict> with </dict>. XML names are
        // case-sensitive, which makes that document ill-formed, and both readers must refuse it
        // with the same message.
        std::string text = "<properties>" + space() + "<" + name("dict") + ">" + first;
        for (int k = int(next(8)); k > 0; --k)
            text += space() + element("key", key()) + space() + value(depth);
        // A key left without its value, or a value without its key, at the very end of the
        // dictionary.
        if (stray())
            text += pick({"<key>z</key>", "<dict/>", "<real>1</real>"});
        text += space() + "</" + name("dict") + ">" + space();
        // A second dict beside the first, which the hostile documents show to be refused.
        if (stray())
            text += "<dict/>";
        return text + "</properties>";
    }

    // None of these count as strays: CDATA, entities and character references also occur in
    // documents with odd 0, where the quick reader may not give up. &#233; and &#xE9; are the same
    // letter in decimal and hexadecimal.
    std::string text_() {
        return pick({" pen ", "caf\xC3\xA9", "a&lt;b &amp; c&gt;d", "", "<![CDATA[x<y]]>", "\xE6\x97\xA5\xE6\x9C\xAC",
                     "emoji \xF0\x9F\x98\x80", "&#233;t&#xE9;", "two\nlines\tand tab", "&quot;q&apos;"});
    }

    std::string value(int depth) {
        if (stray())
            return strayValue();
        // At depth 0 the draw is 0 to 4, so nothing nests. Above that, half of the draws are
        // images (5), dictionaries (6 and 7) or arrays (8 and 9). Each nested value gets a depth
        // one lower, which ends the recursion.
        switch (next(depth > 0 ? 10 : 5)) {
        case 0:
            // Mostly values at the edges of 16 and 32 bits, signed and unsigned, where the choice
            // of number kind or a narrowing would go wrong first.
            return element("integer", pick({"0", "-5", "12", "32767", "65535", "-32768", "123456789", "4294967295",
                                             "-2147483648", "2147483647"}));
        case 1:
            // Covers the negative zero and both ends of the double range, the largest finite value
            // and the smallest one above zero. Together with the exact digits of describeTree, a
            // reader that rounds differently in the last bit is found.
            return element("real", pick({"0", "-0", "1.5", "2e3", "100", "600", "0.001", "1.0000000000000000209e-05",
                                          "-123.456789012345678", "1.7976931348623157081e+308", "4.9406564584124654418e-324"}));
        case 2:
            return next(2) == 0 ? "<true/>" : "<false/>";
        case 3:
            return element("string", text_());
        case 4:
            return "<null/>";
        case 5:
            return std::string("<image path=\"") + kImageFiles[next(2)] + "\"/>";
        case 6:
        case 7: {
            // As in properties(), the opening and closing names are drawn separately, so a stray
            // can make them differ.
            std::string text = "<" + name("dict") + ">";
            for (int k = int(next(4)); k > 0; --k)
                text += space() + element("key", key()) + space() + value(depth - 1);
            return text + "</" + name("dict") + ">";
        }
        default: {
            std::string text = "<" + name("array") + ">";
            for (int k = int(next(4)); k > 0; --k)
                text += space() + value(depth - 1);
            return text + "</" + name("array") + ">";
        }
        }
    }

    // Takes no depth, so a small dictionary or array may turn up even where value() would not
    // nest.
    std::string strayValue() {
        switch (next(9)) {
        case 0:
            // -2147483649 is one below the smallest 32-bit signed number, and 1&#50; is 12 with
            // its second digit written as a reference.
            return element("integer", pick({" 7 ", "99999999999", "-2147483649", "0x1F", "+3", "1.5", "", "-0",
                                             "1&#50;"}));
        case 1:
            // 1e-320 is so small that a double holds it with reduced precision, and 1e400 is
            // beyond the largest double. The others are cut-off or foreign number forms; what
            // matters is that both readers judge them alike.
            return element("real", pick({"1e-320", "1e400", "1,5", " 3.25 ", "abc", "-7.125e-2", "1.", ".5", "-",
                                          "1.5e", "0x10"}));
        case 2:
            return pick({"<true>x</true>", "<null>1</null>", "<false><b/></false>", "<string><b/></string>"});
        case 3:
            return pick({"<image path=\"missing.tif\"/>", "<image/>", "<image path=\"\"/>",
                         "<image PATH=\"00000001.tif\"/>", "<image x=\"1\" path=\"00000002.tif\"/>",
                         "<image path=\"../00000001.tif\"/>"});
        case 4:
            return pick({"<dict><key>a</key></dict>", "<dict><real>1</real></dict>", "<dict><key>a<b/></key></dict>",
                         "<array><key>a</key></array>", "<dict/>", "<array/>"});
        case 5:
            return pick({"<Array><integer>1</integer></Array>", "<DICT><key>a</key><real>1</real></DICT>"});
        case 6:
            return pick({"<date>2020</date>", "<data>AAAA</data>"});
        case 7:
            return "<array><integer>1</integer>text<dict><key>k</key><null/></dict></array>";
        default:
            return "<Real>2</Real>";
        }
    }

    std::mt19937 m_random;
    int m_odd = 0;
};

TEST_F(RecordingFileTest, QuickReaderReadsWhatTheGeneralReaderReads) {
    using ReadPath = omActionXMLDataFile::ReadPath;
    // Has to come before the first read: an action type that is not registered is refused as
    // invalid, and half of the random actions are probes.
    omActionRegistry::instance().registerAction("TreeProbe", &omActionRegistry::creator<TreeProbeAction>);
    const TextImageFiles images;
    // Index 7 is the last digit of the name, so 00000001.tif becomes 3 by 4 and the other file 640
    // by 480. The sizes differ so that mixed-up images show in the tree, and the count below looks
    // for the larger one.
    for (const char* image : RandomRecording::kImageFiles)
        write(image, image[7] == '1' ? "3 4" : "640 480");
    RandomRecording random(143);
    int quick = 0, accepted = 0, nested = 0;
    // A document of the middle band mostly strays once.
    for (int i = 0; i < 450; ++i) {
        // That makes 100 documents in the writer's form, 200 with a 1 percent chance of straying
        // at each part, and 150 with 15 percent.
        const int odd = i < 100 ? 0 : i < 300 ? 1 : 15;
        const std::string text = random.document(odd);
        const std::string path = write("random.xml", text);
        std::string written[2];
        bool read[2];
        IString errors[2];
        // Index 0 holds the results of quickFirst and index 1 those of generalOnly, which serves
        // as the reference in all the checks below.
        for (int general = 0; general < 2; ++general) {
            omActionXMLDataFile file(fromUtf8(path));
            read[general] = file.read(general ? ReadPath::generalOnly : ReadPath::quickFirst);
            errors[general] = file.errorText();
            std::vector<omAction*> actions = file.takeActions();
            // A folder of its own keeps the written files apart from the images that later
            // documents still refer to.
            const std::string out = folder + "/out/written.xml";
            std::filesystem::create_directories(folder + "/out");
            omActionXMLDataFile copy(fromUtf8(out));
            // This is also done after a refused read, so whatever actions and duration are left
            // then must agree between the two readers as well.
            EXPECT_TRUE(copy.write(actions, file.duration()));
            written[general] = readAll(out);
            // The actions taken from the file belong to this loop; they are deleted only after the
            // copy has been written from them.
            for (omAction* action : actions)
                delete action;
        }
        // Stops at the first disagreement and prints the document, so it can be turned into a case
        // of its own.
        ASSERT_EQ(read[0], read[1]) << text << errors[1].asUTF8();
        EXPECT_EQ(written[0], written[1]) << text;
        EXPECT_EQ(errors[0], errors[1]) << text;
        accepted += read[1] ? 1 : 0;
        omActionXMLDataFile quickOnly(fromUtf8(path));
        const bool quickRead = quickOnly.read(ReadPath::quickOnly);
        quick += quickRead ? 1 : 0;
        // The writer's own form is always the quick reader's.
        if (odd == 0) {
            // Compared with the general result rather than with true: a document that the general
            // reader refuses must be refused here too.
            EXPECT_EQ(quickRead, read[1]) << text;
            nested += quickRead && (written[1].find("[") != std::string::npos ||
                                    written[1].find("image 640x480") != std::string::npos);
        }
    }
    // Both readers met documents of every kind, and the quick one took trees with arrays and images.
    EXPECT_GT(nested, 20);
    EXPECT_GT(quick, 150);
    // At least 11 documents must be ones that the quick reader gives up and the general one
    // accepts, so that the fallback is really used.
    EXPECT_GT(accepted, quick + 10);
    // At least 21 of the 450 documents must be refused, or the comparison of error messages would
    // rest on too little.
    EXPECT_LT(accepted, 430);
}

TEST_F(RecordingFileTest, HostileDocumentsAreRefused) {
    const std::string images = "../outside.tif";
    // Some values sit just past a limit. 65574 is 65536 + 38 and would pass as a stroke-up if the
    // id were cut to 16 bits. 1e30 still fits a float but is refused as a start, while 1e39 is
    // more than a float can hold. The nested entities expand to only 8 * 8 * 10 = 640 characters,
    // so size alone is no reason for the refusal.
    const HostileCase cases[] = {
        {"wrong root", "<?xml version=\"1.0\"?><recordings/>", "expected recording element"},
        {"two dicts",
         document("<action><type>Brush</type><properties><Dict/><dict/></properties></action>"),
         "multiple dict elements not permitted"},
        {"empty event", document(brushAction("<event/>")), "missing or invalid typeid element"},
        {"negative typeid", document(brushAction("<event><typeid>-1</typeid></event>")),
         "missing or invalid typeid element"},
        {"typeid 0", document(brushAction("<event><typeid>0</typeid></event>")), "invalid event typeid: 0"},
        {"typeid not a number", document(brushAction("<event><typeid>stroke</typeid></event>")),
         "invalid event typeid: 0"},
        {"typeid 65536", document(brushAction("<event><typeid>65536</typeid></event>")),
         "invalid event typeid: 65536"},
        {"typeid 65536 + 38", document(brushAction("<event><typeid>65574</typeid></event>")),
         "invalid event typeid: 65574"},
        {"unknown type", document("<action><type>FormatDisk</type></action>"), "invalid action type: FormatDisk"},
        {"type in other case", document("<action><type>brush</type></action>"), "invalid action type: brush"},
        {"missing type", document("<action><start>1</start></action>"), "missing or empty type element"},
        {"negative start", document(brushAction(kStrokeUp, "-3")), "invalid start time: -3"},
        {"huge start", document(brushAction(kStrokeUp, "1e30")), "invalid start time: 1e30"},
        {"start beyond a float", document(brushAction(kStrokeUp, "1e39")), "invalid start time: 1e39"},
        {"huge duration", "<recording><duration>1e12</duration></recording>", "invalid duration: 1e12"},
        {"element in a text", document("<action><type>Brush<b/></type></action>"), "unexpected element: b"},
        {"properties under recording", "<recording><properties/></recording>", "unexpected element: properties"},
        {"image outside the folder",
         document("<action><type>Brush</type><properties><dict><key>i</key><image path=\"" + images +
                  "\"/></dict></properties></action>"),
         ""},
        {"nested: key without its value", pressWith("<key>a</key><real>1</real><key>z</key>"),
         "unexpected end of dictionary"},
        {"nested: brush key without its value", pressWith("<key>parameters</key><dict><key>z</key></dict>"),
         "unexpected end of dictionary"},
        {"nested: value without its key", pressWith("<key>parameters</key><dict><real>1</real></dict>"),
         "next element must be a key"},
        {"nested: unknown value", pressWith("<key>p</key><array><array><true/><date>1</date></array></array>"),
         "unrecognized tag"},
        {"nested: image without a path", pressWith("<key>p</key><array><image/></array>"), "missing path attribute"},
        {"nested: image file missing",
         pressWith("<key>p</key><array><dict><key>i</key><image path=\"missing.tif\"/></dict></array>"),
         "can't open image file"},
        {"nested: cut short", pressWith("<key>p</key><array><dict><key>i</key><real>1</real>").substr(0, 200), ""},
        {"entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><recording><duration>&c;</duration></recording>",
         ""},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<recording><actions><action><type>&x;</type></action></actions></recording>",
         ""},
        {"not XML", "recording", ""},
        {"cut short", document(brushAction(kStrokeUp)).substr(0, 120), ""},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up anew for each case, so damage done by one document is not reported again for the
        // next.
        keepAGoodRecording();
        // Cleared after the recording is in place, so the check below sees only calls made during
        // the read.
        tool.calls.clear();
        const std::string path = write("hostile.xml", c.text);
        IString error;
        EXPECT_FALSE(loadRecordingFile(fromUtf8(path), &error));
        EXPECT_FALSE(error.isEmpty());
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test; details after the message are left open.
        EXPECT_EQ(std::string(error.asUTF8()).rfind(c.message, 0), 0u) << error.asUTF8();
        expectRecordingKept();
        EXPECT_TRUE(tool.calls.empty()) << "nothing is performed while reading";
    }
}

TEST_F(RecordingFileTest, NamesAndArchivesThatAreRefused) {
    const std::string good = write("good.xml", document(brushAction(kStrokeUp)));
    const std::string notes = write("notes.txt", "text");

    const std::string noRecording = folder + "/no-recording.zip";
    {
        native::ZipWriter zip;
        ASSERT_TRUE(zip.create(noRecording));
        // A valid document under a different name, so the name is the only thing wrong with this
        // archive.
        ASSERT_TRUE(zip.addFile(good, "other.xml"));
        ASSERT_TRUE(zip.close());
    }
    // A member count no recording needs: the archive is refused before anything is unpacked. Built
    // by the outside archiver, which stores 4100 members in a fraction of the time.
    const std::string crowded = folder + "/crowded.zip";
    {
        const std::string members = folder + "/members";
        std::filesystem::create_directory(members);
        // The crowded archive does hold a good recording.xml; its refusal can only be due to the
        // number of members, 4101 in all.
        std::filesystem::copy_file(good, members + "/recording.xml");
        for (int i = 0; i < 4100; ++i)
            std::ofstream(members + "/n" + std::to_string(i) + ".tif") << "t";
        // Changing into the folder first keeps the member names free of directories, and the
        // pattern n*.tif spares a command line with thousands of names. -0 stores without
        // compressing.
        ASSERT_EQ(std::system(("cd '" + members + "' && zip -q -0 '" + crowded + "' recording.xml n*.tif").c_str()),
                  0);
    }
    // Begins with the signature of a ZIP entry but has nothing of the structure after it, so a
    // look at the first bytes alone would accept it.
    const std::string fake = write("fake.zip", "PK\x03\x04 not an archive");

    // The first two paths name files that do not exist, yet the message is about the extension:
    // the name is judged before the file is opened. The first is good.xml with its last four
    // characters replaced by .txt.
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {good.substr(0, good.size() - 4) + ".txt", "a recording is read from .xml or .zip"},
        {folder + "/recording", "a recording is read from .xml or .zip"},
        {noRecording, "the archive holds no recording.xml"},
        {crowded, "cannot extract the archive"},
        {fake, "cannot extract the archive"},
        {folder + "/missing.zip", "cannot extract the archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        keepAGoodRecording();
        IString error;
        EXPECT_FALSE(loadRecordingFile(fromUtf8(c.path), &error));
        EXPECT_EQ(std::string(error.asUTF8()).rfind(c.message, 0), 0u) << error.asUTF8();
        expectRecordingKept();
    }
    IString error;
    // A refused extension must leave nothing behind, not even an empty file.
    EXPECT_FALSE(saveRecordingFile(fromUtf8(folder + "/out.txt"), &error));
    EXPECT_FALSE(std::filesystem::exists(folder + "/out.txt"));
    // Saving does not create missing folders, neither for an archive nor for a plain document.
    EXPECT_FALSE(saveRecordingFile(fromUtf8(folder + "/no/such/folder/out.zip"), &error));
    EXPECT_FALSE(saveRecordingFile(fromUtf8(folder + "/no/such/folder/out.xml"), &error));
}

// A count of sub-parameters far beyond the entries the file holds loads without looping on it.
TEST_F(RecordingFileTest, HugeParameterCountIsHeldToTheEntries) {
    // Count claims 2147483647 entries while only Parameter0 exists. A loop that trusted it would
    // make over two billion lookups, and a 32-bit signed counter could not go past that value
    // without overflowing.
    const std::string down =
        "<event><type>StrokeDown</type><typeid>37</typeid><properties><dict><key>x</key><real>1</real>"
        "<key>parameters</key><dict><key>Count</key><integer>2147483647</integer><key>SubParameters</key>"
        "<dict><key>Parameter0</key><dict><key>sm_nameTag</key><string>wetness</string><key>sm_valueTag</key>"
        "<real>0.5</real></dict></dict></dict></dict></properties></event>";
    const std::string path = write("count.xml", document(brushAction(down + kStrokeUp)));
    IString error;
    ASSERT_TRUE(loadRecordingFile(fromUtf8(path), &error)) << error.asUTF8();
    ASSERT_EQ(omActionRecorder::instance().recorded().size(), 1u);
}

}  // namespace

namespace {

// Numbers go out and come back in the C form whatever the numeric conventions of the user.
TEST_F(RecordingFileTest, NumbersIgnoreADecimalCommaLocale) {
    // A null result means that the locale is not installed and nothing was changed, so skipping
    // here needs no clean-up.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    std::vector<omAction*> actions{new TpBrushAction(false)};
    omActionEventList events;
    // All values have a fraction. Under a decimal comma, 3.5 might be written as 3,5 or read only
    // up to the 3, and the checks below would notice either.
    events.append(new TpStrokeUpEvent(1.5f, 2.25f, 0, 0, 90, 0));
    events.append(new TpStrokeUpEvent(3.5f, 4.75f, 0, 0, 90, 0));
    actions[0]->setEvents(events);
    actions[0]->setStartTime(0.5f);
    omActionRecorder::instance().replaceRecording(actions, 1.25f);
    const std::string path = folder + "/numbers.xml";
    // The results are kept and asserted only after the locale has been reset. A failing ASSERT
    // returns at once and would otherwise leave the decimal comma in force for the tests that
    // follow in this process.
    const bool saved = saveRecordingFile(fromUtf8(path));
    // Empties the recorder, so the values checked at the end must come from the file.
    omActionRecorder::instance().deleteRecorded();
    IString error;
    const bool loaded = loadRecordingFile(fromUtf8(path), &error);
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(saved);
    ASSERT_TRUE(loaded) << error.asUTF8();
    const std::string text = readAll(path);
    EXPECT_NE(text.find("<duration>1.250000</duration>"), std::string::npos);
    EXPECT_NE(text.find("<start>0.500000</start>"), std::string::npos);
    const auto& recorded = omActionRecorder::instance().recorded();
    ASSERT_EQ(recorded.size(), 1u);
    const auto* up = static_cast<const TpStrokeUpEvent*>(recorded[0]->events()[1]);
    EXPECT_EQ(up->x, 3.5f);
    EXPECT_EQ(up->y, 4.75f);
    EXPECT_EQ(recorded[0]->startTime(), 0.5f);
}

}  // namespace

namespace {

// An action whose property is an image that cannot be written.
class BrokenImageAction : public omAction {
public:
    bool perform() override { return true; }
    // The name is not registered anywhere here; the action is only written, never read back.
    omString::CString typeName() const override { return "BrokenImage"; }
    omDictionary* writeProperties() const override {
        auto* properties = new omDictionary();
        properties->setValueForKey(u"picture", new omImageValue(nullptr));
        return properties;
    }
};

// A save that fails half-way leaves the file it would have replaced as it was.
TEST_F(RecordingFileTest, FailedSaveKeepsTheOldFile) {
    // The old content need not be a recording, because nothing reads it as one: the test compares
    // bytes.
    const std::string path = write("kept.xml", "old recording");
    std::vector<omAction*> actions{new BrokenImageAction()};
    omActionRecorder::instance().replaceRecording(actions, 1.0f);
    IString error;
    EXPECT_FALSE(saveRecordingFile(fromUtf8(path), &error));
    EXPECT_EQ(readAll(path), "old recording");
    // The same recording is saved once more as an archive, since that form must protect the file
    // it replaces too.
    const std::string archive = write("kept.zip", "old archive");
    EXPECT_FALSE(saveRecordingFile(fromUtf8(archive), &error));
    EXPECT_EQ(readAll(archive), "old archive");
    // Nothing but the two old files may remain: no temporary file, unpacked folder or image from
    // the half-done saves.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_TRUE(entry.path().filename() == "kept.xml" || entry.path().filename() == "kept.zip")
            << entry.path();
}

}  // namespace
