// The socket transport against the instrument simulator on loopback.
#include "CClientSocket.h"
#include "LoopbackInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using remote::CCESocket;
using remote::CClientSocket;

namespace {

// Collects the messages a socket posts to its owner, from the reader thread.
class MessageLog {
public:
    CClientSocket::Owner owner()
    {
        return [this](int message) {
            std::lock_guard lock(m_mutex);
            m_messages.push_back(message);
            m_changed.notify_all();
        };
    }
    int count(int message) const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(std::count(m_messages.begin(), m_messages.end(), message));
    }
    bool waitFor(int message, int atLeast, std::chrono::milliseconds timeout = 3s)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            return std::count(m_messages.begin(), m_messages.end(), message) >= atLeast;
        });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_messages;
};

class SocketTest : public ::testing::Test, protected SimulatorFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startSimulator());
        socket.setOwner(log.owner());
        socket.setLineEnd(CCESocket::LineEndLf);
    }

    void connect()
    {
        ASSERT_TRUE(socket.create());
        ASSERT_TRUE(socket.connect(sim.port(), "127.0.0.1")) << socket.lastError();
        ASSERT_TRUE(sim.waitForClient(3s));
    }

    // Sends bytes from the instrument side and waits until the socket has queued all of them.
    void receive(const std::string& bytes)
    {
        const std::size_t queued = socket.queuedBytes();
        ASSERT_TRUE(sim.sendRaw(bytes));
        ASSERT_TRUE(log.waitFor(remote::kMsgSocketData, 1));
        for (int i = 0; i < 300 && socket.queuedBytes() < queued + bytes.size(); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_EQ(socket.queuedBytes(), queued + bytes.size());
    }

    MessageLog log;
    CClientSocket socket;
};

TEST_F(SocketTest, RefusesOperationsOutOfOrder)
{
    EXPECT_EQ(socket.sendLine("get1"), -1);
    EXPECT_EQ(socket.lastError(), remote::kErrNotConnected);
    EXPECT_FALSE(socket.connect(sim.port(), "127.0.0.1"));
    EXPECT_EQ(socket.lastError(), remote::kErrNotSocket);

    ASSERT_TRUE(socket.create());
    EXPECT_EQ(socket.state(), CCESocket::Created);
    EXPECT_EQ(socket.sendLine("get1"), -1);
    EXPECT_EQ(socket.lastError(), remote::kErrNotConnected);
    EXPECT_FALSE(socket.create());
    EXPECT_EQ(socket.lastError(), remote::kErrSocketExists);
    EXPECT_FALSE(socket.connect(65536, "127.0.0.1"));
    EXPECT_EQ(socket.lastError(), remote::kErrInvalidPort);

    ASSERT_TRUE(socket.connect(sim.port(), "127.0.0.1"));
    EXPECT_EQ(socket.state(), CCESocket::Connected);
    EXPECT_FALSE(socket.connect(sim.port(), "127.0.0.1"));
    EXPECT_EQ(socket.lastError(), remote::kErrAlreadyConnected);
    EXPECT_EQ(socket.sendLine(""), -1);
    EXPECT_EQ(socket.lastError(), remote::kErrNoData);
}

TEST_F(SocketTest, ConnectToClosedPortFailsWithTheSystemError)
{
    ASSERT_TRUE(socket.create());
    EXPECT_FALSE(socket.connect(closedLoopbackPort(), "127.0.0.1"));
    EXPECT_EQ(socket.lastError(), ECONNREFUSED);
    EXPECT_LT(socket.state(), CCESocket::Connected);
    socket.disconnect();
    EXPECT_EQ(socket.state(), CCESocket::Closed);
}

TEST_F(SocketTest, ConnectGivesUpAfterItsTimeout)
{
    UnansweredListener listener;
    socket.setConnectTimeout(300ms);
    ASSERT_TRUE(socket.create());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(socket.connect(listener.port, "127.0.0.1"));
    EXPECT_EQ(socket.lastError(), remote::kErrTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    socket.disconnect();
    EXPECT_EQ(socket.state(), CCESocket::Closed);
}

TEST_F(SocketTest, BeginConnectReportsItsEndFromItsOwnThread)
{
    UnansweredListener silent;
    struct Case {
        const char* what;
        unsigned port;
        int error; // 0: connected
    };
    const Case cases[] = {{"simulator", sim.port(), 0},
                          {"refused", closedLoopbackPort(), ECONNREFUSED},
                          {"no answer", silent.port, remote::kErrTimedOut}};
    socket.setConnectTimeout(300ms);
    int ended = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(socket.create()) << c.what;
        ASSERT_TRUE(socket.beginConnect(c.port, "127.0.0.1")) << c.what;
        if (c.port == silent.port) {
            // A second attempt while the first is under way is refused at once.
            EXPECT_FALSE(socket.beginConnect(c.port, "127.0.0.1"));
            EXPECT_EQ(socket.lastError(), remote::kErrInProgress);
        }
        ASSERT_TRUE(log.waitFor(remote::kMsgSocketConnected, ++ended)) << c.what;
        EXPECT_FALSE(socket.connecting());
        EXPECT_EQ(socket.state() == CCESocket::Connected, c.error == 0) << c.what;
        if (c.error != 0) {
            EXPECT_EQ(socket.lastError(), c.error) << c.what;
        }
        socket.disconnect();
    }
    // Refused before any network work: no thread, no message.
    ASSERT_TRUE(socket.create());
    EXPECT_FALSE(socket.beginConnect(65536, "127.0.0.1"));
    EXPECT_EQ(socket.lastError(), remote::kErrInvalidPort);
    EXPECT_EQ(log.count(remote::kMsgSocketConnected), ended);
}

TEST_F(SocketTest, CancelEndsAPendingConnectAndALaterConnectWorks)
{
    UnansweredListener silent;
    ASSERT_EQ(socket.connectTimeout(), 4s);
    ASSERT_TRUE(socket.create());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(socket.beginConnect(silent.port, "127.0.0.1"));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(socket.connecting());
    socket.cancelConnect();
    EXPECT_FALSE(socket.connecting());
    EXPECT_EQ(socket.lastError(), remote::kErrCancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << "the cancel waited for the timeout";
    ASSERT_TRUE(log.waitFor(remote::kMsgSocketConnected, 1));
    EXPECT_LT(socket.state(), CCESocket::Connected);

    // A blocking connect is cancelled from another thread the same way.
    socket.disconnect();
    ASSERT_TRUE(socket.create());
    std::thread canceller([this] {
        std::this_thread::sleep_for(100ms);
        socket.cancelConnect();
    });
    EXPECT_FALSE(socket.connect(silent.port, "127.0.0.1"));
    canceller.join();
    EXPECT_EQ(socket.lastError(), remote::kErrCancelled);

    socket.disconnect();
    connect();
    EXPECT_EQ(socket.sendLine("get1"), 5);
}

TEST_F(SocketTest, DestroyingASocketWhileItConnectsEndsTheAttempt)
{
    UnansweredListener silent;
    auto other = std::make_unique<CClientSocket>(log.owner());
    ASSERT_TRUE(other->create());
    ASSERT_TRUE(other->beginConnect(silent.port, "127.0.0.1"));
    other.reset();
    EXPECT_TRUE(log.waitFor(remote::kMsgSocketConnected, 1));
}

TEST_F(SocketTest, ResolvesHostNames)
{
    ASSERT_TRUE(socket.create());
    EXPECT_TRUE(socket.connect(sim.port(), "localhost")) << socket.lastError();
}

TEST_F(SocketTest, SendLineAppendsTheChosenLineEnd)
{
    struct Case {
        int lineEnd;
        std::string wire;
    };
    const Case cases[] = {{CCESocket::LineEndLf, std::string("get1\n")},
                          {CCESocket::LineEndCrLf, std::string("get1\r\n")},
                          {CCESocket::LineEndZero, std::string("get1\0", 5)}};
    connect();
    std::string expected;
    for (const Case& c : cases) {
        socket.setLineEnd(c.lineEnd);
        EXPECT_EQ(socket.sendLine("get1"), static_cast<int>(c.wire.size()));
        expected += c.wire;
    }
    ASSERT_TRUE(sim.waitForBytes(expected.size(), 3s));
    EXPECT_EQ(sim.receivedBytes(), expected);
}

TEST_F(SocketTest, LineSplitOverTwoReceivesComesOutWhole)
{
    connect();
    std::string line;
    receive("2TestWave=15");
    EXPECT_FALSE(socket.readLine(line));
    EXPECT_EQ(line, "");
    EXPECT_EQ(socket.queuedBytes(), 12u);

    receive("50,AutoSave=1,\n");
    ASSERT_TRUE(socket.readLine(line));
    EXPECT_EQ(line, "2TestWave=1550,AutoSave=1,\n");
    EXPECT_EQ(socket.queuedBytes(), 0u);
    EXPECT_FALSE(socket.readLine(line));
}

TEST_F(SocketTest, SeveralLinesInOneBlockAreReadOneByOne)
{
    connect();
    receive("1Language=1,\n2TestWave=1310,\n2Te");
    std::string line;
    ASSERT_TRUE(socket.readLine(line));
    EXPECT_EQ(line, "1Language=1,\n");
    ASSERT_TRUE(socket.readLine(line));
    EXPECT_EQ(line, "2TestWave=1310,\n");
    EXPECT_FALSE(socket.readLine(line));
    EXPECT_EQ(socket.queuedBytes(), 3u);
}

TEST_F(SocketTest, ZeroByteLineEndsAndLongLines)
{
    connect();
    socket.setLineEnd(CCESocket::LineEndZero);
    const std::string longLine(5000, 'x'); // spans several receive blocks
    receive(std::string("ab\0", 3) + longLine + std::string("\0", 1));
    std::string line;
    ASSERT_TRUE(socket.readLine(line));
    EXPECT_EQ(line, std::string("ab\0", 3));
    ASSERT_TRUE(socket.readLine(line));
    EXPECT_EQ(line, longLine + std::string("\0", 1));
    EXPECT_EQ(socket.queuedBytes(), 0u);
}

TEST_F(SocketTest, OverLongLinesAreDroppedAndTheQueueStaysBounded)
{
    connect();
    constexpr std::size_t kLimit = 64;
    socket.setMaxLineLength(kLimit);
    const std::string longLine = std::string(100, 'x') + "\n";
    const std::string flood(300000, 'y'); // never ends its line, in many blocks
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        std::size_t discarded;
    };
    const std::vector<Case> cases{
        {"in one block, between good lines", {"a\n" + longLine + "b\n"}, {"a\n", "b\n"}, 1},
        {"spread over blocks", {"c\n" + longLine.substr(0, 40), longLine.substr(40, 40), longLine.substr(80) + "d\n"},
         {"c\n", "d\n"}, 1},
        {"just fitting", {std::string(kLimit - 1, 'z') + "\n"}, {std::string(kLimit - 1, 'z') + "\n"}, 0},
        {"one byte over", {std::string(kLimit, 'z') + "\ne\n"}, {"e\n"}, 1},
        {"a flood without a line end", {flood, flood, "\nf\n"}, {"f\n"}, 1},
    };
    for (const Case& c : cases) {
        const std::size_t discardedBefore = socket.discardedLines();
        for (const std::string& chunk : c.chunks) {
            ASSERT_TRUE(sim.sendRaw(chunk)) << c.what;
            std::this_thread::sleep_for(5ms);
            EXPECT_LE(socket.queuedBytes(), kLimit + 2) << c.what;
        }
        std::vector<std::string> lines;
        std::string line;
        for (int i = 0; i < 300 && lines.size() < c.lines.size(); ++i) {
            if (socket.readLine(line))
                lines.push_back(line);
            else
                std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(socket.discardedLines() - discardedBefore, c.discarded) << c.what;
        EXPECT_EQ(socket.queuedBytes(), 0u) << c.what;
    }
    EXPECT_EQ(socket.state(), CCESocket::Connected);
}

TEST_F(SocketTest, SendLineRefusesALineEndInsideTheText)
{
    connect();
    for (const std::string& text : {std::string("2TestWave=1550\n,"), std::string("1Language=1\r,"),
                                   std::string("get1\0get2", 9)}) {
        EXPECT_EQ(socket.sendLine(text), -1);
        EXPECT_EQ(socket.lastError(), remote::kErrLineEndInText);
    }
    EXPECT_EQ(socket.state(), CCESocket::Connected);
    EXPECT_EQ(socket.sendLine("get1"), 5);
    ASSERT_TRUE(sim.waitForLines(1, 3s));
    EXPECT_EQ(sim.receivedBytes(), "get1\n") << "nothing of the refused texts went out";
}

TEST_F(SocketTest, ASendThatStallsClosesTheLinkAndLeavesNoHalfLine)
{
    connect();
    sim.setReading(false);
    socket.setSendTimeout(200ms);
    // More than the buffers of both ends take while the instrument reads nothing (a few MB here).
    const std::string huge(32 * 1024 * 1024, 'x');
    EXPECT_EQ(socket.sendLine(huge), -1);
    EXPECT_EQ(socket.lastError(), remote::kErrTimedOut);
    EXPECT_EQ(socket.state(), CCESocket::Closed);
    EXPECT_EQ(log.count(remote::kMsgSocketClosed), 0) << "closed by this side";

    // The instrument reads what arrived: part of the line, then the end of the connection.
    sim.setReading(true);
    ASSERT_TRUE(sim.waitForNoClient(5s));
    EXPECT_GT(sim.receivedBytes().size(), 0u);
    EXPECT_LT(sim.receivedBytes().size(), huge.size());
    EXPECT_TRUE(sim.receivedLines().empty()) << "a cut line must never read as a line";
    EXPECT_EQ(socket.sendLine("get1"), -1);
    EXPECT_EQ(socket.lastError(), remote::kErrNotConnected);
}

TEST_F(SocketTest, InstrumentClosingTheConnectionIsAnnouncedOnce)
{
    connect();
    sim.closeClient();
    ASSERT_TRUE(log.waitFor(remote::kMsgSocketClosed, 1));
    for (int i = 0; i < 100 && socket.readerState() != CCESocket::ReaderStopped; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(socket.readerState(), CCESocket::ReaderStopped);
    EXPECT_EQ(socket.state(), CCESocket::Closed);
    EXPECT_FALSE(socket.dataSeen());
    EXPECT_EQ(socket.sendLine("get1"), -1);
    EXPECT_EQ(socket.lastError(), remote::kErrNotConnected);
    socket.disconnect();
    EXPECT_EQ(log.count(remote::kMsgSocketClosed), 1);

    // The socket can be created and connected again.
    connect();
    EXPECT_EQ(socket.sendLine("get2"), 5);
    ASSERT_TRUE(sim.waitForLines(1, 3s));
}

TEST_F(SocketTest, DisconnectByTheOwnerIsQuietAndReconnects)
{
    connect();
    socket.disconnect();
    EXPECT_EQ(socket.state(), CCESocket::Closed);
    EXPECT_EQ(socket.readerState(), CCESocket::ReaderStopped);
    ASSERT_TRUE(sim.waitForNoClient(3s));
    EXPECT_EQ(log.count(remote::kMsgSocketClosed), 0);

    connect();
    EXPECT_EQ(sim.connections(), 2);
    EXPECT_EQ(socket.sendLine("get1"), 5);
    ASSERT_TRUE(log.waitFor(remote::kMsgSocketData, 1));
}

TEST_F(SocketTest, DestroyingAConnectedSocketStopsItsReader)
{
    auto other = std::make_unique<CClientSocket>(log.owner());
    ASSERT_TRUE(other->create());
    ASSERT_TRUE(other->connect(sim.port(), "127.0.0.1"));
    other->setLineEnd(CCESocket::LineEndLf);
    ASSERT_EQ(other->sendLine("get1"), 5);
    ASSERT_TRUE(log.waitFor(remote::kMsgSocketData, 1));
    other.reset();
    EXPECT_TRUE(sim.waitForNoClient(3s));
    EXPECT_EQ(log.count(remote::kMsgSocketClosed), 0);
}

} // namespace
