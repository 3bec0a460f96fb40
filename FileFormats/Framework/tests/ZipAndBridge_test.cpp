// The ZIP wrapper's states and refusals, and the image bridge's protocol against a double.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Base/TempFolder.h"
#include "FileFormats/Framework/ImageBridgeClient.h"
#include "FileFormats/Framework/WinZIPFile.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Platform/ImageBridge.h"

namespace {

// Packs files with the ZIP wrapper and unpacks them again, offers it archives with bad entry
// names, and runs the image bridge against a Python script that plays the external program. A
// Folder gives each test its own temporary directory. The bridge fixture writes the script there
// and points the bridge at it, and the environment variable QS_BRIDGE_MODE then selects how the
// script answers. Parts that need Python are skipped where it is not installed.
omString::IString w(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    // A missing file gives an empty string, which fails the comparisons with expected contents
    // below.
    return out.str();
}

bool exists(const std::string& path) {
    struct stat status;
    // lstat does not follow links, so even a link that points nowhere counts as existing.
    return lstat(path.c_str(), &status) == 0;
}

// Owns a temporary directory for as long as it lives. It is declared first in the ZIP tests, so it
// is destroyed last, after the archive objects that refer to files in it.
struct Folder {
    Folder() {
        std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/qszbXXXXXX";
        path = mkdtemp(pattern.data());
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

TEST(ZIPFile, StatesRoundTripAndCaseInsensitiveExtraction) {
    Folder folder;
    std::ofstream(folder.file("manifest.xml")) << "<manifest/>";
    std::ofstream(folder.file("frame001.tiff")) << "pixels";
    // Called before the first createZIPFile(), which must then return an object.
    installZIPFiles();
    std::unique_ptr<omZIPFile> zip(createZIPFile(w(folder.file("a.qsan"))));
    ASSERT_TRUE(zip);
    EXPECT_FALSE(zip->addFile(w(folder.file("manifest.xml")), w("manifest.xml")));  // before create
    ASSERT_TRUE(zip->create());
    // An archive that is already open for writing refuses a second create() and stays usable, as
    // the adds below show.
    EXPECT_FALSE(zip->create());
    EXPECT_TRUE(zip->addNamedFile(w(folder.file("manifest.xml"))));
    EXPECT_TRUE(zip->addFile(w(folder.file("frame001.tiff")), w("frame001.tiff")));
    EXPECT_FALSE(zip->addFile(w(folder.file("missing")), w("missing")));
    // A name that climbs out of the destination is refused when it is added, not just when it is
    // extracted.
    EXPECT_FALSE(zip->addFile(w(folder.file("manifest.xml")), w("../evil")));
    // Refused adds leave the archive as it was.
    EXPECT_TRUE(zip->close());
    EXPECT_FALSE(zip->close());
    EXPECT_TRUE(exists(folder.file("a.qsan")));

    // A second archive is needed because the first has been closed. This one holds known contents
    // and is read back through the same object after close().
    zip.reset(createZIPFile(w(folder.file("b.qsan"))));
    ASSERT_TRUE(zip->create());
    EXPECT_TRUE(zip->addFileByName(w(folder.file("manifest.xml"))));
    EXPECT_TRUE(zip->addFile(w(folder.file("frame001.tiff")), w("frame001.tiff")));
    ASSERT_TRUE(zip->close());
    mkdir(folder.file("out").c_str(), 0700);
    // The entry is found in spite of the different case, but the file on disk gets the name as
    // stored, manifest.xml. The stored name was taken from the last part of the path given to
    // addFileByName().
    EXPECT_TRUE(zip->extractFile(w("MANIFEST.XML"), w(folder.file("out"))));
    EXPECT_EQ(read(folder.file("out/manifest.xml")), "<manifest/>");
    EXPECT_FALSE(zip->extractFile(w("nothing.xml"), w(folder.file("out"))));
    mkdir(folder.file("all").c_str(), 0700);
    EXPECT_TRUE(zip->extractAll(w(folder.file("all"))));
    EXPECT_EQ(read(folder.file("all/frame001.tiff")), "pixels");
    EXPECT_FALSE(zip->extractAll(w(folder.file("all"))));  // existing files are never overwritten
    const std::string longName(300, 'n');
    // A name of 300 characters matches no entry and must give a plain refusal.
    EXPECT_FALSE(zip->extractFile(w(longName), w(folder.file("out"))));
}

TEST(ZIPFile, EmptyAndHostileArchives) {
    Folder folder;
    installZIPFiles();
    std::unique_ptr<omZIPFile> empty(createZIPFile(w(folder.file("empty.zip"))));
    ASSERT_TRUE(empty->create());
    ASSERT_TRUE(empty->close());
    mkdir(folder.file("e").c_str(), 0700);
    // An archive without entries is valid, and extracting all of nothing succeeds.
    EXPECT_TRUE(empty->extractAll(w(folder.file("e"))));
    if (access("/usr/bin/python3", X_OK) != 0) {
        // The skip leaves the test at this point, so the checks on the empty archive have already
        // run.
        GTEST_SKIP() << "no python3 to make hostile archives";
    }
    // One archive per hostile name (and one with a duplicate), made in one run.
    const char* const names[] = {"../evil.txt", "/abs.txt", "a/../../up.txt", "C:drive.txt", "bell\a.txt", "ok.txt"};
    // Each archive gets a good ok.txt first and the tested name second. When that name is ok.txt
    // as well, the archive holds the same name twice.
    std::ofstream(folder.file("make.py")) << "import zipfile,sys\n"
                                              "for i,n in enumerate(sys.argv[2:]):\n"
                                              "    z=zipfile.ZipFile('%s/hostile%d.zip'%(sys.argv[1],i),'w')\n"
                                              "    z.writestr('ok.txt','fine')\n"
                                              "    z.writestr(n,'bad')\n"
                                              "    z.close()\n";
    std::string command = "/usr/bin/python3 '" + folder.file("make.py") + "' '" + folder.path + "'";
    for (const char* name : names) {
        // Single quotes keep the shell from interpreting the names, including the one that
        // contains a control character.
        command += std::string(" '") + name + "'";
    }
    // The error output is dropped because Python's zipfile warns about the duplicate name. Whether
    // the archives were made is checked in the loop.
    std::system((command + " 2>/dev/null").c_str());
    for (size_t k = 0; k < std::size(names); ++k) {
        SCOPED_TRACE(names[k]);
        const std::string archive = folder.file("hostile" + std::to_string(k) + ".zip");
        ASSERT_TRUE(exists(archive));
        // The destination is emptied for each archive. Extraction also fails on existing files, so
        // a leftover ok.txt would cause a refusal for the wrong reason.
        std::system(("rm -rf '" + folder.file("x") + "'").c_str());
        mkdir(folder.file("x").c_str(), 0700);
        std::unique_ptr<omZIPFile> zip(createZIPFile(w(archive)));
        EXPECT_FALSE(zip->extractAll(w(folder.file("x"))));  // a bad name or a duplicate
        // From the folder x, "../evil.txt" would land here, one level up.
        EXPECT_FALSE(exists(folder.file("evil.txt")));
        EXPECT_FALSE(exists("/abs.txt"));
        EXPECT_FALSE(exists(folder.path + "/../up.txt"));
        // For the duplicate the name itself is valid and the fault lies in the archive as a whole,
        // so single extraction is tested for the bad names alone.
        if (std::string(names[k]) != "ok.txt") {
            EXPECT_FALSE(zip->extractFile(w(names[k]), w(folder.file("x"))));
        }
    }
}

// The bridge double: answers by the mode in QS_BRIDGE_MODE.
const char* const kBridge = R"(#!/usr/bin/python3
import sys, os, struct
req = open(sys.argv[2], 'rb').read()
mode = os.environ.get('QS_BRIDGE_MODE', '')
def text(off, units):
    return req[off:off + units * 2].decode('utf-16-le').split('\0')[0]
ans = bytearray(req)
def settext(off, units, s):
    b = s.encode('utf-16-le')
    ans[off:off + units * 2] = b + b'\0' * (units * 2 - len(b))
cmd, answer = text(40, 50), text(240, 260)
w, h, bpp = struct.unpack_from('<iii', req, 0)
if cmd == 'GetSize':
    struct.pack_into('<ii', ans, 0, 640, 480)
elif cmd == 'SaveToFile':
    open(text(1280, 260), 'wb').write(open(text(760, 260), 'rb').read())
    if mode == 'mismatch':
        struct.pack_into('<i', ans, 0, w + 1)
elif cmd == 'OpenFromFile':
    W, H = 3, 600
    pix = os.path.join(os.path.dirname(answer), 'pixels.raw') if mode != 'outside' else os.environ['QS_OUTSIDE']
    with open(pix, 'wb') as f:
        for y in range(H):
            f.write(bytes([y % 256, y // 256, 2, 255]) * W)
    struct.pack_into('<iii', ans, 0, W, H, 3 if mode == 'bpp3' else 4)
    settext(760, 260, pix)
open(answer, 'wb').write(bytes(ans) if mode != 'short' else bytes(ans[:100]))
)";

// Runs the bridge client against the script. Program path and mode are process-wide, so TearDown
// resets both, and it also runs after a skipped SetUp.
class ImageBridge : public ::testing::Test {
protected:
    void SetUp() override {
        if (access("/usr/bin/python3", X_OK) != 0) {
            GTEST_SKIP() << "no python3 for the bridge double";
        }
        const std::string program = folder.file("QuillsteadBridge");
        // The temporary stream closes the script at the end of this statement, before it is made
        // executable and started.
        std::ofstream(program) << kBridge;
        chmod(program.c_str(), 0755);
        setBridgeProgramPath(w(program));
    }
    void TearDown() override {
        setBridgeProgramPath(omString::IString());
        unsetenv("QS_BRIDGE_MODE");
    }
    // Counts the entries of the process's temporary folder, hidden ones included. Equal counts
    // before and after a group of commands mean that no request, answer or pixel file was left
    // behind.
    static size_t tempFiles() {
        const std::string temp = omOS::detail::processTempDirectory().path().asUTF8();
        FILE* pipe = popen(("ls -A '" + temp + "' | wc -l").c_str(), "r");
        size_t count = 0;
        if (fscanf(pipe, "%zu", &count) != 1) {
            count = 0;
        }
        pclose(pipe);
        return count;
    }
    Folder folder;
};

TEST_F(ImageBridge, CommandsAndTheirChecks) {
    const size_t before = tempFiles();
    int32_t width = 0, height = 0;
    // The path need not exist, since the script answers this command with 640 x 480 without
    // opening it.
    ASSERT_TRUE(bridgeGetSize(w("/some/picture.webp"), width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    // 600 rows arrive in bands of 256, 256 and 88, the file's first row as the image's row 0.
    omImageBridgeHeader options;
    om::RefPtr<ilSmartImage> image = bridgeOpenFromFileImpl(w("/some/picture.webp"), &options);
    ASSERT_TRUE(image);
    EXPECT_EQ(options.height, 600);
    // These are the rows on both sides of the band borders, and the first and last row. The script
    // stores the row number in two bytes, so row 599 must read 87 and 2, as 2 * 256 + 87 = 599. A
    // band in the wrong place or order would show here.
    for (int32_t row : {0, 255, 256, 511, 512, 599}) {
        uint8_t pixel[4] = {};
        image->getTile(2, row, 0, 1, 1, 1, pixel, 2, row, 0, 1, 1, 1, nullptr);
        EXPECT_EQ(pixel[0], row % 256) << row;
        EXPECT_EQ(pixel[1], row / 256) << row;
    }
    installImageBridge();
    EXPECT_TRUE(bridgeOpenFromFile(w("/x.webp"), nullptr));
    // The installed function is taken out again, so it does not stay behind for other tests in the
    // same process.
    setBridgeOpenFromFile(nullptr);

    om::RefPtr<ilKVMemoryImg> picture(new ilKVMemoryImg(4, 3, 1, 4, ilUChar, ilInterleaved));
    EXPECT_TRUE(bridgeSaveToFile(picture.get(), w(folder.file("out.raw")), "PNG", nullptr));
    // The script copies the pixel file to the target unchanged, so its length shows what was sent:
    // 4 x 3 pixels of four bytes, 48 in all, without a header or padding.
    EXPECT_EQ(read(folder.file("out.raw")).size(), 4u * 3 * 4);
    EXPECT_EQ(tempFiles(), before);

    setenv("QS_BRIDGE_MODE", "mismatch", 1);
    // The script returns width 5 for a picture 4 wide. The save counts as failed although the
    // target file has been written.
    EXPECT_FALSE(bridgeSaveToFile(picture.get(), w(folder.file("out.raw")), "PNG", nullptr));
    setenv("QS_BRIDGE_MODE", "short", 1);
    // The answer is cut to 100 bytes, less than the request it should mirror, so the size at its
    // very start must not be used either.
    EXPECT_FALSE(bridgeGetSize(w("/x"), width, height));
    setenv("QS_BRIDGE_MODE", "bpp3", 1);
    // The answer declares 3 where the client accepted 4 before, and the whole picture is refused.
    EXPECT_FALSE(bridgeOpenFromFileImpl(w("/x"), nullptr));
    // A pixel file outside the program's folder is neither read nor deleted.
    setenv("QS_BRIDGE_MODE", "outside", 1);
    setenv("QS_OUTSIDE", folder.file("elsewhere.raw").c_str(), 1);
    EXPECT_FALSE(bridgeOpenFromFileImpl(w("/x"), nullptr));
    EXPECT_TRUE(exists(folder.file("elsewhere.raw")));
    unsetenv("QS_BRIDGE_MODE");
    // The script places its pixels.raw beside the answer file. One that is left from a refused
    // picture is removed here, so that the count below covers the client's own files. It does not
    // matter if there is none.
    std::remove((std::string(omOS::detail::processTempDirectory().path().asUTF8()) + "/pixels.raw").c_str());
    EXPECT_EQ(tempFiles(), before);

    // An image of 0 rows fails before anything is written; a missing bridge fails every command.
    om::RefPtr<ilKVMemoryImg> none(new ilKVMemoryImg(4, 0, 1, 4, ilUChar, ilInterleaved));
    EXPECT_FALSE(bridgeSaveToFile(none.get(), w(folder.file("none.raw")), "PNG", nullptr));
    // The path now names a file that does not exist, so the program cannot be started. The three
    // commands must report that as a failure and still clean up, as the last count confirms.
    setBridgeProgramPath(w(folder.file("missing")));
    EXPECT_FALSE(bridgeGetSize(w("/x"), width, height));
    EXPECT_FALSE(bridgeOpenFromFileImpl(w("/x"), nullptr));
    EXPECT_FALSE(bridgeSaveToFile(picture.get(), w(folder.file("o.raw")), "PNG", nullptr));
    EXPECT_EQ(tempFiles(), before);
}

}  // namespace
