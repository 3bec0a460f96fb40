// The single-instance server over the real local socket: open commands and snapshot pokes reach the
// frame, hostile requests are refused, one request is held while start-up runs, a disabled frame is
// busy, a peer of another user gets nothing, and a second process hands its path over and ends.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

#include <cstring>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "App/Windows/DDEServer.h"

namespace {

using namespace native;
using namespace frame_test;
using window_fixture::pollUntil;

// The text's memory is copied as it stands, two bytes per code unit in host order. With the
// terminator, which c_str() guarantees to be there, "ab" gives 6 bytes; without it, 4.
std::vector<unsigned char> utf16Bytes(const std::u16string& text, bool withNul = true) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
    return std::vector<unsigned char>(p, p + (text.size() + (withNul ? 1 : 0)) * 2);
}

// A packed bitmap: header fields as given, then the pixel bytes its size needs (or fewer).
std::vector<unsigned char> dib(std::uint32_t headerSize, std::int32_t width, std::int32_t height, int bitCount,
                               std::uint32_t compression = 0, std::uint32_t colors = 0, std::int64_t dataBytes = -1,
                               int planes = 1) {
    // The clamp applies to the buffer alone: a claimed size of 0 or 2^31 still gets 40 or 124 real
    // bytes. That leaves room for every field written below (the last ends at byte 36) and avoids
    // allocating what a false header claims.
    std::vector<unsigned char> bytes(std::clamp<std::uint32_t>(headerSize, 40, 124), 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
    auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(bytes.data() + at, &v, 2); };
    // The claimed size goes in unclamped, so header and buffer can disagree on purpose.
    put32(0, headerSize);
    put32(4, static_cast<std::uint32_t>(width));
    put32(8, static_cast<std::uint32_t>(height));
    put16(12, static_cast<std::uint16_t>(planes));
    put16(14, static_cast<std::uint16_t>(bitCount));
    put32(16, compression);
    put32(32, colors);
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes. The 64-bit cast comes before the multiplication so that huge test widths
    // do not overflow.
    const std::int64_t stride = ((std::int64_t(width) * bitCount + 31) / 32) * 4;
    // A negative height marks a top-down bitmap, and its magnitude is the row count. It is widened
    // before the sign changes because -2^31 has no positive counterpart in 32 bits.
    const std::int64_t rows = height < 0 ? -std::int64_t(height) : height;
    // Up to 8 bits per pixel, a colour table of 4-byte entries precedes the pixels. A colour count
    // of 0 means the full table: 256 entries, or 1024 bytes, at 8 bits.
    const std::int64_t table = bitCount <= 8 ? (colors != 0 ? colors : (1 << bitCount)) * 4 : 0;
    // An explicit dataBytes wins, even 0, which is how truncated bitmaps are made. Otherwise the
    // size is capped at 1 MiB: a height of -2^31 at 4 pixels of 32 bits would ask for 16 * 2^31
    // bytes.
    const std::int64_t pixels = dataBytes >= 0 ? dataBytes : std::min<std::int64_t>(stride * rows + table, 1 << 20);
    bytes.resize(bytes.size() + static_cast<std::size_t>(pixels));
    return bytes;
}

// The table pins the grammar from both sides: the keyword matches in any letter case and one
// trailing NUL is tolerated, while a NUL or a quote inside the path refuses the whole command
// instead of shortening the path.
TEST(OpenCommand, OnlyWholePathsBetweenTwoQuotesAreAccepted) {
    // These two lengths sit on either side of the limit: 260 units is the longest path taken, 261
    // the first refused.
    const std::u16string long260(260, u'a'), long261(261, u'a');
    struct Case {
        std::u16string command;
        bool accepted;
        std::u16string path;
    };
    const Case cases[] = {
        {u"[open(\"/tmp/a b.tif\")]", true, u"/tmp/a b.tif"},
        {u"[OPEN(\"/tmp/a.tif\")]", true, u"/tmp/a.tif"},
        {u"[oPeN(\"/tmp/a.tif\")]", true, u"/tmp/a.tif"},
        {std::u16string(u"[open(\"/tmp/a.tif\")]") + u'\0', true, u"/tmp/a.tif"},
        {u"[open(\"" + long260 + u"\")]", true, long260},
        {u"[open(\"" + long261 + u"\")]", false, u""},
        {u"[open(\"/tmp/a\"b.tif\")]", false, u""},
        {u"[open(/tmp/a.tif)]", false, u""},
        {u"[open(\"/tmp/a.tif)]", false, u""},
        {std::u16string(u"[open(\"/tmp/a") + u'\0' + u"b.tif\")]", false, u""},
        {u"[open(\"\")]", false, u""},
        {u"[close(\"/tmp/a.tif\")]", false, u""},
        {u"[op", false, u""},
    };
    for (const Case& c : cases) {
        // Both outputs start empty for every case, so a path or reason left by the previous row
        // cannot make this one pass.
        std::u16string path;
        std::string reason;
        EXPECT_EQ(TpDDEServer::parseOpenCommand(c.command, path, reason), c.accepted)
            << QString::fromStdU16String(c.command).toStdString();
        if (c.accepted) {
            EXPECT_EQ(path, c.path);
        } else {
            // A refusal has to explain itself; the path output is not checked here.
            EXPECT_FALSE(reason.empty());
        }
    }
}

// Each refused row breaks one header rule or falls short of the bytes its header promises, and the
// accepted rows show that the neighbouring valid forms still pass.
TEST(SnapshotPoke, OnlyReadableBitmapsInsideTheCanvasLimitsPass) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool accepted;
    };
    // The three oversized rows carry no pixel bytes, so they stay 40 bytes long. For 65536 x 65536
    // at 32 bits the true size is 2^34, which wraps to 0 in 32-bit arithmetic and would then seem
    // satisfied by the empty data. The truncated row needs 400 * 100 = 40000 bytes and gets 100.
    const Case cases[] = {
        {"32-bit", dib(40, 4, 3, 32), true},
        {"24-bit top-down", dib(40, 5, -3, 24), true},
        {"8-bit with its table", dib(40, 4, 4, 8), true},
        {"v5 header with masks", dib(124, 4, 4, 32, 3), true},
        {"header size 0", dib(0, 4, 4, 32), false},
        {"header size 2^31", dib(0x80000000u, 4, 4, 32), false},
        {"width 0", dib(40, 0, 4, 32), false},
        {"height -2^31", dib(40, 4, INT32_MIN, 32), false},
        {"bit count 0", dib(40, 4, 4, 0), false},
        {"bit count 7", dib(40, 4, 4, 7), false},
        {"bit count 64", dib(40, 4, 4, 64), false},
        {"two planes", dib(40, 4, 4, 32, 0, 0, -1, 2), false},
        {"run-length compression", dib(40, 4, 4, 8, 1), false},
        {"a side over 30000", dib(40, 30001, 1, 32, 0, 0, 0), false},
        {"area over the limit", dib(40, 20000, 20000, 32, 0, 0, 0), false},
        {"overflowing 32 bits", dib(40, 65536, 65536, 32, 0, 0, 0), false},
        {"colour table over 256", dib(40, 4, 4, 8, 0, 257), false},
        {"truncated pixels", dib(40, 100, 100, 32, 0, 0, 100), false},
        {"shorter than a header", std::vector<unsigned char>(20, 0), false},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(TpDDEServer::isAcceptablePackedDib(c.bytes, reason), c.accepted) << c.what << ": " << reason;
    }
}

// Runs the server on the test's own thread and its clients on another thread or in another
// process. Requests therefore succeed only while the test thread keeps polling; a blocking wait
// here would starve the server.
class SingleInstance : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // A service of its own for every run, so that a repeated test never meets the last run's socket.
        static int runs = 0;
        // The process id separates test programs running at the same time, and the counter
        // separates runs within one process.
        id = "qs.test.dde." + std::to_string(getpid()) + "." + std::to_string(++runs);
        ASSERT_TRUE(server.initialise(id));
    }
    // The server goes down while the frame whose handle it was given still exists; the base class
    // then destroys that frame.
    void TearDown() override {
        server.uninitialise();
        FrameFixture::TearDown();
    }
    // Sends from another thread while this one serves; the result, or nothing.
    std::optional<DWORD> send(const InstanceRequest& request, int timeoutMs = 4000) {
        // The async policy forces a real thread. A deferred task would never report ready and
        // would run only in get(), on the thread that has to serve it. Capturing by reference
        // works because get() returns before this function does, even after a failed poll.
        auto result = std::async(std::launch::async, [&] { return sendInstanceRequest(id, request, timeoutMs); });
        EXPECT_TRUE(pollUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return result.get();
    }
    // The command travels with its terminating NUL, the form that the parser accepts at the end of
    // the text.
    std::optional<DWORD> execute(const std::u16string& command, const std::u16string& topic = u"System",
                                 int timeoutMs = 4000) {
        InstanceRequest r;
        r.kind = omBaseDDEServer::kExecute;
        r.topic = topic;
        r.data = utf16Bytes(command);
        return send(r, timeoutMs);
    }
    // The defaults form the one combination of topic, item and format that the tests see accepted;
    // the refusal test changes them one at a time.
    std::optional<DWORD> poke(const std::vector<unsigned char>& bytes, const std::u16string& topic = u"Snapshot",
                              const std::u16string& item = u"Image", UINT format = 8) {
        InstanceRequest r;
        r.kind = omBaseDDEServer::kPoke;
        r.topic = topic;
        r.item = item;
        r.format = format;
        r.data = bytes;
        return send(r);
    }

    std::string id;
    TpDDEServer server;
};

TEST_F(SingleInstance, RequestsReachTheFrameAndHostileOnesAreRefused) {
    makeFrame();
    server.setTargetWindow(frame->handle());
    EXPECT_EQ(execute(u"[open(\"/tmp/one.tif\")]"), omBaseDDEServer::kAck);
    EXPECT_EQ(poke(dib(40, 4, 3, 32)), omBaseDDEServer::kAck);
    // An acknowledgement alone does not show that the frame has acted, so the queue is drained
    // before the journal is read.
    window_fixture::drain();
    // The bitmap has 4 * 4 = 16 bytes per row and 3 rows, so 40 + 48 = 88 bytes must arrive:
    // header and pixels together.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"showMainWindow", "openPath /tmp/one.tif", "showMainWindow",
                                                       "insertSnapshot " + std::to_string(dib(40, 4, 3, 32).size())}));
    journal.lines.clear();

    // Wrapping the code in an optional keeps two outcomes apart: a refusal is an answer, whereas
    // an empty optional means that no answer came.
    const std::optional<DWORD> refused = omBaseDDEServer::kNotProcessed;
    EXPECT_EQ(execute(u"[open(\"/tmp/one.tif\")]", u"Snapshot"), refused) << "execute on the wrong topic";
    EXPECT_EQ(poke(dib(40, 4, 3, 32), u"System"), refused) << "poke on the wrong topic";
    EXPECT_EQ(execute(u"[open(\"/tmp/x.tif\")]", u"Other"), refused) << "no such topic";
    EXPECT_EQ(poke(dib(40, 4, 3, 32), u"Snapshot", u"Picture"), refused);
    EXPECT_EQ(poke(dib(40, 4, 3, 32), u"Snapshot", u"Image", 2), refused) << "another format";
    EXPECT_EQ(poke(dib(40, 0, 3, 32)), refused);
    EXPECT_EQ(execute(u"[open(\"" + std::u16string(261, u'a') + u"\")]"), refused);
    EXPECT_EQ(execute(u"[open(\"/tmp/a\"b\")]"), refused);
    // This request is built by hand because execute() converts from UTF-16 and so can only produce
    // an even number of bytes.
    InstanceRequest odd;
    odd.kind = omBaseDDEServer::kExecute;
    odd.topic = u"System";
    odd.data = {'[', 0, 'o'};
    EXPECT_EQ(send(odd), refused) << "an odd byte count is no UTF-16 text";
    // Without this drain, a call still waiting in the queue would go unnoticed by the check for an
    // empty journal.
    window_fixture::drain();
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(SingleInstance, OneRequestIsHeldUntilTheFrameExistsAndABusyFrameRefuses) {
    // No target window is set yet, so this first request is acknowledged and kept. It fills the
    // only place, which is why the twenty after it and the poke are refused.
    EXPECT_EQ(execute(u"[open(\"/tmp/early.tif\")]"), omBaseDDEServer::kAck);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(execute(u"[open(\"/tmp/flood.tif\")]"), omBaseDDEServer::kNotProcessed) << "a flood during start-up";
    }
    EXPECT_EQ(poke(dib(40, 4, 3, 32)), omBaseDDEServer::kNotProcessed);
    makeFrame();
    // Setting the target hands over the held request. The journal then shows the early path alone,
    // so none of the refused ones was stored.
    server.setTargetWindow(frame->handle());
    window_fixture::drain();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"showMainWindow", "openPath /tmp/early.tif"}));

    journal.lines.clear();
    // Disabling the frame by hand reproduces the state a modal dialog puts it in. A busy request
    // is dropped, not held: nothing arrives after the frame is enabled again and the queue
    // drained.
    EnableWindow(frame->handle(), false);
    EXPECT_EQ(execute(u"[open(\"/tmp/late.tif\")]"), omBaseDDEServer::kBusy) << "a modal dialog is open";
    EnableWindow(frame->handle(), true);
    window_fixture::drain();
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(SingleInstance, APeerOfAnotherUserGetsNoAnswer) {
    makeFrame();
    server.setTargetWindow(frame->handle());
    // The test cannot change its own user, so the server is told to expect a different one, which
    // makes this process the foreign peer. The short timeout matters because the client waits for
    // an answer that does not come.
    server.setPeerUid(getuid() + 1);
    EXPECT_EQ(execute(u"[open(\"/tmp/one.tif\")]", u"System", 300), std::nullopt);
    window_fixture::drain();
    EXPECT_TRUE(journal.lines.empty());
}

// The second start: run only as the child process of the test below.
TEST(SingleInstanceChild, HandsItsPathToTheRunningInstance) {
    // The variable carries the parent's service name. In an ordinary run of all tests it is unset,
    // and the test skips itself.
    const char* id = std::getenv("QS_DDE_CHILD_ID");
    if (id == nullptr) {
        GTEST_SKIP() << "runs as the child of SingleInstance.ASecondStartHandsItsPathOverAndEnds";
    }
    EXPECT_EQ(forwardToRunningInstance(id, u"/tmp/from the second start.tif"), TpHandOver::Taken);
    EXPECT_EQ(forwardToRunningInstance(std::string(id) + ".none", u"/tmp/x.tif"), TpHandOver::NoInstance)
        << "nothing runs there";
    // The running frame is raised but refuses a path it cannot hand on whole: a failure, not a success.
    EXPECT_EQ(forwardToRunningInstance(id, u"/tmp/" + std::u16string(300, u'a') + u".tif"), TpHandOver::Refused);
}

TEST_F(SingleInstance, ASecondStartHandsItsPathOverAndEnds) {
    makeFrame();
    server.setTargetWindow(frame->handle());
    // The frame starts minimised so that the check at the end can tell whether the hand-over
    // restored it.
    ShowWindow(frame->handle(), SW_MINIMIZE);
    // Minimising releases a held key, as every minimised frame does; what the server does follows.
    EXPECT_EQ(journal.lines, std::vector<std::string>{"releaseHeldKey"});
    journal.lines.clear();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The name must be in the environment before the start, since the child receives its copy
    // then.
    env.insert("QS_DDE_CHILD_ID", QString::fromStdString(id));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceChild.*"});
    ASSERT_TRUE(child.waitForStarted(5000));
    // Polling keeps this thread serving the child's requests. QProcess::waitForFinished would
    // block it, and the child would wait for answers from a server that cannot run.
    ASSERT_TRUE(pollUntil([&] { return child.state() == QProcess::NotRunning; }, 20000));
    const std::string output = child.readAllStandardOutput().toStdString();
    const QByteArray errors = child.readAllStandardError();
    // Exit code 0 alone proves little, since a skipped test also ends with it. The error text and
    // the journal below show that the child did its work.
    EXPECT_EQ(child.exitCode(), 0) << output << errors.toStdString();
    EXPECT_TRUE(errors.contains("did not open \"/tmp/aaaa")) << "the refusal is said, with the path: " << errors.toStdString();
    window_fixture::drain();
    EXPECT_FALSE(IsIconic(frame->handle())) << "the running frame is restored";
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"showMainWindow", "openPath /tmp/from the second start.tif"}))
        << "the refused path opens nothing";
}

}  // namespace
