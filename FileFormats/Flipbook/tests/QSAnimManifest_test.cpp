// The manifest as the reader takes it: the tolerated forms, and hostile archives refused with a reason,
// leaving no frames, no work files and nothing outside the working folder.

#include <zlib.h>

#include "Native/tests/ZipFixtures.h"
#include "XML/SAXReader.h"
#include "FlipbookTestSupport.h"

using namespace flipbooktest;

namespace {

// The manifest parsed from text into a fresh plug-in.
om::RefPtr<omQSAnimFileIO> parsed(const std::string& xml, bool* ok = nullptr) {
    // The plug-in is declared before the handler, which keeps a raw pointer to it, so the plug-in
    // is still alive whenever the handler is.
    om::RefPtr<omQSAnimFileIO> plugin(new omQSAnimFileIO);
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    TpQSAContentHandler handler(plugin.get());
    reader->setContentHandler(&handler);
    const bool result = reader->parseString(wide(xml));
    // Locals are destroyed in reverse order, the handler before the reader. Detaching it here
    // keeps the reader from holding a pointer to a destroyed handler.
    reader->setContentHandler(nullptr);
    // The plug-in is returned even when the parse failed, so a caller that needs to tell the two
    // apart passes ok.
    if (ok != nullptr) {
        *ok = result;
    }
    return plugin;
}

TEST(QSAnimManifest, ReadsTheToleratedForms) {
    struct Case {
        const char* content;
        int32_t version;
    };
    // Names match in either letter case, and the fraction is dropped: "2.5" gives 2. Text that
    // does not begin as a number gives 0, as does a missing attribute, while a leading blank and a
    // minus sign are accepted.
    for (const Case& c : {Case{"<content version=\"3.0\"/>", 3}, Case{"<CONTENT Version=\"2.5\"/>", 2},
                          Case{"<content version=\"x3\"/>", 0}, Case{"<content/>", 0},
                          Case{"<content version=\" -1\"/>", -1}}) {
        EXPECT_EQ(parsed(c.content)->version(), c.version) << c.content;
    }

    // The summary comes before the frames, so its length of 9 is already in force when they are
    // read: index 9 is the last one kept and 10 is dropped. The height "abc" reads as 0 without
    // failing the parse.
    om::RefPtr<omQSAnimFileIO> p = parsed(
        "<content version='3.0'>"
        "<frame index='1' file='stray.tiff'/>"  // outside frames: ignored
        "<summary width='64' height='abc' frameNumber='9' current='4'/>"
        "<Frames><FRAME index='2' file='a.tiff' numLayers='3'/><frame index='10' file='late.tiff'/>"
        "<frame index='-1' file='negative.tiff'/><frame index='9' file='last.tiff'/></Frames>"
        "</content>");
    EXPECT_EQ(p->size().width, 64);
    EXPECT_EQ(p->size().height, 0);
    EXPECT_EQ(p->length(), 9u);
    EXPECT_EQ(p->currentFrame(), 4u);
    EXPECT_EQ(p->framesPerSecond(), 24) << "a missing fps gives 24";
    ASSERT_EQ(p->frameRecords().size(), 2u) << "index 10 and a negative index lie beyond the length";
    EXPECT_EQ(p->frameRecords()[0].frameNumber, 2u);
    EXPECT_EQ(p->frameRecords()[0].file, omString::IString(u"a.tiff"));
    EXPECT_EQ(p->frameRecords()[0].layerCount, 3);
    EXPECT_EQ(p->frameRecords()[1].frameNumber, 9u);

    // Before any summary the length is 1: only frames at 0 or 1 are taken.
    p = parsed("<content><frames><frame index='1' file='a'/><frame index='2' file='b'/></frames>"
               "<summary width='8' height='8' frameNumber='5' fps='12'/></content>");
    // Frames are measured against the length known when they are met. Index 2 is dropped against
    // the initial length of 1, although the summary that follows says 5; the later summary still
    // sets the fps.
    ASSERT_EQ(p->frameRecords().size(), 1u);
    EXPECT_EQ(p->frameRecords()[0].frameNumber, 1u);
    EXPECT_EQ(p->framesPerSecond(), 12);
}

TEST(QSAnimManifest, MemberNamesMustBePlainFileNames) {
    // Dots and colons are not refused as such: "...tiff" is an ordinary name, and "ab:c" has its
    // colon too far in to read as a drive prefix, unlike "C:x" below.
    for (const char16_t* name : {u"frame001.tiff", u"background.tiff", u"a b.tiff", u"ab:c", u"...tiff"}) {
        EXPECT_TRUE(omQSAnimFileIO::isPlainMemberName(name)) << omString::IString(name).asUTF8();
    }
    // Covers the empty name, the two directory names, both kinds of slash, drive prefixes and a
    // control character.
    for (const char16_t* name : {u"", u".", u"..", u"../x", u"a/b", u"a\\b", u"/etc/passwd", u"C:x", u"c:\\x",
                                 u"tab\there"}) {
        EXPECT_FALSE(omQSAnimFileIO::isPlainMemberName(name)) << omString::IString(name).asUTF8();
    }
}

// A member whose deflated data and sizes are given as they are, so that it can lie about its size.
bool writeRawZip(const std::string& path, const std::vector<testing_support::ZipMember>& plain,
                 const std::string& name, uint64_t inflated, uint64_t declared) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return false;
    }
    bool ok = true;
    // Once a step fails, ok short-circuits the remaining minizip calls, yet control still reaches
    // deflateEnd and zipClose, so both are released.
    for (const testing_support::ZipMember& member : plain) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, member.data.data(), unsigned(member.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // Zeros deflated raw, in pieces, with the crc of what they inflate to.
    z_stream stream{};
    // Negative window bits give a bare deflate stream without the zlib header and checksum, which
    // is the form a zip member stores.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string deflated;
    std::vector<unsigned char> zeros(1 << 16, 0), out(1 << 16);
    uLong crc = crc32(0, nullptr, 0);
    // The loop ends by the break, after the turn that brings left to 0. An inflated size of 0
    // therefore still takes one turn, with an empty piece, so that the stream gets its Z_FINISH.
    // For 8 MiB there are 128 turns of 64 KiB.
    for (uint64_t left = inflated; ok;) {
        const uInt piece = uInt(std::min<uint64_t>(left, zeros.size()));
        // The crc covers the zeros and not the deflated bytes, as zip requires. It is correct for
        // the real content, so the declared size is the only thing that can be false.
        crc = crc32(crc, zeros.data(), piece);
        left -= piece;
        stream.next_in = zeros.data();
        stream.avail_in = piece;
        // A completely filled output buffer means deflate may have more to give, so it is called
        // again until some room is left over.
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            deflated.append(reinterpret_cast<char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        if (left == 0) {
            break;
        }
    }
    deflateEnd(&stream);
    zip_fileinfo info{};
    int method = Z_DEFLATED, level = 9;
    // The last two arguments switch on raw mode, in which minizip stores the bytes as handed over,
    // and zip64 fields, without which a declared size of 1 << 40 would not fit.
    ok = ok && zipOpenNewFileInZip2_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 1,
                                       1) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, deflated.data(), unsigned(deflated.size())) == ZIP_OK;
    // In raw mode minizip cannot know the inflated size or the crc, so it records the ones passed
    // here. This is where the declared size enters the archive.
    ok = ok && zipCloseFileInZipRaw64(zip, ZPOS64_T(declared), crc) == ZIP_OK;
    // zipClose stands first in the condition so that it runs even when ok is already false.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Saves one real archive per test and takes its TIFF members out, so that the tests can pack true
// image data around a manifest of their own. With sound members, a refusal can be put down to the
// one thing a test changed.
class QSAnimHostile : public Flipbook {
protected:
    void SetUp() override {
        Flipbook::SetUp();
        paintFrame(1, 1);
        const std::string good = folder.file("good.qsan");
        ASSERT_TRUE(save(good, work));
        // Needs the unzip command on the machine; -p writes the member's bytes to standard output.
        backgroundTiff = run("unzip -p " + quoted(good) + " background.tiff");
        frameTiff = run("unzip -p " + quoted(good) + " frame001.tiff");
        // Empty members would make the later archives fail for a reason other than the one under
        // test.
        ASSERT_FALSE(backgroundTiff.empty());
        ASSERT_FALSE(frameTiff.empty());
    }

    // The arguments are pasted in unescaped: summary and background are attribute text for their
    // tags, while frames is a run of whole elements.
    static std::string manifest(const std::string& summary, const std::string& background,
                                const std::string& frames) {
        return "<?xml version=\"1.0\"?>\n<content version=\"3.0\">\n  <summary " + summary + "/>\n  <background " +
               background + "/>\n  <frames>" + frames + "</frames>\n</content>\n";
    }
    // The numbers are strings so that a test can pass malformed ones such as "abc". The defaults
    // describe a canvas of 24 by 16 with 10 frames.
    static std::string summary(const std::string& width = "24", const std::string& frameNumber = "10") {
        return "width=\"" + width + "\" height=\"16\" fps=\"24\" frameNumber=\"" + frameNumber + "\" current=\"1\"";
    }
    static std::string background(const std::string& file = "background.tiff") {
        return "color=\"0xFFFFFFFF\" file=\"" + file + "\" numLayers=\"1\"";
    }
    static std::string frame(const std::string& index, const std::string& file) {
        return "<frame index=\"" + index + "\" file=\"" + file + "\" numLayers=\"2\"/>";
    }

    // Opens the archive into a fresh list; expects a refusal whose reason holds the words. A refused
    // manifest fails the information read as well.
    void expectRefused(const std::string& archive, const std::string& words, bool manifestRefused = false) {
        AnimFrameList target;
        const int32_t stack = pm.CreateLayerStack(&host);
        om::RefPtr<omQSAnimFileIO> plugin(omQSAnimFileIO::instance());
        omImageFileDescriptor in;
        in.fileName = wide(archive);
        in.workingFolder = wide(work);
        in.frames = &target;
        in.layerStack = stack;
        EXPECT_FALSE(plugin->read(in));
        const std::string reason = plugin->errorText().asUTF8();
        // Only a fragment has to match, so the wording around it may change without breaking the
        // tests.
        EXPECT_NE(reason.find(words), std::string::npos) << "reason: " << reason;
        EXPECT_EQ(target.FrameCount(), 0);
        EXPECT_FALSE(in.layersLoaded);
        EXPECT_TRUE(listFolder(work).empty()) << "work files left";
        // The stack made before the read has to be the current one still: a refused read must not
        // leave the paint manager on another stack.
        EXPECT_EQ(pm.GetCurrentLayerStackIndex(), stack);
        omImageFileInfo info;
        // The same plug-in is asked again after its refusal. By default this must succeed, because
        // a bad frame or member does not spoil the summary; it must fail only when the manifest
        // itself is at fault.
        EXPECT_EQ(plugin->readInfo(in, info), !manifestRefused);
        EXPECT_TRUE(listFolder(work).empty()) << "work files left by the information read";
    }

    // Passing false for withFrame leaves frame001.tiff out, so that a manifest can name a member
    // the archive lacks.
    std::string archive(const std::string& manifestText, bool withFrame = true) {
        std::vector<testing_support::ZipMember> members{{"manifest.xml", manifestText},
                                                        {"background.tiff", backgroundTiff}};
        if (withFrame) {
            members.push_back({"frame001.tiff", frameTiff});
        }
        // The counter gives each archive of a test its own name, hostile1.qsan, then
        // hostile2.qsan, so none overwrites an earlier one.
        const std::string path = folder.file("hostile" + std::to_string(++count) + ".qsan");
        EXPECT_TRUE(testing_support::writeZip(path, members));
        return path;
    }

    // The save in SetUp and the reads share this folder, and expectRefused wants it empty, so a
    // file left behind by either one fails the test.
    std::string work = folder.folder("work");
    std::string backgroundTiff;
    std::string frameTiff;
    int count = 0;
};

// The control for the tests below: the same helpers with sound values must give an archive that
// opens, or the refusals would prove nothing.
TEST_F(QSAnimHostile, AGoodArchiveOpens) {
    AnimFrameList target;
    om::RefPtr<omQSAnimFileIO> plugin(omQSAnimFileIO::instance());
    omImageFileDescriptor in;
    in.fileName = wide(archive(manifest(summary(), background(), frame("3", "frame001.tiff"))));
    in.workingFolder = wide(work);
    in.frames = &target;
    in.layerStack = pm.CreateLayerStack(&host);
    ASSERT_TRUE(plugin->read(in)) << plugin->errorText().asUTF8();
    ASSERT_EQ(target.FrameCount(), 1);
    // The picture was painted at frame 1 and its member is called frame001.tiff, but the manifest
    // says index 3, and the index decides.
    EXPECT_EQ(target.FrameAt(0)->GetFrameNumber(), 3u);
    EXPECT_TRUE(plugin->errorText().isEmpty());
}

TEST_F(QSAnimHostile, MemberNamesThatLeaveTheFolderAreRefused) {
    // This file lies where "../x" leads from the work folder, so an extraction that followed the
    // name would overwrite it and fail the last check.
    writeBytes(folder.file("x"), "outside");
    for (const char* name : {"../x", "a/b", "C:x", "a\\\\b", "..", "/etc/hostname"}) {
        SCOPED_TRACE(name);
        expectRefused(archive(manifest(summary(), background(), frame("1", name))), "not a plain file name");
        // The frame list is empty here, so the refusal can only come from the background's name.
        expectRefused(archive(manifest(summary(), background(name), "")), "not a plain file name");
    }
    EXPECT_EQ(readBytes(folder.file("x")), "outside");
}

TEST_F(QSAnimHostile, SizesAndLengthsOutsideTheDocumentLimitsAreRefused) {
    struct Case {
        std::string summary;
        const char* words;
    };
    // Zero, negative and non-numeric widths all count as no size. A summary without frameNumber
    // counts as having no length, and does not fall back on the length of 1 that holds before a
    // summary is read.
    for (const Case& c : {Case{summary("0"), "no canvas size"}, Case{summary("-5"), "no canvas size"},
                          Case{summary("abc"), "no canvas size"}, Case{summary("100000"), "larger than a document"},
                          Case{"width=\"20000\" height=\"20000\" frameNumber=\"3\"", "larger than a document"},
                          Case{summary("24", "0"), "no length"}, Case{"width=\"24\" height=\"16\"", "no length"},
                          Case{summary("24", "5000"), "longer than the frame limit"}}) {
        SCOPED_TRACE(c.summary);
        expectRefused(archive(manifest(c.summary, background(), frame("1", "frame001.tiff"))), c.words, true);
    }
    // The parser keeps a frame at index 0, so the information read still succeeds; it is the full
    // read that refuses the number.
    expectRefused(archive(manifest(summary(), background(), frame("0", "frame001.tiff"))), "number 0");
}

TEST_F(QSAnimHostile, AMillionFrameElementsAreRefused) {
    // Short elements keep the archive small; each one counts.
    const std::string element = "<frame/>";
    // The text is allocated once at its final size, 8 characters times 1,000,000, and each replace
    // swaps equal lengths, so nothing is shifted or reallocated.
    std::string frames(element.size() * 1000000, ' ');
    for (size_t i = 0; i < 1000000; ++i) {
        frames.replace(i * element.size(), element.size(), element);
    }
    // The summary's length of 10 is within the limit, so it is the number of elements that must be
    // refused, even though they carry no index or file.
    expectRefused(archive(manifest(summary(), background(), frames)), "more frames than the frame limit", true);
}

TEST_F(QSAnimHostile, MissingBrokenAndBombMembersAreRefused) {
    expectRefused(archive(manifest(summary(), background(), frame("1", "frame002.tiff"))), "\"frame002.tiff\" is missing");
    expectRefused(archive(manifest(summary(), background(), frame("1", "frame001.tiff")), false), "is missing");
    // The archive holds the member once and two frames name it. The second is refused, so one
    // member serves one frame.
    expectRefused(archive(manifest(summary(), background(), frame("1", "frame001.tiff") + frame("2", "frame001.tiff"))),
                  "is missing or was refused");

    // Two frames at one number: the second cannot be added.
    std::vector<testing_support::ZipMember> twice{
        {"manifest.xml", manifest(summary(), background(), frame("2", "frame001.tiff") + frame("2", "frame002.tiff"))},
        {"background.tiff", backgroundTiff},
        {"frame001.tiff", frameTiff},
        {"frame002.tiff", frameTiff}};
    const std::string doubled = folder.file("doubled.qsan");
    ASSERT_TRUE(testing_support::writeZip(doubled, twice));
    // Both frames have members of their own, so the refusal comes from the repeated number 2 and
    // not from a shared member.
    expectRefused(doubled, "could not be added");

    std::vector<testing_support::ZipMember> noManifest{{"background.tiff", backgroundTiff}};
    const std::string bare = folder.file("bare.qsan");
    ASSERT_TRUE(testing_support::writeZip(bare, noManifest));
    expectRefused(bare, "manifest.xml", true);
    expectRefused(archive("<content version=\"3.0\"><summary"), "not well-formed", true);
    // The text opens with the signature of a zip entry but has no directory after it. The space
    // after \x04 matters, since a hex escape takes in every hex digit that follows.
    writeBytes(folder.file("notzip.qsan"), "PK\x03\x04 this is no archive");
    expectRefused(folder.file("notzip.qsan"), "manifest.xml", true);

    // A frame member that is no TIFF at all.
    std::vector<testing_support::ZipMember> junk{
        {"manifest.xml", manifest(summary(), background(), frame("1", "frame001.tiff"))},
        {"background.tiff", backgroundTiff},
        {"frame001.tiff", "II*\0 junk"}};
    const std::string broken = folder.file("junk.qsan");
    ASSERT_TRUE(testing_support::writeZip(broken, junk));
    // The information read is still expected to succeed here, so it must not depend on decoding
    // the frame members.
    expectRefused(broken, "could not be read");

    // Members that inflate past what they declare, or declare more than the extraction takes.
    const std::vector<testing_support::ZipMember> head{
        {"manifest.xml", manifest(summary(), background(), frame("1", "frame001.tiff"))},
        {"background.tiff", backgroundTiff}};
    const std::string lying = folder.file("lying.qsan");
    // The member inflates to 8 MiB but declares 1000 bytes, so trusting the declared size is not
    // enough; the output has to be counted as well.
    ASSERT_TRUE(writeRawZip(lying, head, "frame001.tiff", 8u << 20, 1000));
    expectRefused(lying, "\"frame001.tiff\" is missing or was refused");
    const std::string huge = folder.file("huge.qsan");
    // The opposite case: only 64 KiB of real data, but 1 TiB declared, which has to be refused on
    // the declaration.
    ASSERT_TRUE(writeRawZip(huge, head, "frame001.tiff", 1 << 16, uint64_t(1) << 40));
    expectRefused(huge, "\"frame001.tiff\" is missing or was refused");
}

}  // namespace
