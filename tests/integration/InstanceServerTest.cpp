// The running program's instance socket and lock, with real sockets and files:
// who may talk to it, what it hears, and what a crash leaves behind.
#include "app/instance/InstanceServer.h"

#include "TemporaryHome.h"
#include "app/instance/InstanceAddress.h"
#include "app/instance/InstanceClient.h"
#include "app/instance/InstanceProtocol.h"
#include "core/files/ProcessLock.h"
#include "core/files/RuntimeFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace quillbox::test {
namespace {

using namespace std::chrono_literals;

/// Runs \a work on a thread of its own while the server answers on this one.
template<typename Work> auto whileServing(Work work)
{
    // The client calls in these tests block until the server replies, and the server replies from
    // this thread's event loop. Calling them here directly would therefore stall both sides until
    // a timeout.
    auto result = std::async(std::launch::async, std::move(work));
    const QDeadlineTimer deadline(30s);
    // Waiting 0ms only asks whether the work is done, so the loop keeps handing events to the
    // server in slices of at most 20 ms. get() then passes on the result, or rethrows what the
    // work threw.
    while (result.wait_for(0ms) != std::future_status::ready && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return result.get();
}

// Answers a connected descriptor that the caller must close, or -1. The encoded path has to be
// shorter than sun_path, since its length is not checked here; the zeroed address supplies the
// terminating null.
int connectTo(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// Sends \a chunks one after the other and answers all the server wrote
/// back before it closed the connection.
QByteArray exchange(const QString &path, const QByteArrayList &chunks)
{
    const int fd = connectTo(path);
    // This text neither starts with "error " nor equals an expected answer, so a failed connect
    // cannot pass for a reply.
    if (fd < 0)
        return "no connection";
    for (const QByteArray &chunk : chunks) {
        // The server may refuse and close before every chunk is out. MSG_NOSIGNAL turns the
        // SIGPIPE that would end the test program into a failed send, and the answer is still read
        // below.
        if (::send(fd, chunk.constData(), static_cast<size_t>(chunk.size()), MSG_NOSIGNAL) < 0)
            break;
        // The pause gives the server time to read each chunk by itself, so that a request really
        // arrives in pieces.
        std::this_thread::sleep_for(20ms);
    }
    QByteArray answer;
    char buffer[4096];
    ssize_t got = 0;
    // recv gives 0 once the server has closed its end, so this returns only when the server ends
    // the connection or the read fails.
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, got);
    ::close(fd);
    return answer;
}

class InstanceServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        socketPath = runtime.filePath(QStringLiteral("instance.socket"));
    }

    // The server comes back not yet listening, so a test can still change its settings before it
    // calls listen(). Each request that gets through lands in heard, which makes an empty heard
    // the proof that a request was turned away before the handler.
    std::unique_ptr<InstanceServer> serve(uid_t allowedUser = ::getuid())
    {
        auto server = std::make_unique<InstanceServer>(
            [this](const InstanceProtocol::Request &request) {
                heard.append(request.command);
                return InstanceProtocol::ok(QStringLiteral("tray"));
            },
            allowedUser);
        return server;
    }

    InstanceClient::Result ask(const QByteArray &request = QByteArray(InstanceProtocol::activate.data()))
    {
        return whileServing([this, request] { return InstanceClient::ask(socketPath, request, 5s); });
    }

    // The servers are locals of the test bodies, so they are gone before the fixture removes this
    // folder with the socket in it.
    QTemporaryDir runtime;
    QString socketPath;
    QStringList heard;
};

TEST_F(InstanceServerTest, AnswersThisUsersRequestThroughTheProgram)
{
    auto server = serve();
    ASSERT_TRUE(server->listen(socketPath));
    const InstanceClient::Result result = ask();
    EXPECT_EQ(result.status, InstanceClient::Status::Answered);
    // The client hands over the line without its newline; the raw exchange() further down sees "ok
    // tray\n".
    EXPECT_EQ(result.answer, "ok tray");
    EXPECT_EQ(heard, QStringList {QStringLiteral("activate")});
    // Only this user may even reach it.
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(socketPath).constData(), &info), 0);
    // 0077 masks the group and other bits: a mode of 0600 leaves 0, while 0660 would leave 060 and
    // fail.
    EXPECT_EQ(info.st_mode & 0077, 0u);

    // Closing removes the socket: a start after a clean quit finds nothing.
    server.reset();
    EXPECT_FALSE(QFile::exists(socketPath));
    EXPECT_EQ(ask().status, InstanceClient::Status::NobodyListens);
}

// The peer's user comes from the kernel; a server that belongs to another
// user sees this test's process as a stranger.
TEST_F(InstanceServerTest, RefusesAPeerOfAnotherUser)
{
    // The process keeps its real user and only the server's expectation is shifted by one, so no
    // second account or special rights are needed.
    auto server = serve(::getuid() + 1);
    ASSERT_TRUE(server->listen(socketPath));
    const InstanceClient::Result result = ask();
    // A refusal is still an answer: the status says that somebody listens, and only the text tells
    // that the request was not accepted.
    EXPECT_EQ(result.status, InstanceClient::Status::Answered);
    EXPECT_TRUE(result.answer.startsWith("error ")) << result.answer.constData();
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(InstanceServerTest, HearsOnlyOneShortLineOfAKnownCommand)
{
    auto server = serve();
    ASSERT_TRUE(server->listen(socketPath));
    // Each entry is sent over a connection of its own and must be refused with one error line. The
    // two overlong cases differ in whether a newline ever comes: without one, the server has to
    // give up on size alone.
    const struct
    {
        const char *name;
        QByteArrayList chunks;
    } refused[] = {
        {"too long without a newline", {QByteArray(100000, 'a')}},
        {"too long with a newline", {QByteArray(InstanceProtocol::maxRequestBytes + 1, 'a') + '\n'}},
        {"a known command after a long prefix", {QByteArray(2000, ' ') + "activate\n"}},
        {"control characters", {QByteArray("acti\x01vate\n")}},
        {"not UTF-8", {QByteArray("activate\xff\xfe\n")}},
        {"an unknown command", {QByteArray("delete everything\n")}},
        {"an empty line", {QByteArray("\n")}},
    };
    for (const auto &request : refused) {
        const QByteArray answer = whileServing([&] { return exchange(socketPath, request.chunks); });
        EXPECT_TRUE(answer.startsWith("error ") && answer.endsWith('\n')) << request.name << ": " << answer.constData();
    }
    // One check after the loop covers all the refused requests; the joined list shows which
    // command slipped through.
    EXPECT_TRUE(heard.isEmpty()) << qPrintable(heard.join(u','));

    // A request may arrive in pieces; what follows its line is not heard.
    const QByteArray answer = whileServing([&] {
        // Put together, the chunks hold the line "activate" three times. The first is complete
        // only with the second chunk, and it alone is answered and heard.
        return exchange(socketPath, {"acti", "vate\nactivate\n", "activate\n"});
    });
    EXPECT_EQ(answer, "ok tray\n");
    EXPECT_EQ(heard, QStringList {QStringLiteral("activate")});
}

TEST_F(InstanceServerTest, ASilentConnectionNeitherBlocksOthersNorStaysOpen)
{
    auto server = serve();
    // Shortened so that the read below ends soon; that read has no timeout of its own and relies
    // on the server closing the connection.
    server->setRequestDeadline(300ms);
    ASSERT_TRUE(server->listen(socketPath));
    const int silent = connectTo(socketPath);
    ASSERT_GE(silent, 0);

    // Asked while the silent connection is still open, which shows that it does not hold up
    // others.
    EXPECT_EQ(ask().answer, "ok tray");
    // The server ends the silent connection itself.
    const QByteArray leftOver = whileServing([silent] {
        QByteArray all;
        char buffer[256];
        ssize_t got = 0;
        while ((got = ::recv(silent, buffer, sizeof buffer, 0)) > 0)
            all.append(buffer, got);
        return all;
    });
    ::close(silent);
    EXPECT_TRUE(leftOver.isEmpty());
}

// Another process of the user holds every connection without a word and opens
// a new one as soon as one closes: commands are still heard.
TEST_F(InstanceServerTest, ConnectionsThatSayNothingGiveWayToCommands)
{
    auto server = serve();
    ASSERT_TRUE(server->listen(socketPath));
    // Both are shared with the hostile thread: stop ends its loop, and opened counts every
    // connection it ever made, so it only rises.
    std::atomic<bool> stop {false};
    std::atomic<int> opened {0};
    std::thread hostile([&] {
        std::vector<int> held;
        while (!stop) {
            while (held.size() < static_cast<size_t>(InstanceServer::maxConnections)) {
                const int fd = connectTo(socketPath);
                if (fd < 0)
                    break;
                held.push_back(fd);
                ++opened;
            }
            // Whatever the server ends is opened again at once.
            std::erase_if(held, [](int fd) {
                // These connections never send anything, so poll reports one only when the server
                // has written to it or closed it. A timeout of 0 keeps the sweep from waiting on
                // those still open.
                pollfd closed = {fd, POLLIN, 0};
                if (::poll(&closed, 1, 0) <= 0)
                    return false;
                ::close(fd);
                return true;
            });
            std::this_thread::sleep_for(2ms);
        }
        for (const int fd : held)
            ::close(fd);
    });
    // Every place taken, and held past the grace.
    whileServing([&] {
        while (opened < InstanceServer::maxConnections)
            std::this_thread::sleep_for(5ms);
        // Twice the grace makes the whole first round of connections older than it before the
        // first command is sent.
        std::this_thread::sleep_for(InstanceServer::idleGrace * 2);
        return 0;
    });

    const QList<InstanceClient::Result> results = whileServing([this] {
        QList<InstanceClient::Result> all;
        for (int i = 0; i < 10; ++i)
            all.append(InstanceClient::ask(socketPath, QByteArray(InstanceProtocol::activate.data()), 5s));
        return all;
    });
    // The thread is stopped and joined before the results are checked, because destroying a
    // std::thread that was not joined ends the program.
    stop = true;
    hostile.join();
    for (const InstanceClient::Result &result : results) {
        EXPECT_EQ(result.status, InstanceClient::Status::Answered);
        EXPECT_EQ(result.answer, "ok tray");
    }
    EXPECT_EQ(heard.size(), 10);
}

// With every place taken by requests under way, a newcomer hears why it is
// not served rather than nothing.
TEST_F(InstanceServerTest, ANewcomerWithNoRoomHearsBusy)
{
    auto server = serve();
    ASSERT_TRUE(server->listen(socketPath));
    std::vector<int> halfSent;
    for (int i = 0; i < InstanceServer::maxConnections; ++i) {
        const int fd = connectTo(socketPath);
        ASSERT_GE(fd, 0);
        // Eleven bytes without a newline: the request has begun but is not complete, which sets
        // these connections apart from the silent ones that give way in the test above.
        ASSERT_EQ(::send(fd, "{\"command\":", 11, MSG_NOSIGNAL), 11);
        halfSent.push_back(fd);
    }
    // Taken in, and past the grace.
    whileServing([] {
        std::this_thread::sleep_for(InstanceServer::idleGrace * 2);
        return 0;
    });

    // With no chunks nothing is sent, so the busy line comes without the newcomer having asked for
    // anything.
    const QByteArray silent = whileServing([this] { return exchange(socketPath, {}); });
    EXPECT_EQ(silent, InstanceProtocol::busy());
    const InstanceClient::Result asked =
        whileServing([this] { return InstanceClient::ask(socketPath, "activate", 300ms); });
    EXPECT_EQ(asked.status, InstanceClient::Status::Answered);
    // The newline that the client strips is put back to compare with the raw line.
    EXPECT_EQ(asked.answer + '\n', InstanceProtocol::busy());
    EXPECT_TRUE(heard.isEmpty());
    for (const int fd : halfSent)
        ::close(fd);
}

TEST_F(InstanceServerTest, ASocketLeftByACrashIsReplaced)
{
    // A socket file nobody listens on, as a killed program leaves it.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    // bind() creates the file, and closing the descriptor does not remove it. As listen() was
    // never called, a client that connects is refused.
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(QFile::exists(socketPath));
    // The same status as for a missing file, so a caller need not tell a crash from a clean quit.
    EXPECT_EQ(ask().status, InstanceClient::Status::NobodyListens);

    auto server = serve();
    ASSERT_TRUE(server->listen(socketPath));
    EXPECT_EQ(ask().answer, "ok tray");
}

TEST_F(InstanceServerTest, AFileThatIsNotASocketIsLeftAlone)
{
    QFile inTheWay(socketPath);
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.write("someone's data");
    inTheWay.close();

    // The temporary server is destroyed at the end of this statement, so the content check below
    // covers its cleanup as well as the failed listen().
    EXPECT_FALSE(serve()->listen(socketPath));
    ASSERT_TRUE(inTheWay.open(QIODevice::ReadOnly));
    EXPECT_EQ(inTheWay.readAll(), "someone's data");
}

TEST(ProcessLockTest, OneHolderPerLockFileUntilItEnds)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("instance.lock"));
    auto first = std::make_unique<ProcessLock>(path);
    ASSERT_EQ(first->acquire(), ProcessLock::Result::Acquired);
    ProcessLock second(path);
    // The lock belongs to the object and not to the process: a second one in this same process is
    // turned away, and the holder it names is this very process.
    EXPECT_EQ(second.acquire(), ProcessLock::Result::HeldByAnother);
    EXPECT_EQ(second.holder(), QCoreApplication::applicationPid());
    first.reset();
    EXPECT_EQ(ProcessLock(path).acquire(), ProcessLock::Result::Acquired);
}

TEST(InstanceAddressTest, OneAddressPerDisplayInAPrivateFolder)
{
    TemporaryHome home;
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    Paths paths = home.paths();
    paths.runtimeDir = runtime.path();
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);

    const auto first = InstanceAddress::forDisplay(paths, QStringLiteral(":0"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->socketPath.startsWith(runtime.path() + QLatin1Char('/')));
    // ":0.0" is screen 0 of display ":0", so both must lead to the same running program. Another
    // display number or host gets an address of its own.
    EXPECT_EQ(InstanceAddress::forDisplay(paths, QStringLiteral(":0.0"))->socketPath, first->socketPath);
    EXPECT_NE(InstanceAddress::forDisplay(paths, QStringLiteral(":1"))->socketPath, first->socketPath);
    EXPECT_NE(InstanceAddress::forDisplay(paths, QStringLiteral("otherhost:0"))->socketPath, first->socketPath);

    // A runtime folder others may enter is not used.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0755), 0);
    const auto fallback = InstanceAddress::forDisplay(paths, QStringLiteral(":0"));
    ASSERT_TRUE(fallback);
    EXPECT_FALSE(fallback->socketPath.startsWith(runtime.path() + QLatin1Char('/')));
    // Cuts the socket's name off at the last slash. The folder chosen instead has to meet the same
    // demand for privacy that the runtime folder just failed.
    const QString folder = fallback->socketPath.left(fallback->socketPath.lastIndexOf(QLatin1Char('/')));
    EXPECT_TRUE(RuntimeFolder::isPrivate(folder));
}

} // namespace
} // namespace quillbox::test
