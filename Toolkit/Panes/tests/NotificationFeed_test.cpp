/*
 * Tests the notification feed in two stages: first the content handler and the time parser on
 * their own, then a TpNotificationInfo taken through check, request, unpacking and installation.
 * The delegate records requests instead of downloading, and each test writes the package itself
 * before it calls packageArrived. Archives are assembled byte by byte in a temporary folder, which
 * also receives the unpacked files.
 */
#include "Toolkit/Panes/NotificationFeed.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileFormats/Framework/WinZIPFile.h"
#include "XML/SAXReader.h"

namespace {

using omString::IString;

IString w(const std::string& s) {
    return IString(s.c_str(), omString::kUTF8Encoding);
}

// Surrounds the record with decoys: an id of 99 outside any notification and a second notification
// with id 8. A handler that reads too widely reports one of those instead of the record's own id.
std::string feed(const std::string& record) {
    return "<?xml version=\"1.0\"?><feed><id>99</id><Notification>" + record +
           "</Notification><notification><id>8</id></notification></feed>";
}

// The tag names mix upper and lower case, and a second summary follows zipUrl to show that reading
// stops there.
const std::string kFull =
    "<ID>7</ID><type>news</type><beginTime>2023-07-01 00:00:00</beginTime><endtime>2023-07-31 23:59:59</endtime>"
    "<updatetime>2023-06-30 10:00:00</updatetime><summary>New brushes</summary><link>https://example.org/n</link>"
    "<zipUrl>https://example.org/n.zip</zipUrl><summary>after the package</summary>";

void read(TpNotificationContentHandler& handler, const std::string& xml) {
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    // A failed ASSERT returns only from this helper; the calling test goes on.
    ASSERT_TRUE(reader);
    reader->setContentHandler(&handler);
    reader->parseString(w(xml));
}

TEST(NotificationFeedTest, OnlyTheFirstRecordIsReadUpToItsPackageAddress) {
    TpNotificationContentHandler handler;
    read(handler, feed(kFull));
    EXPECT_TRUE(handler.isComplete());
    EXPECT_EQ(handler.id, 7);
    EXPECT_EQ(std::string(handler.type.asUTF8()), "news");
    EXPECT_EQ(std::string(handler.summary.asUTF8()), "New brushes");
    EXPECT_EQ(std::string(handler.packageAddress.asUTF8()), "https://example.org/n.zip");

    for (const char* missing : {"<link>https://example.org/n</link>", "<ID>7</ID>", "<type>news</type>"}) {
        SCOPED_TRACE(missing);
        std::string record = kFull;
        // The text must occur in kFull exactly as written in the list, since erase throws when
        // find returns npos.
        record.erase(record.find(missing), std::string(missing).size());
        TpNotificationContentHandler partial;
        read(partial, feed(record));
        EXPECT_FALSE(partial.isComplete());
    }
}

TEST(NotificationFeedTest, TimesAreReadPartByPart) {
    struct Case {
        const char* text;
        int year, month, day, hour, minute, second;
    };
    // Covers single digits, the last second of a month, a leap day without a time, which reads as
    // midnight, and a year too large for its field.
    const Case cases[] = {
        {"2023-7-1 9:5:0", 2023, 7, 1, 9, 5, 0},
        {"2023-07-31 23:59:59", 2023, 7, 31, 23, 59, 59},
        {"2024-2-29", 2024, 2, 29, 0, 0, 0},
        {"99999999999999-1-1 0:0:0", 100000, 1, 1, 0, 0, 0},  // saturated, not undefined
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::tm t = parseNotificationTime(w(c.text));
        // std::tm counts years from 1900 and months from 0, hence the two corrections.
        EXPECT_EQ(t.tm_year + 1900, c.year);
        EXPECT_EQ(t.tm_mon + 1, c.month);
        EXPECT_EQ(t.tm_mday, c.day);
        EXPECT_EQ(t.tm_hour, c.hour);
        EXPECT_EQ(t.tm_min, c.minute);
        EXPECT_EQ(t.tm_sec, c.second);
    }
    // tm_yday counts from 0: the six months before 1 July 2023 have 31 + 28 + 31 + 30 + 31 + 30 =
    // 181 days.
    EXPECT_EQ(parseNotificationTime(w("2023-7-1 9:5:0")).tm_yday, 181);
}

// ---- the info --------------------------------------------------------------------------------------------------

struct Folder {
    Folder() {
        std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/qsnfXXXXXX";
        // mkdtemp writes the final name into the buffer it is given, so the pattern must be a
        // modifiable string.
        path = mkdtemp(pattern.data());
        mkdir(file("out").c_str(), 0700);
    }
    // Removes the whole tree, so nothing unpacked by a test outlives it.
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// lstat looks at the link itself, so a symbolic link counts as existing even when its target does
// not. The check for out/link below depends on this.
bool exists(const std::string& path) {
    struct stat s {};
    return lstat(path.c_str(), &s) == 0;
}

// Points all paths into the test folder and logs each call, a request as address#id, so that the
// tests can compare whole lists. It keeps a reference to the folder, which must outlive it.
struct Delegate : TpNotificationDelegate {
    explicit Delegate(const Folder& f) : folder(f) {}
    void requestPackage(TpNotificationInfo*, const IString& address, std::int32_t id) override {
        requests.push_back(std::string(address.asUTF8()) + "#" + std::to_string(id));
    }
    IString unpackFolder(TpNotificationInfo*, std::int32_t) override { return w(folder.file("out")); }
    IString packagePath(TpNotificationInfo*, std::int32_t) override { return w(folder.file("package.zip")); }
    IString pagePath(TpNotificationInfo*, std::int32_t) override { return w(folder.file("out/index.html")); }
    void packageReady(TpNotificationInfo*, std::int32_t id) override { ready.push_back(id); }
    const Folder& folder;
    std::vector<std::string> requests;
    std::vector<std::int32_t> ready;
};

// A stored (uncompressed) archive written byte by byte, so that it can hold what no safe writer makes.
struct RawMember {
    std::string name;
    std::string data;
    bool link = false;
};

// CRC-32 one bit at a time. Subtracting the low bit from zero gives a mask of all ones or all
// zeros, so the constant is applied only when that bit is set. Empty data gives 0.
std::uint32_t crc32Of(const std::string& data) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// Writes the members one after another, then the directory that lists them, then the end record.
// The names are copied as given, including ones that climb out of a folder, and the directory is
// gathered in a second string because it must follow all the data.
void writeRawZip(const std::string& path, const std::vector<RawMember>& members) {
    std::string out;
    std::string directory;
    // ZIP numbers are little-endian: the low byte goes first, and u32 writes its low half first
    // for the same reason.
    auto u16 = [](std::string& s, unsigned v) {
        s += char(v & 0xff);
        s += char((v >> 8) & 0xff);
    };
    auto u32 = [&](std::string& s, std::uint32_t v) {
        u16(s, v & 0xffff);
        u16(s, v >> 16);
    };
    for (const RawMember& m : members) {
        // Taken before the header is written, because the directory entry must point at the
        // header's start. After a first member index.html holding x, the second starts at 30 + 10
        // + 1 = 41.
        const std::uint32_t offset = std::uint32_t(out.size());
        const std::uint32_t crc = crc32Of(m.data);
        u32(out, 0x04034b50);
        u16(out, 10);
        u16(out, 0);
        u16(out, 0);
        u16(out, 0);
        u16(out, 0);
        u32(out, crc);
        // Written twice, as compressed and as uncompressed size; for stored data the two are
        // equal.
        u32(out, std::uint32_t(m.data.size()));
        u32(out, std::uint32_t(m.data.size()));
        u16(out, unsigned(m.name.size()));
        u16(out, 0);
        out += m.name + m.data;

        u32(directory, 0x02014b50);
        u16(directory, (3u << 8) | 20u);  // made on Unix: the high attribute word is the file mode
        u16(directory, 10);
        u16(directory, 0);
        u16(directory, 0);
        u16(directory, 0);
        u16(directory, 0);
        u32(directory, crc);
        u32(directory, std::uint32_t(m.data.size()));
        u32(directory, std::uint32_t(m.data.size()));
        u16(directory, unsigned(m.name.size()));
        u16(directory, 0);
        u16(directory, 0);
        u16(directory, 0);
        u16(directory, 0);
        // The mode is octal: a symbolic link or a regular file, shifted into the high word. For a
        // link, the member's data is the target path.
        u32(directory, (m.link ? 0120777u : 0100644u) << 16);
        u32(directory, offset);
        directory += m.name;
    }
    // Must be read before the directory is appended; the end record gives it as the directory's
    // position.
    const std::uint32_t start = std::uint32_t(out.size());
    out += directory;
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, unsigned(members.size()));
    u16(out, unsigned(members.size()));
    u32(out, std::uint32_t(directory.size()));
    u32(out, start);
    u16(out, 0);
    // The temporary stream is closed at the end of this statement, so the archive is complete on
    // disk when the function returns.
    std::ofstream(path, std::ios::binary) << out;
}

class NotificationInfoTest : public ::testing::Test {
protected:
    NotificationInfoTest() : delegate(folder) {
        // Gives each info object its own key names, so values stored under the keys of an earlier
        // test in this run are not picked up.
        static int serial = 0;
        const std::string p = "Notification Test " + std::to_string(++serial) + " ";
        TpNotificationInfo::Keys keys{w(p + "installed"), w(p + "checked"), w(p + "checked update"),
                                      w(p + "type"),      w(p + "begin"),   w(p + "end"),
                                      w(p + "update"),    w(p + "page"),    w(p + "summary")};
        info = new TpNotificationInfo(&delegate, keys, w("none"));
        info->setLock(&lock);
        installZIPFiles();
    }
    // Takes back the ZIP maker installed by the constructor, so it does not stay set for other
    // tests.
    ~NotificationInfoTest() override { installZIPFileMaker(nullptr); }

    // Runs one whole check. The worker must have finished before the handler is filled from the
    // string, and feedRead then acts on what the handler holds.
    void readFeed(const std::string& record) {
        info->startCheck();
        info->waitForWorker();
        ASSERT_NE(info->handler(), nullptr);
        read(*info->handler(), feed(record));
        info->feedRead();
    }

    // The order matters: members are destroyed from last to first, so info lets go of the delegate
    // and the lock before they vanish, and the delegate goes before its folder.
    Folder folder;
    Delegate delegate;
    Mutex lock;
    om::RefPtr<TpNotificationInfo> info;
};

TEST_F(NotificationInfoTest, ANewRecordIsFetchedUnpackedRememberedAndThenOnlyCheckedOnce) {
    readFeed(kFull);
    EXPECT_EQ(delegate.requests, std::vector<std::string>{"https://example.org/n.zip#7"});
    writeRawZip(folder.file("package.zip"), {{"index.html", "<p>hello</p>"}, {"img/a.png", "png"}});
    info->packageArrived();
    EXPECT_EQ(delegate.ready, std::vector<std::int32_t>{7});
    EXPECT_EQ(info->installedId(), 7);
    EXPECT_TRUE(exists(folder.file("out/img/a.png")));
    EXPECT_EQ(std::string(info->summary().asUTF8()), "New brushes");
    EXPECT_EQ(std::string(info->localPage().asUTF8()), folder.file("out/index.html"));
    EXPECT_TRUE(info->isCurrent(7));

    std::tm july15 = parseNotificationTime(w("2023-7-15 12:00:00"));
    std::tm august1 = parseNotificationTime(w("2023-8-1 0:0:0"));
    std::tm lastSecond = parseNotificationTime(w("2023-7-31 23:59:59"));
    EXPECT_TRUE(info->isActiveAt(july15));
    // The end time itself still counts as active; the first second of August, one second later,
    // does not.
    EXPECT_TRUE(info->isActiveAt(lastSecond));
    EXPECT_FALSE(info->isActiveAt(august1));

    // The next check takes the installed record as seen: the same id and update time request nothing.
    readFeed(kFull);
    EXPECT_EQ(info->checkedId(), 7);
    EXPECT_EQ(delegate.requests.size(), 1u);
    std::string updated = kFull;
    // 19 is the length of the old time text, so only the update time changes. The id stays 7, yet
    // a second request follows.
    updated.replace(updated.find("2023-06-30 10:00:00"), 19, "2023-07-02 08:00:00");
    readFeed(updated);
    EXPECT_EQ(delegate.requests.size(), 2u);
}

TEST_F(NotificationInfoTest, AnIncompleteRecordForgetsTheInstalledAnnouncement) {
    readFeed(kFull);
    writeRawZip(folder.file("package.zip"), {{"index.html", "x"}});
    info->packageArrived();
    ASSERT_EQ(info->installedId(), 7);
    std::string record = kFull;
    // Cuts out just the link element, from its opening tag up to zipUrl, which is enough to make
    // the record incomplete.
    record.erase(record.find("<link>"), record.find("<zipUrl>") - record.find("<link>"));
    readFeed(record);
    EXPECT_EQ(info->installedId(), -1);
    EXPECT_EQ(info->checkedId(), -1);
    EXPECT_EQ(std::string(info->summary().asUTF8()), "none");
    EXPECT_EQ(std::string(info->updateTime().asUTF8()), "none");
    EXPECT_FALSE(info->isActiveAt(parseNotificationTime(w("2023-7-15 12:00:00"))));
    EXPECT_FALSE(info->shouldShow());
}

// Tries a parent path, a path that climbs out only after entering a subfolder, a symbolic link and
// an absolute path. The parts of a package that stay inside do not rescue it: it must not count as
// installed.
TEST_F(NotificationInfoTest, APackageThatReachesOutsideItsFolderWritesNothingThere) {
    const std::vector<std::vector<RawMember>> packages = {
        {{"index.html", "x"}, {"../escaped.txt", "evil"}},
        {{"index.html", "x"}, {"sub/../../escaped.txt", "evil"}},
        {{"index.html", "x"}, {"link", "../escaped.txt", true}},
        {{"/tmp/escaped-absolute.txt", "evil"}},
    };
    for (const auto& members : packages) {
        SCOPED_TRACE(members.back().name);
        readFeed(kFull);
        writeRawZip(folder.file("package.zip"), members);
        info->packageArrived();
        // One level above the unpack folder, where both relative names would land.
        EXPECT_FALSE(exists(folder.file("escaped.txt")));
        EXPECT_FALSE(exists(folder.file("out/link")));
        EXPECT_EQ(info->installedId(), -1);
        EXPECT_TRUE(delegate.ready.empty());
        // Empties the folder between rounds so that files from one package cannot affect the next.
        // The star stands outside the quotes, since the shell would not expand it inside them.
        std::system(("rm -rf '" + folder.file("out") + "'/*").c_str());
    }
    EXPECT_FALSE(exists("/tmp/escaped-absolute.txt"));
}

}  // namespace
