// The single-instance service with a second process, refused peers and records, the user's folder,
// stale sockets and the start-up lock.
#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "native/SingleInstance.h"

namespace {

using namespace native;
using window_fixture::pollUntil;

// An InstanceServer listens under an id, and its handler's return value travels back to whoever
// sent the request. The server lives on the test's main thread, while a client blocks until it has
// its answer or its time is up. Clients that expect an answer therefore run in a second thread or
// process while the main thread polls. Ids contain the process id, so test runs side by side do
// not meet in one folder or lock. Results written by a client thread are read after join().
constexpr UINT kExecute = 2;
constexpr DWORD kAck = 0x8000;

// Copies the UTF-16 units as raw bytes without a terminator, so u"ok" becomes 4 bytes. commandOf
// reverses this.
InstanceRequest executeRequest(const std::u16string& command) {
    InstanceRequest r;
    r.kind = kExecute;
    r.topic = u"System";
    r.data.assign(reinterpret_cast<const unsigned char*>(command.data()),
                  reinterpret_cast<const unsigned char*>(command.data() + command.size()));
    return r;
}

// The length comes from the byte count, 4 bytes giving 2 units; an odd last byte would be dropped
// by the division.
std::u16string commandOf(const InstanceRequest& r) {
    return std::u16string(reinterpret_cast<const char16_t*>(r.data.data()), r.data.size() / 2);
}

// The second start: run only as the child process of the test below.
TEST(NativeInstanceChild, HandsItsRequestToTheRunningInstance) {
    // The parent test sets this variable for its child process. In an ordinary run it is absent
    // and the test is skipped.
    const char* id = std::getenv("QS_INSTANCE_CHILD_ID");
    if (id == nullptr) {
        GTEST_SKIP() << "runs as the child of NativeInstance.ASecondProcessHandsItsRequestOverAndEnds";
    }
    StartupLock lock;
    ASSERT_TRUE(lock.acquire(id, 4000));
    InstanceServer second;
    // The parent process already listens under this id, so the attempt must fail; the request is
    // then sent to that server.
    EXPECT_FALSE(second.listen(id, [](const InstanceRequest&) { return DWORD{0}; })) << "one runs already";
    const auto result = sendInstanceRequest(id, executeRequest(u"[open(\"/tmp/from child.qsp\")]"), 4000);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, kAck);
}

TEST(NativeInstance, ASecondProcessHandsItsRequestOverAndEnds) {
    const std::string id = "qs.test.instance." + std::to_string(getpid());
    InstanceServer server;
    std::vector<std::u16string> commands;
    ASSERT_TRUE(server.listen(id, [&](const InstanceRequest& r) {
        commands.push_back(commandOf(r));
        // A request whose topic was lost on the way would be answered with 0, and the child's
        // check for kAck would fail.
        return r.topic == u"System" ? kAck : DWORD{0};
    }));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QS_INSTANCE_CHILD_ID", QString::fromStdString(id));
    child.setProcessEnvironment(env);
    // Starts this same test program again, limited to the child test.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=NativeInstanceChild.*"});
    ASSERT_TRUE(child.waitForStarted(5000));
    // Polling rather than blocking on the child matters: its request is answered on this thread,
    // so a plain wait would hold up the very answer the child needs to finish.
    ASSERT_TRUE(pollUntil([&] { return child.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    // The exit code alone is not enough, since a skipped child test also ends with 0. The recorded
    // command proves that the request arrived, once and unchanged.
    EXPECT_EQ(commands, (std::vector<std::u16string>{u"[open(\"/tmp/from child.qsp\")]"}));
}

TEST(NativeInstance, PeersOfAnotherUserAndMalformedRecordsAreDroppedWithoutAHandlerCall) {
    const std::string id = "qs.test.peers." + std::to_string(getpid());
    InstanceServer server;
    int calls = 0;
    ASSERT_TRUE(server.listen(id, [&](const InstanceRequest&) {
        ++calls;
        return kAck;
    }));
    // Sends from a second thread while this one polls and so runs the server. done is atomic
    // because both threads use it at once; result needs no such care, being read after join().
    const auto sendFromThread = [&](const InstanceRequest& request) {
        std::atomic<bool> done{false};
        std::optional<DWORD> result;
        std::thread client([&] {
            result = sendInstanceRequest(id, request, 1000);
            done = true;
        });
        pollUntil([&] { return done.load(); });
        client.join();
        return result;
    };
    // Makes the server expect a user other than the one running the test, so this process's own
    // connection counts as foreign.
    server.setPeerUid(getuid() + 1);
    EXPECT_FALSE(sendFromThread(executeRequest(u"[open(\"/etc/passwd\")]")).has_value());
    EXPECT_EQ(calls, 0);

    server.setPeerUid(getuid());
    // A record that claims more than any request may hold ends the connection.
    std::atomic<bool> closed{false};
    // Speaks to the socket directly, because sendInstanceRequest would not produce such a record.
    // A failed ASSERT_TRUE in here leaves just the lambda; closed then stays false and the check
    // after the join fails.
    std::thread hostile([&] {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(instanceFolder(id)) + "/instance");
        // Bounds only for a failing run: each wait ends as soon as the server has acted.
        ASSERT_TRUE(socket.waitForConnected(30000));
        const std::uint32_t huge = 0xFFFFFFF0u;
        socket.write(reinterpret_cast<const char*>(&huge), 4);
        socket.waitForBytesWritten(30000);
        socket.waitForDisconnected(30000);
        closed = socket.state() == QLocalSocket::UnconnectedState;
    });
    pollUntil([&] { return closed.load(); }, 60000);
    hostile.join();
    EXPECT_TRUE(closed.load());
    EXPECT_EQ(calls, 0);
    // A valid request still gets through, so dropping the bad connection did not stop the server.
    EXPECT_EQ(sendFromThread(executeRequest(u"ok")), std::optional<DWORD>(kAck));
    EXPECT_EQ(calls, 1);

    // A server that took the connection but answers late: the short wait gives up, a longer answer wait
    // gets the result.
    server.setPeerUid(getuid());
    std::atomic<int> slow{0};
    InstanceServer late;
    const std::string lateId = id + ".late";
    ASSERT_TRUE(late.listen(lateId, [&](const InstanceRequest&) {
        // Sleeps on the main thread, inside the polling of sendLate, so the server can do nothing
        // else until the answer is ready.
        std::this_thread::sleep_for(std::chrono::milliseconds(slow.load()));
        return kAck;
    }));
    const auto sendLate = [&](int answerMs) {
        std::atomic<bool> done{false};
        std::optional<DWORD> result;
        std::thread client([&] {
            result = sendInstanceRequest(lateId, executeRequest(u"late"), 1000, answerMs);
            done = true;
        });
        pollUntil([&] { return done.load(); }, 60000);
        client.join();
        return result;
    };
    // The handler takes 1500 ms. With -1 the client gives up after its 1000 ms; with 30000 it
    // outlasts the delay and gets kAck.
    slow = 1500;
    EXPECT_FALSE(sendLate(-1).has_value()) << "an answer after the one-second wait is not waited for";
    EXPECT_EQ(sendLate(30000), std::optional<DWORD>(kAck));

    InstanceRequest tooLong;
    // One character over the limit, the smallest length that must be refused. Calling from the
    // main thread works here because no answer is needed.
    tooLong.topic.assign(kInstanceTextLimit + 1, u'x');
    EXPECT_FALSE(sendInstanceRequest(id, tooLong, 100).has_value()) << "refused before it is sent";
}

TEST(NativeInstance, TheFolderMustBeTheUsersOwnAndAStaleSocketIsReplaced) {
    const std::string id = "qs.test.folder." + std::to_string(getpid());
    const std::string folder = instanceFolder(id);
    ASSERT_FALSE(folder.empty());
    struct stat info{};
    // Nothing in the test creates the folder, so finding it here shows that instanceFolder has
    // made it or found it in place.
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // An id that would lead out of the parent folder gives an empty path.
    EXPECT_TRUE(instanceFolder("../escape").empty());

    // 0755 lets group and others in, which listen must refuse. The mode is put back afterwards, so
    // the last listen depends on the stale socket alone.
    chmod(folder.c_str(), 0755);
    InstanceServer server;
    EXPECT_FALSE(server.listen(id, [](const InstanceRequest&) { return DWORD{0}; })) << "others could reach it";
    chmod(folder.c_str(), 0700);

    // A socket file that nothing answers, as a crash leaves it.
    const std::string path = folder + "/instance";
    // bind() creates the socket file and close() leaves it on disk. As listen() was not called on
    // it, connecting is refused, and the server has to replace the file before it can bind the
    // same path.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
    EXPECT_TRUE(server.listen(id, [](const InstanceRequest&) { return DWORD{7}; }));
}

TEST(NativeInstance, TheStartupLockAdmitsOneHolderAndWaitsABoundedTime) {
    const std::string id = "qs.test.lock." + std::to_string(getpid());
    StartupLock first;
    StartupLock second;
    // A wait of 0 is enough for a free lock.
    ASSERT_TRUE(first.acquire(id, 0));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.acquire(id, 60));
    // Checks that the failed attempt used up its 60 ms and did not give up at once. The steady
    // clock is not moved by changes of the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    // Lets go after about 20 ms from another thread, while the main thread is already waiting in
    // acquire; the 4000 ms there are just an upper bound.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        first.release();
    });
    EXPECT_TRUE(second.acquire(id, 4000)) << "taken once the holder lets go";
    releaser.join();
    EXPECT_TRUE(second.held());
}

}  // namespace
